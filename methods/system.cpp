// System services, through the platform operations. The arithmetic around each operation
// (times, volume words, ticks) lives here, so the recording fake of the tests exercises it.
#include "methods/system.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "core/host_strings.h"
#include "methods/truncate.h"
#include "platform/platform.h"

namespace korrin {

namespace {

// ---- Delay -------------------------------------------------------------------------------

constexpr uint32_t kMillisecondsPerSecond = 1000;
// Sleep takes kInfiniteWait as a wait without end; no time given to Delay asks for that.
constexpr uint32_t kLongestWait = platform::kInfiniteWait - 1;

// Whole milliseconds for `time` seconds. A negative time waits 0 ms and so do NaN and times
// whose count lies beyond the signed 64-bit range; counts from kInfiniteWait on are capped
// at kLongestWait.
uint32_t DelayMilliseconds(double time) {
  const std::optional<int64_t> count =
      TruncateTowardZero(ProductToNearest(time, static_cast<double>(kMillisecondsPerSecond)));
  if (!count || *count <= 0) return 0;
  if (*count >= static_cast<int64_t>(platform::kInfiniteWait)) return kLongestWait;
  return static_cast<uint32_t>(*count);
}

// ---- Volume ------------------------------------------------------------------------------

// A channel's volume runs from 0 (silent) to kFullLevel; SetVolume's argument is that
// level divided by 256, GetVolume's result the level shifted right by 8 bits.
constexpr double kLevelsPerUnit = 256.0;
constexpr uint32_t kFullLevel = 0xFFFF;
constexpr double kUnreadableVolume = -1.0;

// SetVolume's argument × 256, truncated toward zero and held to 0 to kFullLevel. The clamp
// comes before any conversion, so no product can wrap into another level; NaN gives 0.
uint32_t LevelFromPercent(double percent) {
  // Scaling by a power of two is exact, so no rounding mode can change the product.
  const double product = percent * kLevelsPerUnit;
  if (std::isnan(product) || product <= 0.0) return 0;                // -infinity and -0.0 included
  if (product >= static_cast<double>(kFullLevel)) return kFullLevel;  // +infinity too
  return static_cast<uint32_t>(TruncateTowardZero(product).value_or(0));
}

// Both channels at `level`: left in the low 16 bits, right in the high 16 bits.
constexpr uint32_t VolumeWordFromLevel(uint32_t level) { return level | (level << 16); }
static_assert(VolumeWordFromLevel(kFullLevel) == 0xFFFFFFFFu);

constexpr uint32_t LeftChannel(uint32_t volumeWord) { return volumeWord & 0xFFFFu; }

// ---- Double-click interval ---------------------------------------------------------------

constexpr uint32_t kTicksPerSecond = 60;

// ---- Procedures --------------------------------------------------------------------------

template <class Function>
int32_t LowAddressBits(Function* function) {
  const uint32_t low = reinterpret_cast<uintptr_t>(function) & 0xFFFFFFFFu;
  return static_cast<int32_t>(low);
}

}  // namespace

// ---- Procedures and their addresses ------------------------------------------------------

int32_t ErrProc(int32_t, int32_t, int32_t third) { return third; }
int32_t OutProc(int32_t, int32_t, int32_t third) { return third; }
int32_t InProc(int32_t, int32_t, int32_t) { return 0; }

// Each gives the low 32 bits of its procedure's address: all of it on the 32-bit product.
int32_t ReturnErrPtr() { return LowAddressBits(&ErrProc); }
constexpr char kReturnErrPtrDeclaration[] = "ReturnErrPtr() as Integer";

int32_t ReturnOutPtr() { return LowAddressBits(&OutProc); }
constexpr char kReturnOutPtrDeclaration[] = "ReturnOutPtr() as Integer";

int32_t ReturnInPtr() { return LowAddressBits(&InProc); }
constexpr char kReturnInPtrDeclaration[] = "ReturnInPtr() as Integer";

// ---- Delay -------------------------------------------------------------------------------

// Waits `time` seconds, in whole milliseconds (DelayMilliseconds).
void Delay(double time) { platform::Sleep(DelayMilliseconds(time)); }
constexpr char kDelayDeclaration[] = "Delay(time as double)";

// ---- Wave-out volume ---------------------------------------------------------------------

// Both channels at the level `percent` × 256: the argument is not a percentage.
void SetVolume(double percent) {
  const uint32_t word = VolumeWordFromLevel(LevelFromPercent(percent));
  platform::WaveOutSetVolume(platform::kFirstWaveOutDevice, word);  // a failure goes unnoticed
}
constexpr char kSetVolumeDeclaration[] = "SetVolume(percent as double)";

// The left channel's level shifted right by 8 bits, 0 to 255; -1.0 when it can't be read.
double GetVolume() {
  uint32_t word = 0;
  if (platform::WaveOutGetVolume(platform::kFirstWaveOutDevice, &word) != 0) {
    return kUnreadableVolume;
  }
  return static_cast<double>(LeftChannel(word) >> 8);
}
constexpr char kGetVolumeDeclaration[] = "GetVolume as double";

// ---- Cursor ------------------------------------------------------------------------------

void ShowCursor() { platform::ShowCursor(true); }
constexpr char kShowCursorDeclaration[] = "ShowCursor";

void HideCursor() { platform::ShowCursor(false); }
constexpr char kHideCursorDeclaration[] = "HideCursor";

// These two do nothing on this platform.
void ObscureCursor() {}
constexpr char kObscureCursorDeclaration[] = "ObscureCursor";

void FlashMenuBar() {}
constexpr char kFlashMenuBarDeclaration[] = "FlashMenuBar";

// ---- System font -------------------------------------------------------------------------

HostString SystemFont() {
  const platform::GdiObject font = platform::GetStockObject(platform::kSystemFont);
  if (font == nullptr) return nullptr;
  platform::LogFont record{};
  if (platform::GetObject(font, static_cast<int32_t>(sizeof record), &record) == 0) return nullptr;
  // A face name that fills its 32 bytes has no NUL: it ends with the field.
  const void* end = std::memchr(record.faceName, '\0', sizeof record.faceName);
  const size_t length = end == nullptr
                            ? sizeof record.faceName
                            : static_cast<size_t>(static_cast<const char*>(end) - record.faceName);
  return MakeHostStringFromBytes(record.faceName, static_cast<int32_t>(length), 0);  // "" → nil
}
constexpr char kSystemFontDeclaration[] = "SystemFont as string";

// ---- Double-click interval ---------------------------------------------------------------

// Ticks of 1/60 s. Unsigned 32-bit arithmetic: the product wraps at 2^32 and the division
// truncates.
int32_t GetDoubleClickInterval() {
  const uint32_t milliseconds = platform::GetDoubleClickTime();
  return static_cast<int32_t>(milliseconds * kTicksPerSecond / kMillisecondsPerSecond);
}
constexpr char kGetDoubleClickIntervalDeclaration[] = "GetDoubleClickInterval as integer";

// ---- Folder items from Mac OS records: none on this platform -----------------------------

HostFolderItem NewFolderItemFSSpec(HostMemoryBlock) { return nullptr; }
constexpr char kNewFolderItemFSSpecDeclaration[] =
    "NewFolderItemFSSpec(fsspec as memoryblock) as FolderItem";

HostFolderItem NewFolderItemFSRef(HostMemoryBlock) { return nullptr; }
constexpr char kNewFolderItemFSRefDeclaration[] =
    "NewFolderItemFSRef(fsref as memoryblock) as FolderItem";

}  // namespace korrin
