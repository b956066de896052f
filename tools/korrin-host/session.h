// One run of korrin-host over one plug-in: the host, the plug-in loaded into it, and the trace
// of every service the plug-in asks for, printed by phase when --trace is on.
#pragma once

#include <cstddef>
#include <string>

#include "host/standin_host.h"
#include "options.h"

namespace tool {

class Session {
 public:
  Session(host::Host& h, const CommandLine& cl);

  host::Host& h;
  const CommandLine& cl;
  const std::string& path() const { return cl.words[1]; }

  // Loads the plug-in file (phase "loading PATH"); throws Failure (exit 3) when it can't be.
  void Load();

  // From here on the host's log belongs to the phase `what`: with --trace, what the last phase
  // logged is printed, then "host: phase: WHAT".
  void Phase(const std::string& what);
  // Prints what the current phase logged so far (with --trace) and notes every service name
  // asked for that the host doesn't offer; everything is flushed, ready for the plug-in to run.
  void Settle();

  // "note: PLUGIN has N registration faults" when the accounting after loading found any.
  void NoteRegistrationFaults();

 private:
  std::size_t traced_ = 0;      // log entries printed so far
  std::size_t unresolved_ = 0;  // unresolved names noted so far
};

}  // namespace tool
