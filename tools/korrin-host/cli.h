// korrin-host's commands over the stand-in host: the {name, handler} table is in commands.h,
// each command in its own file.
#pragma once

#include <string>
#include <vector>

#include "output.h"  // the exit codes

namespace tool {

// Runs the command line (the words after the program's name, UTF-8) and returns the exit code.
// Writes results to stdout and diagnostics to stderr; `version` is what --version prints.
int Run(const std::vector<std::string>& args, const std::string& version);

}  // namespace tool
