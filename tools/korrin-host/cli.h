// korrin-host's commands over the stand-in host: the {name, handler} table is in commands.h,
// each command in its own file.
#pragma once

#include "output.h"  // the exit codes and CurrentActivity

namespace tool {

// Runs the command line and returns the exit code. Writes results to stdout and diagnostics
// to stderr.
int Run(int argc, char** argv);

}  // namespace tool
