// korrin-host's front: reads the command line, finds the command in the table, loads the
// plug-in and runs the command; reports a Failure once, as the exit code says.
#include "cli.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "options.h"
#include "output.h"
#include "run_check.h"
#include "session.h"

namespace tool {
namespace {

constexpr char kUsage[] =
    R"(korrin-host: loads a REALbasic plug-in, shows what it registers and calls it.

usage:
  korrin-host list PLUGIN                   everything the plug-in registers, in order
  korrin-host call PLUGIN NAME [ARG...]     calls a global method
  korrin-host call PLUGIN [CLASS.]NAME --on RECEIVER [ARG...]
                                            calls a method of a class or class extension
  korrin-host new PLUGIN CLASS              constructs an instance, prints every property
  korrin-host check PLUGIN                  validates what the plug-in registers
  korrin-host check --run PLUGIN            validates it, then calls every entry it registers
                                            with generated arguments, each under a time limit
  korrin-host --help                        this text (also -h, or the command help)
  korrin-host --version                     korrin-host's own version (alone)

options (anywhere before --, each at most once; --NAME=VALUE is --NAME VALUE):
  --on WORD         the receiver of a class method, given like an argument of that class
  --refs N          every object made for an argument or receiver holds N references,
                    1 to 1000000 (default 1)
  --encoding CODE   the encoding code of every string argument (default 0)
  --trace           also prints every host service the plug-in asks for or calls, from
                    loading on, under a line for each phase
  --                ends the options: every later word is an argument

check --run (each entry's calls in a child process: a crash or hang ends that entry alone):
  --seed N          the seed of the drawn arguments (printed; the same seed makes the
                    same calls)
  --calls N         calls of each entry (default 100): its edge values first, then random ones
  --seconds S       a time limit for the whole run, shared by the entries
  --skip NAME       an entry not to call (a method, CLASS.NAME) or a check ID not to report;
                    may be given more than once
  --strict          notes are faults
  --report FILE     a JSON report;  --junit FILE  a JUnit XML report

call, new and check --run:
  --timeout-ms T    the time limit of each call (default 5000); a call over half of it is
                    noted as slow
  --fail SERVICE[:N]  the Nth call (default the first) of SERVICE in each call answers nil;
                    SERVICE REALBuildString, newMemoryBlock, memoryBlockGetPtr,
                    REALpathFromFolderItem or StringGetCString; once for each
  --withdraw SERVICE  the resolver answers null for SERVICE; may be given more than once

arguments, by declared type:
  integer       decimal, 0x hex or 0b binary, with a sign if wanted; hex and binary
                name the 32 bits (0xFFFFFFFF is -1); out of range is refused
  double        1.5  -2e-3  0x1.8p3  nan  inf  -inf  -0.0  bits:0x7FF0000000000001
  boolean       true  false  1  0  (true and false in any letter case)
  string        text with the escapes \r \n \t \0 \\ \" \xHH; nil is nil; a word in
                double quotes stands for the text between them ("nil" is the text nil)
  memoryblock   hex bytes: 41 42 43, 414243 or 41:42:43; nil
  folderitem    a path, taken as written; nil
  picture       new or nil
  object        new, nil, or KIND:WORD (string:abc, folderitem:C:\, picture:new, ...)
  CLASS         a class of the plug-in: new (constructed) or nil

An empty word is an empty string or memory block, not nil. Results show everything:
strings quoted with their length and encoding, integers in decimal and hex, doubles
with 17 significant digits and their bits, memory blocks as hex bytes.

Paths may be any the system takes (\\?\, UNC, any letters); output redirected to a file
or a pipe is UTF-8.

exit codes: 0 ok, 1 the plug-in broke a rule (each fault is listed), 2 bad command
line, 3 the file is not a plug-in that loads, 4 the plug-in crashed, 5 korrin-host
itself crashed (a fault of the tool, not of the plug-in), 6 a call of the plug-in did not
return within its time limit
)";

std::string CommandNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    names += (i == 0                          ? ""
              : i + 1 == std::size(kCommands) ? " or "
                                              : ", ") +
             std::string(kCommands[i].name);
  return names;
}

const Command& FindCommand(const CommandLine& cl) {
  if (cl.words.empty()) throw UsageError("no command: " + CommandNames());
  for (const Command& c : kCommands)
    if (c.name == cl.words[0]) return c;
  throw UsageError("unknown command " + QuotedWord(cl.words[0]) + ": " + CommandNames());
}

// The options of check --run, and those that call and new take as well, given where they belong.
void CheckRunOptions(const CommandLine& cl, const std::string& command) {
  const RunOptions& o = cl.run;
  const bool running = command == "check" && o.run;
  if (o.run && command != "check") throw UsageError("--run belongs to check");
  if (running && cl.trace)
    throw UsageError("--trace is not for check --run, whose calls are many (call traces one)");
  const char* runOnly = o.seed            ? "--seed"
                        : o.calls         ? "--calls"
                        : o.seconds       ? "--seconds"
                        : !o.skip.empty() ? "--skip"
                        : o.strict        ? "--strict"
                        : o.report        ? "--report"
                        : o.junit         ? "--junit"
                                          : nullptr;
  if (runOnly && !running) throw UsageError(std::string(runOnly) + " belongs to check --run");
  const char* calling = o.timeoutMs           ? "--timeout-ms"
                        : !o.fail.empty()     ? "--fail"
                        : !o.withdraw.empty() ? "--withdraw"
                                              : nullptr;
  if (calling && !running && command != "call" && command != "new")
    throw UsageError(std::string(calling) + " belongs to call, new and check --run");
}

int RunCommand(const CommandLine& cl, const std::string& version) {
  const bool runner = !cl.words.empty() && cl.words[0] == kRunnerCommand;
  if (runner && cl.words.size() != 4) throw UsageError("the runner takes PLUGIN FIRST BUDGET");
  const Command& command = runner ? kCommands[0] : FindCommand(cl);
  const std::string name(runner ? std::string(kRunnerCommand) : std::string(command.name));
  const std::size_t words = cl.words.size() - 1;
  if (words < 1) throw UsageError(name + ": name the plug-in file");
  if (!runner) {
    if (words < command.minWords) throw UsageError(name + ": " + std::string(command.missing));
    if (words > command.maxWords) throw UsageError(name + " " + std::string(command.tooMany));
    if (cl.receiver && !command.takesReceiver) throw UsageError("--on belongs to call");
    CheckRunOptions(cl, name);
    // The plug-in is called in child processes of korrin-host; this one only reports.
    if (name == "check" && cl.run.run) return RunCheck(cl, version);
  }

  host::Host h;
  for (const std::string& service : cl.run.withdraw) h.Withdraw(service);
  Session session(h, cl);
  session.Load();
  int code = kExitOk;
  try {
    code = runner ? RunEntries(session) : command.run(session);
  } catch (const Failure&) {
    session.EndPhase();  // what the plug-in was asked so far is traced all the same
    throw;
  }
  session.EndPhase();
  return code;
}

}  // namespace

int Run(const std::vector<std::string>& args, const std::string& version) {
  try {
    const CommandLine cl = ParseCommandLine(args);
    if (cl.version) {
      Out(version);
      return kExitOk;
    }
    if (cl.help || (!cl.words.empty() && cl.words[0] == "help")) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    return RunCommand(cl, version);
  } catch (const Failure& f) {
    Err(f.message);
    if (f.showUsage) Err("(korrin-host --help shows the usage)");
    return f.code;
  } catch (const std::exception& e) {
    Err(std::string("the stand-in host refused: ") + e.what());
    return kExitFaults;
  }
}

}  // namespace tool
