/*
 * Answers the platform operations from one shared PlatformState instead of the operating system. A
 * test resets the state, sets the answers it wants, runs the code under test, then reads the
 * recordings back. Most operations record their argument before deciding whether to fail, so
 * failed calls show up too. Nothing here locks the state.
 */
#include "tests/support/fake_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace korrin::fake {

PlatformState& Platform() {
  // Built on the first call and the same object from then on. A reset assigns into it, so
  // references to the state stay valid.
  static PlatformState state;
  return state;
}

// Recordings and counters go back to their defaults as well. Scratch blocks still held are not
// freed, and giving one back afterwards takes scratchHeld to -1.
void ResetPlatform() { Platform() = PlatformState{}; }

}  // namespace korrin::fake

namespace korrin::platform {

using fake::Platform;
using fake::PlatformState;

namespace {

// Only its address is used, to tell this handle from others.
int stockSystemFont;  // the handle the fake hands out for SYSTEM_FONT

// Appends `value` to `recording`, dropping the oldest call once kMostRecorded are kept: the
// vector's storage stops growing at that size.
template <class T, class V>
void Record(std::vector<T>& recording, V&& value) {
  if (recording.size() >= fake::kMostRecorded) recording.erase(recording.begin());
  recording.emplace_back(std::forward<V>(value));
}

}  // namespace

bool GetDiskFreeSpaceEx(const char* directory, VolumeSpace* space) {
  // A null directory is recorded as a marker, since a std::string can't be built from a null
  // pointer.
  Record(Platform().diskPaths, directory == nullptr ? "<null>" : directory);
  // On failure the caller's space is left unwritten.
  if (!Platform().diskSucceeds) return false;
  *space = Platform().volume;
  return true;
}

uint32_t GetTimeZoneInformation(TimeZoneBiases* biases) {
  ++Platform().timeZoneCalls;
  *biases = Platform().timeZone;
  return Platform().timeZoneResult;
}

void* TakeScratch(size_t size) {
  Record(Platform().scratchSizes, size);
  // The limit itself fails: with scratchFailsFrom at 100, 99 bytes are granted and 100 refused.
  if (size >= Platform().scratchFailsFrom) return nullptr;
  void* scratch = std::malloc(size);
  if (scratch != nullptr) ++Platform().scratchHeld;
  return scratch;
}

void FreeScratch(void* scratch) {
  if (scratch != nullptr) --Platform().scratchHeld;
  std::free(scratch);
}

void Sleep(uint32_t milliseconds) { Record(Platform().sleeps, milliseconds); }

uint32_t GetDoubleClickTime() { return Platform().doubleClickTime; }

uint32_t WaveOutSetVolume(uint32_t device, uint32_t volumeWord) {
  Record(Platform().setVolumeCalls, PlatformState::VolumeCall{device, volumeWord});
  // Other devices' calls are recorded and succeed, but leave the stored word alone.
  if (device == kFirstWaveOutDevice) Platform().deviceVolumeWord = volumeWord;
  return 0;
}

uint32_t WaveOutGetVolume(uint32_t device, uint32_t* volumeWord) {
  Record(Platform().getVolumeDevices, device);
  if (Platform().getVolumeResult != 0) return Platform().getVolumeResult;
  *volumeWord = Platform().deviceVolumeWord;
  return 0;
}

int32_t ShowCursor(bool show) {
  Record(Platform().cursorCalls, show);
  // Answers the count after the change: from 0, hiding once gives -1.
  return Platform().cursorCount += show ? 1 : -1;
}

GdiObject GetStockObject(int32_t index) {
  Record(Platform().stockObjectRequests, index);
  if (!Platform().stockObjectSucceeds) return nullptr;
  return index == kSystemFont ? &stockSystemFont : nullptr;
}

int32_t GetObject(GdiObject object, int32_t size, void* buffer) {
  Record(Platform().getObjectSizes, size);
  if (object != &stockSystemFont || Platform().getObjectResult == 0) return 0;
  LogFont font{};
  font.height = 16;
  font.weight = 700;
  if (Platform().faceNameUnterminated) {
    std::memset(font.faceName, 'W', sizeof font.faceName);
  } else {
    // The zeroed font and the limit of one byte less than the array keep the last byte NUL, so a
    // longer name is cut to 31 characters.
    std::strncpy(font.faceName, Platform().faceName.c_str(), sizeof font.faceName - 1);
  }
  std::memcpy(buffer, &font, std::min<size_t>(sizeof font, static_cast<size_t>(size)));
  // The programmed value, whatever number of bytes was copied.
  return Platform().getObjectResult;
}

}  // namespace korrin::platform
