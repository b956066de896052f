// The platform operations on Win32.
#include <windows.h>
// <mmsystem.h> needs the types of <windows.h>: it comes after it, in a block of its own.
#include <mmsystem.h>

// <windows.h> maps these names to their ANSI or wide forms; in platform.h they name the
// platform operations.
#undef GetDiskFreeSpaceEx
#undef GetObject

#include "platform/platform.h"

namespace korrin::platform {

bool GetDiskFreeSpaceEx(const char* directory, VolumeSpace* space) {
  ULARGE_INTEGER available{}, total{}, free{};
  if (::GetDiskFreeSpaceExA(directory, &available, &total, &free) == 0) return false;
  space->availableToCaller = available.QuadPart;
  space->totalBytes = total.QuadPart;
  space->totalFreeBytes = free.QuadPart;
  return true;
}

uint32_t GetTimeZoneInformation(TimeZoneBiases* biases) {
  TIME_ZONE_INFORMATION information{};
  const DWORD code = ::GetTimeZoneInformation(&information);
  biases->bias = information.Bias;
  biases->standardBias = information.StandardBias;
  biases->daylightBias = information.DaylightBias;
  return code;
}

void* TakeScratch(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void FreeScratch(void* scratch) { HeapFree(GetProcessHeap(), 0, scratch); }

void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

uint32_t GetDoubleClickTime() { return ::GetDoubleClickTime(); }

uint32_t WaveOutSetVolume(uint32_t device, uint32_t volumeWord) {
  return ::waveOutSetVolume(reinterpret_cast<HWAVEOUT>(UINT_PTR{device}), volumeWord);
}

uint32_t WaveOutGetVolume(uint32_t device, uint32_t* volumeWord) {
  DWORD word = 0;
  const MMRESULT result = ::waveOutGetVolume(reinterpret_cast<HWAVEOUT>(UINT_PTR{device}), &word);
  *volumeWord = word;
  return result;
}

int32_t ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

GdiObject GetStockObject(int32_t index) { return ::GetStockObject(index); }

int32_t GetObject(GdiObject object, int32_t size, void* buffer) {
  return ::GetObjectA(object, size, buffer);  // GdiObject is HGDIOBJ
}

static_assert(sizeof(LOGFONTA) == sizeof(LogFont));
static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LogFont, faceName));
static_assert(SYSTEM_FONT == kSystemFont);
static_assert(TIME_ZONE_ID_INVALID == kTimeZoneIdInvalid);

}  // namespace korrin::platform
