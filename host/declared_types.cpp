/*
 * Puts an object kind into the words that messages use; a kind without an object reads "value".
 */
#include "declared_types.h"

namespace host {

const char* KindName(ObjectKind kind) {
  // Without a default, compilers can warn when a new kind has no case here.
  switch (kind) {
    case ObjectKind::String:
      return "string";
    case ObjectKind::MemoryBlock:
      return "memory block";
    case ObjectKind::FolderItem:
      return "folder item";
    case ObjectKind::Picture:
      return "picture";
    case ObjectKind::Object:
      return "object";
    case ObjectKind::Instance:
      return "instance";
    case ObjectKind::None:
      break;
  }
  return "value";
}

}  // namespace host
