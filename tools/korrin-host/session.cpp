#include "session.h"

#include <string_view>

#include "crash.h"
#include "host/loader.h"
#include "host/text.h"
#include "output.h"
#include "values.h"

namespace tool {
namespace {

std::string HexAddress(std::uint64_t a) {
  if (a == 0) return "nil";
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(a));
  return buf;
}

// How a service's arguments and result are shown: which argument places hold integers (the
// rest are addresses), and what the result is.
enum class Shown { Nothing, Address, Integer };
struct ServiceShape {
  std::string_view name;
  std::uint32_t integerPlaces;  // bit i: argument i is an integer
  Shown result;
};
constexpr ServiceShape kShapes[] = {
    {"RegisterPluginVersion", 1u << 0, Shown::Nothing},
    {"PluginRegisterClass", 0, Shown::Nothing},
    {"PluginRegisterClassExtension", 0, Shown::Nothing},
    {"PluginRegisterMethod", 0, Shown::Nothing},
    {"StringGetCString", 0, Shown::Address},
    {"REALBuildString", 1u << 1, Shown::Address},
    {"REALUnlockString", 0, Shown::Nothing},
    {"REALpathFromFolderItem", 0, Shown::Address},
    {"newMemoryBlock", 1u << 0, Shown::Address},
    {"memoryBlockGetPtr", 0, Shown::Address},
    {"memoryBlockGetSize", 0, Shown::Integer},
    {"REALGetStringEncoding", 0, Shown::Integer},
    {"REALSetStringEncoding", 1u << 1, Shown::Nothing},
};

std::string TraceLine(const host::LogEntry& e) {
  if (e.kind == host::LogEntry::Resolve) {
    // Built by appending: GCC 12 misjudges "literal" + std::string at -O3.
    std::string line = "host: resolve ";
    if (e.name.empty()) {
      line += "a null name";
    } else {
      line += host::Quoted(e.name);
    }
    line += " -> ";
    line += e.result ? HexAddress(e.result) : std::string("null");
    return line;
  }
  const ServiceShape* shape = nullptr;
  for (const ServiceShape& s : kShapes)
    if (s.name == e.name) shape = &s;
  std::string line = "host: " + e.name + "(";
  for (std::size_t i = 0; i < e.args.size(); ++i) {
    if (i) line += ", ";
    const bool number = shape && i < 32 && (shape->integerPlaces >> i & 1u);
    line += number ? std::to_string(static_cast<std::int32_t>(e.args[i])) : HexAddress(e.args[i]);
  }
  line += ")";
  const Shown result = shape ? shape->result : Shown::Address;
  if (result == Shown::Address) line += " -> " + HexAddress(e.result);
  if (result == Shown::Integer)
    line += " -> " + std::to_string(static_cast<std::int32_t>(e.result));
  return line;
}

}  // namespace

Session::Session(host::Host& host, const CommandLine& commandLine) : h(host), cl(commandLine) {
  // A service of a newer host is no fault: the plug-in's binding stays nil (see EndPhase).
  h.SetUnknownNamesAreFaults(false);
}

void Session::Load() {
  if (std::string why; !host::MayBePlugin(path(), &why))
    throw Failure{kExitNoPlugin, "cannot load " + path() + ": " + why};
  const std::string file = host::ExactPath(path());
  Phase("loading " + path());  // the library's own initialisation runs in the system's loader
  std::string error;
  const std::optional<host::LoadedLibrary> library = host::OpenPlugin(file, &error, path());
  if (!library) throw Failure{kExitNoPlugin, error};
  // Loaded for the rest of the process: the host reads the plug-in's records until its end.
  NotePluginImage(host::ImageRange(*library));
  h.Load(host::FunctionAt<host::PluginEntry>(library->entry));
  EndPhase();
}

void Session::Phase(const std::string& what) {
  PrintLog();
  if (cl.trace) Out("host: phase: " + what);
  SetActivity(what.c_str());
  Flush();
}

void Session::EndPhase() {
  SetActivity("");
  PrintLog();
  const std::vector<std::string>& unresolved = h.UnresolvedNames();
  for (; unresolved_ < unresolved.size(); ++unresolved_)
    Err("note: the plug-in asked for " + host::Quoted(unresolved[unresolved_]) +
        ", which this host does not offer (its binding stays nil)");
  Flush();
}

void Session::PrintLog() {
  const std::vector<host::LogEntry>& log = h.Log();
  if (cl.trace)
    for (; traced_ < log.size(); ++traced_) Out(TraceLine(log[traced_]));
  traced_ = log.size();
}

void Session::NoteRegistrationFaults() {
  const std::vector<std::string> faults = h.CheckAccounting();
  if (faults.empty()) return;
  Err("note: " + path() + " has " +
      host::Plural(faults.size(), "registration fault", "registration faults") +
      " (korrin-host check " + path() + " lists them)");
}

}  // namespace tool
