// A programmable, recording stand-in for the platform operations, for native test builds.
// Tests set the values the operations answer and read back the calls that were made.
//
// Each recording keeps the most recent kMostRecorded calls, so that a long run (the soak calls
// every method hundreds of thousands of times) holds the fake's memory at one size and measures
// the plug-in's alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace korrin::fake {

// How many of the latest calls each recording keeps.
inline constexpr std::size_t kMostRecorded = 256;

struct PlatformState {
  // TakeScratch and FreeScratch: a request of scratchFailsFrom bytes or more answers nil (0:
  // every request fails), so the failure of any call size can be had. Every size asked for is
  // recorded, and scratchHeld counts the blocks taken and not yet given back.
  std::size_t scratchFailsFrom = SIZE_MAX;
  std::vector<std::size_t> scratchSizes;
  int scratchHeld = 0;

  // GetDiskFreeSpaceEx
  bool diskSucceeds = true;
  platform::VolumeSpace volume{0, 0, 0};
  std::vector<std::string> diskPaths;  // every directory passed, as received

  // GetTimeZoneInformation
  uint32_t timeZoneResult = platform::kTimeZoneIdUnknown;
  platform::TimeZoneBiases timeZone{0, 0, 0};
  int timeZoneCalls = 0;

  // Sleep: every count passed; nothing actually waits
  std::vector<uint32_t> sleeps;

  // GetDoubleClickTime
  uint32_t doubleClickTime = 500;

  // Wave-out: the device keeps the word it was last given
  uint32_t deviceVolumeWord = 0;
  uint32_t getVolumeResult = 0;  // nonzero makes WaveOutGetVolume fail
  struct VolumeCall {
    uint32_t device;
    uint32_t word;
  };
  std::vector<VolumeCall> setVolumeCalls;
  std::vector<uint32_t> getVolumeDevices;

  // ShowCursor: every argument passed, and the display count
  std::vector<bool> cursorCalls;
  int32_t cursorCount = 0;

  // Stock font
  bool stockObjectSucceeds = true;  // false makes GetStockObject answer nil
  std::vector<int32_t> stockObjectRequests;
  std::vector<int32_t> getObjectSizes;
  int32_t getObjectResult = 60;       // 0 makes GetObject fail
  std::string faceName = "System";    // copied into LOGFONTA's 32 bytes, NUL-padded
  bool faceNameUnterminated = false;  // fill all 32 bytes with no NUL
};

// The state the fake operations answer from; reset before every test.
PlatformState& Platform();
void ResetPlatform();

}  // namespace korrin::fake
