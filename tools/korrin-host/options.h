// korrin-host's command line: the words (command, plug-in, the rest) and the options, which may
// stand anywhere before "--".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host_objects.h"

namespace tool {

struct CommandLine {
  std::vector<std::string> words;  // command, plug-in, then the rest
  std::optional<std::string> receiver;
  ArgumentOptions options;
  bool trace = false;
  bool help = false;
  bool version = false;  // --version, alone on the command line
};

// The references --refs may give an object: 1 to kMaxRefs. At its end the host's accounting
// hands the references back one release at a time, as the plug-in would; a count of 0 or below
// would leave it nothing to release.
inline constexpr std::int32_t kMaxRefs = 1000000;

// Reads the words after the program's name; throws Failure (a usage error) for an unknown or
// repeated option, a bad value, a control character in any word, or --version with anything else.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tool
