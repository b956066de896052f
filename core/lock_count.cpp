#include "core/lock_count.h"

namespace korrin {

int32_t LockCount(HostObject object) {
  if (object == nullptr) return 0;
  // Unsigned, so a word of -2147483648 wraps to 2147483647 instead of overflowing.
  return static_cast<int32_t>(static_cast<uint32_t>(HostReferenceCount(object)) - 1u);
}

}  // namespace korrin
