// korrin-host's front: reads the command line, finds the command in the table, loads the
// plug-in and runs the command; reports a Failure once, as the exit code says.
#include "cli.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "options.h"
#include "output.h"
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
itself crashed (a fault of the tool, not of the plug-in)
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

int RunCommand(const CommandLine& cl) {
  const Command& command = FindCommand(cl);
  const std::string name(command.name);
  const std::size_t words = cl.words.size() - 1;
  if (words < 1) throw UsageError(name + ": name the plug-in file");
  if (words < command.minWords) throw UsageError(name + ": " + std::string(command.missing));
  if (words > command.maxWords) throw UsageError(name + " " + std::string(command.tooMany));
  if (cl.receiver && !command.takesReceiver) throw UsageError("--on belongs to call");

  host::Host h;
  Session session(h, cl);
  session.Load();
  int code = kExitOk;
  try {
    code = command.run(session);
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
    return RunCommand(cl);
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
