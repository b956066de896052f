// korrin-host: a stand-in REALbasic host on the command line. The commands live in cli.cpp and
// the files it names; this file sets up the process: the command line as UTF-8, byte-exact
// output, no dialogs, and a crash report instead of a bare crash.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "crash.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "host/loader.h"

// The C runtime's argv is not used (the command line is read as UTF-16 below), but it must not
// expand wildcards on the way either.
int _dowildcard = 0;

namespace {

// The words as Windows holds them, UTF-16, each as UTF-8: every letter of every path survives,
// whatever the ANSI code page.
std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> words;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return words;
  for (int i = 1; i < count; ++i) words.push_back(host::Utf8FromWide(wide[i]));
  LocalFree(wide);
  return words;
}

void SetUpStreams() {
  // "\n" stays "\n": the output is the same bytes on every platform.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace

#else

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void SetUpStreams() {}

}  // namespace

#endif

int main(int argc, char** argv) {
  SetUpStreams();
  tool::SetUpCrashReports();
  const int code = tool::Run(Arguments(argc, argv), "korrin-host " KORRIN_VERSION);
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}
