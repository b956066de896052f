// The folderitem and object extensions. The host passes the receiver first, then the declared
// parameters. Every path the host hands out is released before the method returns, whichever
// way it ends: each method takes its paths, reads them, and releases them on a single way out.
#include "classes/extensions.h"

#include <cstring>
#include <limits>

#include "core/lock_count.h"
#include "core/services.h"
#include "platform/platform.h"

namespace korrin {

namespace {

enum class VolumeCount { kTotalBytes, kTotalFreeBytes };

constexpr int32_t kVolumeFailureKB = -1;
constexpr double kVolumeFailureBytes = -1.0;

// The chosen byte count of the volume holding `item`; false when the item has no path, the
// path has no text or the platform rejects it.
bool VolumeBytes(HostFolderItem item, VolumeCount count, uint64_t* bytes) {
  if (item == nullptr) return false;
  const HostString path = services::REALpathFromFolderItem(item);
  if (path == nullptr) return false;

  const char* text = services::StringGetCString(path);  // valid while the path is held
  platform::VolumeSpace space{};
  const bool known = text != nullptr && platform::GetDiskFreeSpaceEx(text, &space);
  services::REALUnlockString(path);

  if (!known) return false;
  *bytes = count == VolumeCount::kTotalBytes ? space.totalBytes : space.totalFreeBytes;
  return true;
}

// Whole KB, rounded down. 2^31 KB (2 TiB) and more don't fit an Integer: they give its
// largest value rather than low bits that could read as negative, or as the failure value.
constexpr int32_t WholeKilobytes(uint64_t bytes) {
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  const uint64_t kilobytes = bytes >> 10;
  return static_cast<int32_t>(kilobytes < kLargest ? kilobytes : kLargest);
}
static_assert(WholeKilobytes(1023) == 0 && WholeKilobytes(1073741824) == 1048576 &&
              WholeKilobytes(5000000000) == 4882812);
static_assert(WholeKilobytes((uint64_t{1} << 41) - 1) == 2147483647 &&
              WholeKilobytes(uint64_t{1} << 41) == 2147483647 &&
              WholeKilobytes(~uint64_t{0}) == 2147483647);

int32_t VolumeKilobytes(HostFolderItem item, VolumeCount count) {
  uint64_t bytes = 0;
  return VolumeBytes(item, count, &bytes) ? WholeKilobytes(bytes) : kVolumeFailureKB;
}

// Rounded to the nearest double: exact up to 2^53 bytes.
double VolumeByteCount(HostFolderItem item, VolumeCount count) {
  uint64_t bytes = 0;
  return VolumeBytes(item, count, &bytes) ? static_cast<double>(bytes) : kVolumeFailureBytes;
}

}  // namespace

// ---- Volume sizes -------------------------------------------------------------------------
// Total size and free space of the volume that holds the item, from the platform's byte
// counts. A receiver without a path, a path without text or a failed query gives -1 / -1.0.
// KB counts whole units of 1024 bytes; counts of 2^31 KB or more give 2147483647.

int32_t VolumeSizeKB(HostFolderItem item) {
  return VolumeKilobytes(item, VolumeCount::kTotalBytes);
}
constexpr char kVolumeSizeKBDeclaration[] = "VolumeSizeKB as Integer";

double VolumeSize(HostFolderItem item) { return VolumeByteCount(item, VolumeCount::kTotalBytes); }
constexpr char kVolumeSizeDeclaration[] = "VolumeSize as Double";

int32_t VolumeFreeSizeKB(HostFolderItem item) {
  return VolumeKilobytes(item, VolumeCount::kTotalFreeBytes);
}
constexpr char kVolumeFreeSizeKBDeclaration[] = "VolumeFreeSizeKB as Integer";

double VolumeFreeSize(HostFolderItem item) {
  return VolumeByteCount(item, VolumeCount::kTotalFreeBytes);
}
constexpr char kVolumeFreeSizeDeclaration[] = "VolumeFreeSize as Double";

// ---- Comparison ---------------------------------------------------------------------------

// 1 when both items have paths whose texts are equal byte for byte (letter case counts);
// 0 when they differ or either item, path or text is missing. 1 or 0 in the whole word.
int32_t FolderItemEqual(HostFolderItem item, HostFolderItem other) {
  if (item == nullptr || other == nullptr) return 0;
  const HostString itemPath = services::REALpathFromFolderItem(item);
  if (itemPath == nullptr) return 0;
  const HostString otherPath = services::REALpathFromFolderItem(other);
  if (otherPath == nullptr) {
    services::REALUnlockString(itemPath);
    return 0;
  }

  // Both texts are read while both paths are held; neither is normalised.
  const char* itemText = services::StringGetCString(itemPath);
  const char* otherText = services::StringGetCString(otherPath);
  const bool same =
      itemText != nullptr && otherText != nullptr && std::strcmp(itemText, otherText) == 0;

  services::REALUnlockString(otherPath);
  services::REALUnlockString(itemPath);
  return same ? 1 : 0;
}
constexpr char kFolderItemEqualDeclaration[] = "equal(item as folderitem) as boolean";

// ---- Methods with no meaning on this platform -----------------------------------------------

HostMemoryBlock FolderItemFSSpec(HostFolderItem) { return nullptr; }
constexpr char kFolderItemFSSpecDeclaration[] = "FSSpec as memoryblock";

HostMemoryBlock FolderItemFSRef(HostFolderItem) { return nullptr; }
constexpr char kFolderItemFSRefDeclaration[] = "FSRef as memoryblock";

// Asks for the path and gives it straight back: an item has no separate root object here.
HostFolderItem FolderItemRoot(HostFolderItem item) {
  if (item == nullptr) return nullptr;
  if (const HostString path = services::REALpathFromFolderItem(item)) {
    services::REALUnlockString(path);
  }
  return nullptr;
}
constexpr char kFolderItemRootDeclaration[] = "Root as folderitem";

// ---- object -------------------------------------------------------------------------------

// ReferenceCount is LockCount (core/lock_count.h), the function of the lock-count rows too.
constexpr char kReferenceCountDeclaration[] = "ReferenceCount as Integer";

// ---- Records ------------------------------------------------------------------------------

constexpr Word kFolderItemMethodCount = 8;
constexpr Word kObjectMethodCount = 1;

KORRIN_CONSTINIT const MethodDefinition FolderItemMethods[kFolderItemMethodCount] = {
    {KORRIN_FUNCTION(VolumeSizeKB), 0, kVolumeSizeKBDeclaration},
    {KORRIN_FUNCTION(VolumeSize), 0, kVolumeSizeDeclaration},
    {KORRIN_FUNCTION(VolumeFreeSizeKB), 0, kVolumeFreeSizeKBDeclaration},
    {KORRIN_FUNCTION(VolumeFreeSize), 0, kVolumeFreeSizeDeclaration},
    {KORRIN_FUNCTION(FolderItemEqual), 0, kFolderItemEqualDeclaration},
    {KORRIN_FUNCTION(FolderItemFSSpec), 0, kFolderItemFSSpecDeclaration},
    {KORRIN_FUNCTION(FolderItemFSRef), 0, kFolderItemFSRefDeclaration},
    {KORRIN_FUNCTION(FolderItemRoot), 0, kFolderItemRootDeclaration},
};

KORRIN_CONSTINIT const MethodDefinition ObjectMethods[kObjectMethodCount] = {
    {KORRIN_FUNCTION(LockCount), 0, kReferenceCountDeclaration},
};

namespace {

// An extension names the existing class and brings no instance data, constructor or
// properties: only its methods.
constexpr ClassDefinition ExtensionRecord(const char* className, const MethodDefinition* methods,
                                          Word methodCount) {
  return {
      .version = kClassFormatVersion,
      .name = className,
      .unused2 = 0,
      .dataSize = 0,
      .dataOffset = 0,
      .constructor = nullptr,
      .unused6 = 0,
      .properties = nullptr,
      .propertyCount = 0,
      .methods = methods,
      .methodCount = methodCount,
      .unused11 = {},
  };
}

}  // namespace

KORRIN_CONSTINIT ClassDefinition FolderItemExtension =
    ExtensionRecord("folderitem", FolderItemMethods, kFolderItemMethodCount);

KORRIN_CONSTINIT ClassDefinition ObjectExtension =
    ExtensionRecord("object", ObjectMethods, kObjectMethodCount);

}  // namespace korrin
