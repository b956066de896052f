// How korrin-host speaks: results on stdout, messages on stderr (each line "korrin-host: ..."),
// and its one error convention. A command that can't go on throws Failure, which Run reports
// once and turns into the exit code. A check that may fail without stopping anything (does a
// word read as its type, is a property readable) answers with the value, or with whether it
// can be had, and says why not through a `std::string* why`.
//
// Text is UTF-8 throughout. On a Windows console it is shown as the console's own characters;
// redirected to a file or a pipe it stays UTF-8, byte for byte.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Exit codes (main has them through cli.h).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFaults = 1;       // the plug-in broke a rule of the interface
inline constexpr int kExitUsage = 2;        // the command line is wrong
inline constexpr int kExitNoPlugin = 3;     // the file can't be loaded as a plug-in
inline constexpr int kExitCrashed = 4;      // the plug-in crashed (set by the crash handlers)
inline constexpr int kExitToolCrashed = 5;  // korrin-host itself crashed, in its own code
inline constexpr int kExitHang = 6;         // a call of the plug-in did not return in time

// A command can't go on: the message for stderr and the exit code.
struct Failure {
  int code;
  std::string message;
  bool showUsage = false;  // adds the pointer to --help
};
// The command line doesn't follow the usage.
Failure UsageError(std::string message);
// The command line follows the usage but asks for what can't be had.
Failure BadInput(std::string message);

void Out(const std::string& line);  // a line of stdout
void Err(const std::string& line);  // "korrin-host: LINE" on stderr, after stdout so far
// UTF-8 text to stdout or stderr, as the header says.
void WriteBytes(std::FILE* stream, std::string_view text);
// Everything on the way out before the plug-in runs, so that a crash loses nothing.
void Flush();

// A word of the command line in a message: 'word', its bytes escaped as host/text.h escapes
// them (the escapes a string argument reads back).
std::string QuotedWord(std::string_view word);

// "korrin-host: fault: ..." for each; whether there were any.
bool ReportFaults(const std::vector<std::string>& faults);

}  // namespace tool
