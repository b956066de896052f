#include "session.h"

#include <filesystem>
#include <fstream>
#include <string_view>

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
    return host::Concat({"host: resolve ",
                         e.name.empty() ? std::string("a null name") : host::Quoted(e.name), " -> ",
                         e.result ? HexAddress(e.result) : std::string("null")});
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

// Whether the file may be a plug-in, before the system is asked to load it; if not, why.
bool MayBePlugin(const std::string& path, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(path), ec);
  if (ec || !fs::exists(status)) {
    *why = "there is no such file";
    return false;
  }
  if (fs::is_directory(status)) {
    *why = "it is a folder, not a plug-in";
    return false;
  }
#if defined(_WIN32)
  constexpr std::string_view kMagic = "MZ";
  constexpr const char* kKind = "a Windows DLL";
#else
  constexpr std::string_view kMagic =
      "\x7f"
      "ELF";
  constexpr const char* kKind = "an ELF shared object";
#endif
  char head[4] = {};
  std::ifstream in(fs::path(path), std::ios::binary);
  in.read(head, static_cast<std::streamsize>(kMagic.size()));
  if (!in || std::string_view(head, kMagic.size()) != kMagic) {
    *why = std::string("the file is not ") + kKind;
    return false;
  }
  return true;
}

}  // namespace

Session::Session(host::Host& host, const CommandLine& commandLine) : h(host), cl(commandLine) {
  // A service of a newer host is no fault: the plug-in's binding stays nil (see Settle).
  h.SetUnknownNamesAreFaults(false);
}

void Session::Load() {
  namespace fs = std::filesystem;
  if (std::string why; !MayBePlugin(path(), &why))
    throw Failure{kExitNoPlugin, "cannot load " + path() + ": " + why};
  // An absolute path, so that the system's library search never picks another file.
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path()), ec);
  Phase("loading " + path());
  SetActivity("loading " + path() + " (REALPluginMain)");
  Flush();
  std::string error;
  if (!h.LoadLibraryFile(ec ? path() : absolute.string(), &error))
    throw Failure{kExitNoPlugin, error};
  SetActivity("running korrin-host");
  Settle();
}

void Session::Phase(const std::string& what) {
  Settle();
  if (cl.trace) Out("host: phase: " + what);
}

void Session::Settle() {
  const std::vector<host::LogEntry>& log = h.Log();
  if (cl.trace)
    for (; traced_ < log.size(); ++traced_) Out(TraceLine(log[traced_]));
  traced_ = log.size();
  const std::vector<std::string>& unresolved = h.UnresolvedNames();
  for (; unresolved_ < unresolved.size(); ++unresolved_)
    Err("note: the plug-in asked for \"" + Escaped(unresolved[unresolved_]) +
        "\", which this host does not offer (its binding stays nil)");
  Flush();
}

void Session::NoteRegistrationFaults() {
  const std::vector<std::string> findings = h.CheckAccounting();
  if (findings.empty()) return;
  Err("note: " + path() + " has " +
      Plural(findings.size(), "registration fault", "registration faults") +
      " (korrin-host check " + path() + " lists them)");
}

}  // namespace tool
