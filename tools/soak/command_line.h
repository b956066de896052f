// The soak's command line:
//
//   soak [--seconds N | --calls N] [--seed S] [--plugin FILE] [--timeout-ms T] [--record FILE]
//        [--repeats N]
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace soak {

// The plug-in loaded when --plugin is not given: in the Windows build the real KorrinPlugin.dll
// beside the program, natively the module built on the fake platform.
#if defined(_WIN32)
inline constexpr char kDefaultPlugin[] = "KorrinPlugin.dll";
#else
inline constexpr char kDefaultPlugin[] = KORRIN_SOAK_PLUGIN;
#endif

struct Options {
  std::uint64_t seconds = 0;  // run for this long ...
  std::uint64_t calls = 0;    // ... or make this many calls (exactly one of the two is set)
  std::optional<std::uint64_t> seed;
  std::string plugin;
  std::uint64_t timeoutMs = 5000;  // a call that takes longer is a hang (exit 4)
  // Where each call of the random rounds is written, a line each (record.h); empty: nowhere.
  // A recording run makes the random rounds only.
  std::string record;
  // The memory phase's judged calls of each target, after its warm-up (soak.cpp).
  std::uint64_t repeats = 2048;
};

// The most judged calls a target may be given: the phase's counts stay within an int.
inline constexpr std::uint64_t kMostRepeats = std::uint64_t{1} << 30;

// The options of `argv`, with the defaults filled in (10 seconds, `defaultPlugin`); nothing for
// a wrong command line, after the usage was printed to stderr.
std::optional<Options> ReadCommandLine(int argc, char** argv, const char* defaultPlugin);

}  // namespace soak
