// list and check: what the plug-in registered, shown in order or validated.
#include <algorithm>

#include "commands.h"
#include "host/text.h"
#include "host/version_info.h"
#include "output.h"
#include "registrations.h"

namespace tool {
namespace {

using host::NameOrPlaceholder;
using host::Plural;

// A class shows its data size and property count even when they are 0; an extension shows each
// only when it is not 0.
void ListClass(const host::DecodedClass& c) {
  std::string head = std::string(c.extension ? "extension " : "class ") +
                     NameOrPlaceholder(c.name) + ": version " + std::to_string(c.version);
  // A negative size is raised to 0 before the cast, which would turn it into a huge count: an
  // extension with dataSize -4 is listed with 0 bytes.
  if (!c.extension || c.dataSize != 0)
    head += ", " + Plural(static_cast<std::size_t>(std::max(c.dataSize, 0)), "byte", "bytes") +
            " of instance data";
  if (c.constructor) head += ", constructor";
  if (!c.extension || !c.properties.empty())
    head += ", " + Plural(c.properties.size(), "property", "properties");
  head += ", " + Plural(c.methods.size(), "method", "methods");
  Out(head);
  for (const host::DecodedProperty& p : c.properties) Out("  property " + PropertyText(p));
  for (const host::DecodedMethod& m : c.methods) Out("  method " + MethodText(m));
}

// Every registration, in the order the plug-in made them, from the host's log.
void ListRegistrations(const host::Host& h) {
  // The log gives the order and the host's two lists give the details, so each cursor pairs the
  // next logged call with the next record of its sort. Classes and extensions share one list and
  // one cursor.
  std::size_t nextClass = 0, nextMethod = 0;
  for (const host::LogEntry& e : h.Log()) {
    if (e.kind != host::LogEntry::Call) continue;
    const bool isClass =
        e.name == "PluginRegisterClass" || e.name == "PluginRegisterClassExtension";
    const bool isMethod = e.name == "PluginRegisterMethod";
    if (!isClass && !isMethod) continue;
    // A null record is printed from the log alone and moves neither cursor, so later calls keep
    // their pairing.
    if (e.args.empty() || e.args[0] == 0) {
      Out(e.name + " with a null record");
      continue;
    }
    if (isClass && nextClass < h.Classes().size()) ListClass(h.Classes()[nextClass++]);
    if (isMethod && nextMethod < h.GlobalMethods().size())
      Out("global method " + MethodText(h.GlobalMethods()[nextMethod++]));
  }
}

}  // namespace

int List(Session& s) {
  Out(s.path() + ": " + VersionText(s.host));
  Out(s.path() + ": " + host::VersionResourceText(s.file()));
  ListRegistrations(s.host);
  Out(CountLine(s.host));
  // Faults come after the full listing, so they cost the user none of it; they change only the
  // exit code.
  if (ReportFaults(s.RegistrationFaults())) {
    Err("(korrin-host check " + s.path() + " validates the records)");
    return kExitFaults;
  }
  return kExitOk;
}

// Prints each fault and then their count, without listing the registrations as List does.
int Check(Session& s) {
  const std::vector<std::string>& faults = s.RegistrationFaults();
  Out(s.path() + ": " + host::VersionResourceText(s.file()));
  for (const std::string& f : faults) Out("fault: " + f);
  if (faults.empty()) {
    Out(s.path() + ": no faults (" + VersionText(s.host) + "; " + CountLine(s.host) + ")");
    return kExitOk;
  }
  Out(s.path() + ": " + Plural(faults.size(), "fault", "faults"));
  return kExitFaults;
}

}  // namespace tool
