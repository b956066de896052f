// korrin-host's command line: the words (command, plug-in, the rest) and the options, which may
// stand anywhere before "--".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "values.h"

namespace tool {

struct CommandLine {
  std::vector<std::string> words;  // command, plug-in, then the rest
  std::optional<std::string> receiver;
  ArgumentOptions options;
  bool trace = false;
  bool help = false;
};

// Reads argv; throws Failure (a usage error) for an unknown option or a bad value.
CommandLine ParseCommandLine(int argc, char** argv);

}  // namespace tool
