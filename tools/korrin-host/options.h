// korrin-host's command line: the words (command, plug-in, the rest) and the options, which may
// stand anywhere before "--".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host_objects.h"

namespace tool {

// check --run's options (run_check.cpp), and the time limit and failure injection that call
// and new take as well.
struct RunOptions {
  bool run = false;  // check --run: every entry is called
  std::optional<std::uint64_t> seed;
  std::uint64_t calls = 0;                        // per entry (0: the default)
  std::uint64_t seconds = 0;                      // for the whole run (0: no limit)
  std::vector<std::string> skip;                  // methods, CLASS.NAME or check IDs
  std::uint32_t timeoutMs = 0;                    // per call (0: the default)
  bool strict = false;                            // notes are faults
  std::optional<std::string> report, junit;       // files to write
  std::vector<std::pair<std::string, int>> fail;  // SERVICE, the call that fails (1: the first)
  std::vector<std::string> withdraw;              // services the resolver answers null for
};

// The time limit of a call when --timeout-ms is not given, and the share of it above which a
// call that returned is noted as slow.
inline constexpr std::uint32_t kDefaultTimeoutMs = 5000;
// Calls of each entry that check --run makes when --calls is not given.
inline constexpr std::uint64_t kDefaultCalls = 100;

struct CommandLine {
  std::vector<std::string> words;  // command, plug-in, then the rest
  std::optional<std::string> receiver;
  ArgumentOptions options;
  RunOptions run;
  bool trace = false;
  bool help = false;
  bool version = false;  // --version, alone on the command line
};

std::uint32_t TimeoutMs(const CommandLine& cl);

// The references --refs may give an object: 1 to kMaxRefs. At its end the host's accounting
// hands the references back one release at a time, as the plug-in would; a count of 0 or below
// would leave it nothing to release.
inline constexpr std::int32_t kMaxRefs = 1000000;

// Reads the words after the program's name; throws Failure (a usage error) for an unknown or
// repeated option, a bad value, a control character in any word, or --version with anything else.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tool
