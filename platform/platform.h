// The operating-system operations the plug-in uses, one plain function each, in portable
// types. The product links the Win32 implementation; native test builds link a recording
// fake. Unit conversions, bias arithmetic and volume words stay in the callers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korrin::platform {

// ---- Scratch storage --------------------------------------------------------------------

// Takes `size` bytes of scratch storage for the length of a call, or nil; FreeScratch gives
// them back. On Windows they come from the process heap, apart from the C runtime's heap in
// which a host's own strings are likely made: a result copied out of the scratch and the
// scratch itself are then never freed into one block at the end of a heap, which the heap
// would hand back to the system, so that the next call's scratch were fresh pages.
void* TakeScratch(size_t size);
void FreeScratch(void* scratch);

// ---- Volumes ----------------------------------------------------------------------------

struct VolumeSpace {
  uint64_t availableToCaller;  // free bytes the calling user may use (quotas lower it)
  uint64_t totalBytes;
  uint64_t totalFreeBytes;
};

// GetDiskFreeSpaceExA on `directory`, passed unchanged. True when the call succeeded and
// filled all three counts.
bool GetDiskFreeSpaceEx(const char* directory, VolumeSpace* space);

// ---- Time zone --------------------------------------------------------------------------

// The biases of TIME_ZONE_INFORMATION, minutes such that GMT = local time + bias.
struct TimeZoneBiases {
  int32_t bias;
  int32_t standardBias;
  int32_t daylightBias;
};

constexpr uint32_t kTimeZoneIdUnknown = 0;  // a zone without daylight saving time
constexpr uint32_t kTimeZoneIdStandard = 1;
constexpr uint32_t kTimeZoneIdDaylight = 2;
constexpr uint32_t kTimeZoneIdInvalid = 0xFFFFFFFFu;  // failure: biases undefined

// GetTimeZoneInformation: fills `biases` and returns the result code.
uint32_t GetTimeZoneInformation(TimeZoneBiases* biases);

// ---- Timing -----------------------------------------------------------------------------

constexpr uint32_t kInfiniteWait = 0xFFFFFFFFu;  // Sleep's count for a wait without end

// Suspends the calling thread for `milliseconds`.
void Sleep(uint32_t milliseconds);

// The double-click time in milliseconds.
uint32_t GetDoubleClickTime();

// ---- Wave-out volume --------------------------------------------------------------------

// Volume word: left channel in the low 16 bits, right channel in the high 16 bits.
constexpr uint32_t kFirstWaveOutDevice = 0;  // a device number, in place of a handle

// waveOutSetVolume; returns its result code (0 on success).
uint32_t WaveOutSetVolume(uint32_t device, uint32_t volumeWord);
// waveOutGetVolume; returns 0 on success with *volumeWord filled in, anything else on failure.
uint32_t WaveOutGetVolume(uint32_t device, uint32_t* volumeWord);

// ---- Cursor -----------------------------------------------------------------------------

// ShowCursor(TRUE or FALSE): raises or lowers the display count; returns the new count.
int32_t ShowCursor(bool show);

// ---- Stock font -------------------------------------------------------------------------

using GdiObject = void*;

constexpr int32_t kSystemFont = 13;  // SYSTEM_FONT

// LOGFONTA, 60 bytes.
struct LogFont {
  int32_t height;
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char faceName[32];  // NUL-terminated within its 32 bytes
};
static_assert(sizeof(LogFont) == 60 && offsetof(LogFont, faceName) == 28);

// GetStockObject.
GdiObject GetStockObject(int32_t index);
// GetObjectA: fills up to `size` bytes of `buffer` with the object's record; nonzero on success.
int32_t GetObject(GdiObject object, int32_t size, void* buffer);

}  // namespace korrin::platform
