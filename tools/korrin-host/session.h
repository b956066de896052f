// One run of korrin-host over one plug-in: the host, the plug-in loaded into it, and the phase
// the run is in, which is what a crash report names and what --trace prints the host's log under.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "options.h"

namespace tool {

// A line of the host's log as --trace prints it: "host: REALBuildString(0x..., 3) -> 0x...".
std::string TraceLine(const host::LogEntry& e);

class Session {
 public:
  Session(host::Host& standin, const CommandLine& given);

  host::Host& host;                // the stand-in host the plug-in is loaded into
  const CommandLine& commandLine;  // the words and options of this run
  const std::string& path() const { return commandLine.words[1]; }
  // The path as the system is given it (host::ExactPath), once Load has found the file.
  const std::string& file() const { return file_; }

  // Loads the plug-in file (phase "loading PATH"); throws Failure (exit 3) when it can't be.
  void Load();

  // The plug-in's code may run from here on, for `what`: a crash now is reported as during
  // `what`, and with --trace the host's log from here on is printed under "host: phase: WHAT",
  // each line as it happens. Everything so far is flushed first, so that a crash loses nothing.
  void Phase(const std::string& what);
  // Back to korrin-host's own work: notes every service name asked for that the host doesn't
  // offer, and flushes.
  void EndPhase();

  // What the host saw while loading, then the rules of the registration as a whole: the
  // faults `check` lists. Found once (the accounting after loading), then kept.
  const std::vector<std::string>& RegistrationFaults();
  // "note: PLUGIN has N registration faults (...)" when there are any, N as `check` counts.
  void NoteRegistrationFaults();

 private:
  std::string file_;
  std::optional<std::vector<std::string>> registrationFaults_;
  std::size_t unresolved_ = 0;  // unresolved names noted so far
};

}  // namespace tool
