// Strings and memory blocks. Bytes are copied as they are, zeros included, and no terminator
// is added or expected. A length beyond a source block's end never reads past it: the string
// is cut to the block, and a longer clone is padded with zeros.
#include "methods/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/host_strings.h"
#include "core/services.h"

namespace korrin {

namespace {

constexpr size_t ByteCount(int32_t nonNegative) { return static_cast<size_t>(nonNegative); }

// A new block of `length` bytes: first the `available` bytes at `source` (as many as fit),
// then zeros. Nil for a negative length or when the host makes no block; a block whose data
// the host doesn't show is returned as the host made it.
HostMemoryBlock NewBlockFrom(const void* source, int32_t available, int32_t length) {
  if (length < 0) return nullptr;
  HostMemoryBlock block = services::newMemoryBlock(length);
  if (block == nullptr || length == 0) return block;
  auto* data = static_cast<char*>(services::memoryBlockGetPtr(block));
  if (data == nullptr) return block;
  const int32_t copied = source == nullptr ? 0 : std::clamp(available, 0, length);
  if (copied > 0) std::memcpy(data, source, ByteCount(copied));
  std::memset(data + copied, 0, ByteCount(length - copied));
  return block;
}

}  // namespace

HostMemoryBlock StringToMemoryBlock(HostString s) {
  if (s == nullptr) return nullptr;
  const int32_t length = HostStringLength(s);
  return NewBlockFrom(HostStringText(s), length, length);
}
constexpr char kStringToMemoryBlockDeclaration[] =
    "StringToMemoryBlock(s as string) as memoryblock";

HostString MemoryBlockToString(HostMemoryBlock s) {
  if (s == nullptr) return nullptr;
  const void* data = services::memoryBlockGetPtr(s);
  return MakeHostStringFromBytes(data, services::memoryBlockGetSize(s), 0);
}
constexpr char kMemoryBlockToStringDeclaration[] =
    "MemoryBlockToString(s as memoryblock) as string";

// The first `len` bytes of the block, cut to its size.
HostString MemoryBlockToStringWithLength(HostMemoryBlock s, int32_t len) {
  if (s == nullptr) return nullptr;
  const void* data = services::memoryBlockGetPtr(s);
  const int32_t size = services::memoryBlockGetSize(s);
  return MakeHostStringFromBytes(data, std::min(len, size), 0);
}
constexpr char kMemoryBlockToStringWithLengthDeclaration[] =
    "MemoryBlockToString(s as memoryblock,len as integer) as string";

HostString CloneString(HostString s) {
  if (s == nullptr) return nullptr;
  const int32_t encoding = services::REALGetStringEncoding(s);
  return MakeHostStringFromBytes(HostStringText(s), HostStringLength(s), encoding);
}
constexpr char kCloneStringDeclaration[] = "CloneString(s as string) as string";

HostMemoryBlock CloneMemoryBlock(HostMemoryBlock s) {
  if (s == nullptr) return nullptr;
  const void* data = services::memoryBlockGetPtr(s);
  const int32_t size = services::memoryBlockGetSize(s);
  return NewBlockFrom(data, size, size);
}
constexpr char kCloneMemoryBlockDeclaration[] = "CloneMemoryBlock(s as memoryblock) as memoryblock";

// A block of `len` bytes: the source's first bytes, zeros past the source's end.
HostMemoryBlock CloneMemoryBlockWithLength(HostMemoryBlock s, int32_t len) {
  if (s == nullptr || len < 0) return nullptr;
  const void* data = services::memoryBlockGetPtr(s);
  const int32_t size = services::memoryBlockGetSize(s);
  return NewBlockFrom(data, size, len);
}
constexpr char kCloneMemoryBlockWithLengthDeclaration[] =
    "CloneMemoryBlock(s as memoryblock,len as integer) as memoryblock";

// Both hand the string to the host as received, nil included.
int32_t GetStringEncoding(HostString s) { return services::REALGetStringEncoding(s); }
constexpr char kGetStringEncodingDeclaration[] = "GetStringEncoding(s as string) as integer";

void SetStringEncoding(HostString s, int32_t encoding) {
  services::REALSetStringEncoding(s, encoding);
}
constexpr char kSetStringEncodingDeclaration[] =
    "SetStringEncoding(s as string, encoding as integer)";

// The lock counts of a string, a picture and a memory block: all three are LockCount.
constexpr char kGetStringLockCountDeclaration[] = "GetStringLockCount(s as string) as integer";
constexpr char kGetPictureLockCountDeclaration[] = "GetPictureLockCount(pic as picture) as integer";
constexpr char kGetMemoryBlockLockCountDeclaration[] =
    "GetMemoryBlockLockCount(mem as memoryblock) as integer";

}  // namespace korrin
