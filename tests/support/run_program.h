// Runs another program of the build as its users run it: a separate process started with an
// argument vector, judged by its exit code and what it printed. On Windows the arguments travel
// through a command line, so they are quoted to come back as they were (and handed over as
// UTF-16: arguments are UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct ProgramRun {
  bool started = false;  // false: the program could not be started (see `failure`)
  int code = -1;         // exit code; 128 + signal natively when a signal ended it
  std::string out, err;
  std::uintmax_t outBytes = 0;  // all the program wrote to stdout (out may hold only its tail)
  std::string failure;
};

// Runs `program` with `args`, in `folder` when one is given, and waits for it. Its output goes
// through scratch files of this process alone, so parallel test runs never mix them up.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder = "");

// As RunProgram, but `out` keeps only the last `tail` bytes of stdout, for output too large to
// hold in memory.
ProgramRun RunProgramKeepingTail(const std::string& program, const std::vector<std::string>& args,
                                 std::size_t tail);

// What a program printed, line by line, without the line ends.
std::vector<std::string> Lines(const std::string& output);

// A path in the temporary folder that no other process uses, now or in an earlier run: every
// call gives a new one. (Wine hands out the same process ids run after run, so the process id
// alone would meet what an interrupted run left behind.)
std::filesystem::path ScratchFile(const std::string& name);

// The folder of the running test program, where the build puts every program and plug-in, as
// UTF-8 (see tests/support/utf8_path.h).
std::string ProgramFolder();

// A program or plug-in of the build as CMake names it to a test: on Windows its file name,
// found beside the test program; natively its full path already.
std::string BuiltFile(const char* name);

}  // namespace host
