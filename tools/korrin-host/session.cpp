#include "session.h"

#include <string_view>

#include "crash.h"
#include "host/loader.h"
#include "host/services.h"
#include "host/text.h"
#include "output.h"

namespace tool {
namespace {

std::string HexAddress(std::uint64_t a) { return a == 0 ? std::string("nil") : host::Hex(a); }

}  // namespace

std::string TraceLine(const host::LogEntry& e) {
  if (e.kind == host::LogEntry::Resolve) {
    return host::Concat({"host: resolve ",
                         e.name.empty() ? std::string("a null name") : host::Quoted(e.name), " -> ",
                         e.result ? HexAddress(e.result) : std::string("null")});
  }
  // Shown by the service's shape in the host's table: integers in decimal, the rest as addresses.
  const host::ServiceShape* shape = host::FindServiceShape(e.name);
  std::string line = "host: " + e.name + "(";
  for (std::size_t i = 0; i < e.args.size(); ++i) {
    if (i) line += ", ";
    const bool number = shape && i < 32 && (shape->integerArguments >> i & 1u);
    line += number ? std::to_string(static_cast<std::int32_t>(e.args[i])) : HexAddress(e.args[i]);
  }
  line += ")";
  const host::ServiceAnswer answer = shape ? shape->answer : host::ServiceAnswer::Pointer;
  if (answer == host::ServiceAnswer::Pointer) line += " -> " + HexAddress(e.result);
  if (answer == host::ServiceAnswer::Integer)
    line += " -> " + std::to_string(static_cast<std::int32_t>(e.result));
  return line;
}

Session::Session(host::Host& standin, const CommandLine& given)
    : host(standin), commandLine(given) {
  // A service of a newer host is no fault: the plug-in's binding stays nil (see EndPhase).
  host.SetUnknownNamesAreFaults(false);
  // Each line as it happens, flushed: a call that crashes or never returns keeps the calls it
  // made before.
  if (commandLine.trace)
    host.WatchLog([](const host::LogEntry& e) {
      Out(TraceLine(e));
      std::fflush(stdout);
    });
}

void Session::Load() {
  if (std::string why; !host::MayBePlugin(path(), &why))
    throw Failure{kExitNoPlugin, "cannot load " + host::ShownPath(path()) + ": " + why};
  file_ = host::ExactPath(path());
  Phase("loading " + path());  // the library's own initialisation runs in the system's loader
  std::string error;
  const std::optional<host::LoadedLibrary> library = host::OpenPlugin(file_, &error, path());
  if (!library) throw Failure{kExitNoPlugin, error};
  // Loaded for the rest of the process: the host reads the plug-in's records until its end.
  NotePluginImage(host::ImageRange(*library), file_);
  host.Load(host::FunctionAt<host::PluginEntry>(library->entry));
  EndPhase();
}

void Session::Phase(const std::string& what) {
  if (commandLine.trace) Out("host: phase: " + what);
  SetPhase(what.c_str());
  Flush();
}

void Session::EndPhase() {
  SetPhase("");
  const std::vector<std::string>& unresolved = host.UnresolvedNames();
  for (; unresolved_ < unresolved.size(); ++unresolved_)
    Err("note: the plug-in asked for " + host::Quoted(unresolved[unresolved_]) +
        ", which this host does not offer (its binding stays nil)");
  Flush();
}

const std::vector<std::string>& Session::RegistrationFaults() {
  if (!registrationFaults_) {
    std::vector<std::string> faults = host.CheckAccounting();
    const std::vector<std::string> more = host.Validate();
    faults.insert(faults.end(), more.begin(), more.end());
    registrationFaults_ = std::move(faults);
  }
  return *registrationFaults_;
}

void Session::NoteRegistrationFaults() {
  const std::vector<std::string>& faults = RegistrationFaults();
  if (faults.empty()) return;
  Err("note: " + path() + " has " +
      host::Plural(faults.size(), "registration fault", "registration faults") +
      " (korrin-host check " + path() + " lists them)");
}

}  // namespace tool
