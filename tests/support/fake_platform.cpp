#include "tests/support/fake_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korrin::fake {

PlatformState& Platform() {
  static PlatformState state;
  return state;
}

void ResetPlatform() { Platform() = PlatformState{}; }

}  // namespace korrin::fake

namespace korrin::platform {

using fake::Platform;

namespace {
int stockSystemFont;  // the handle the fake hands out for SYSTEM_FONT
}

bool GetDiskFreeSpaceEx(const char* directory, VolumeSpace* space) {
  Platform().diskPaths.emplace_back(directory == nullptr ? "<null>" : directory);
  if (!Platform().diskSucceeds) return false;
  *space = Platform().volume;
  return true;
}

uint32_t GetTimeZoneInformation(TimeZoneBiases* biases) {
  ++Platform().timeZoneCalls;
  *biases = Platform().timeZone;
  return Platform().timeZoneResult;
}

void* TakeScratch(size_t size) { return std::malloc(size); }

void FreeScratch(void* scratch) { std::free(scratch); }

void Sleep(uint32_t milliseconds) { Platform().sleeps.push_back(milliseconds); }

uint32_t GetDoubleClickTime() { return Platform().doubleClickTime; }

uint32_t WaveOutSetVolume(uint32_t device, uint32_t volumeWord) {
  Platform().setVolumeCalls.push_back({device, volumeWord});
  if (device == kFirstWaveOutDevice) Platform().deviceVolumeWord = volumeWord;
  return 0;
}

uint32_t WaveOutGetVolume(uint32_t device, uint32_t* volumeWord) {
  Platform().getVolumeDevices.push_back(device);
  if (Platform().getVolumeResult != 0) return Platform().getVolumeResult;
  *volumeWord = Platform().deviceVolumeWord;
  return 0;
}

int32_t ShowCursor(bool show) {
  Platform().cursorCalls.push_back(show);
  return Platform().cursorCount += show ? 1 : -1;
}

GdiObject GetStockObject(int32_t index) {
  Platform().stockObjectRequests.push_back(index);
  return index == kSystemFont ? &stockSystemFont : nullptr;
}

int32_t GetObject(GdiObject object, int32_t size, void* buffer) {
  Platform().getObjectSizes.push_back(size);
  if (object != &stockSystemFont || Platform().getObjectResult == 0) return 0;
  LogFont font{};
  font.height = 16;
  font.weight = 700;
  if (Platform().faceNameUnterminated) {
    std::memset(font.faceName, 'W', sizeof font.faceName);
  } else {
    std::strncpy(font.faceName, Platform().faceName.c_str(), sizeof font.faceName - 1);
  }
  std::memcpy(buffer, &font, std::min<size_t>(sizeof font, static_cast<size_t>(size)));
  return Platform().getObjectResult;
}

}  // namespace korrin::platform
