#include "cli.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/declaration.h"
#include "host/standin_host.h"
#include "host/version_info.h"
#include "values.h"

namespace tool {
namespace {

// The interface version whose records the stand-in host decodes.
constexpr std::int32_t kInterfaceVersion = 5;

constexpr char kUsage[] =
    R"(korrin-host: loads a REALbasic plug-in, shows what it registers and calls it.

usage:
  korrin-host list PLUGIN                   everything the plug-in registers, in order
  korrin-host call PLUGIN NAME [ARG...]     calls a global method
  korrin-host call PLUGIN [CLASS.]NAME --on RECEIVER [ARG...]
                                            calls a method of a class or class extension
  korrin-host new PLUGIN CLASS              constructs an instance, prints every property
  korrin-host check PLUGIN                  validates what the plug-in registers
  korrin-host --help
  korrin-host --version                     korrin-host's own version

options (anywhere before --):
  --on WORD         the receiver of a class method, given like an argument of that class
  --refs N          every object made for an argument holds N references (default 1)
  --encoding CODE   the encoding code of every string argument (default 0)
  --trace           also prints every host service the plug-in asks for or calls
  --                ends the options: every later word is an argument

arguments, by declared type:
  integer       decimal, 0x hex or 0b binary, with a sign if wanted; hex and binary
                name the 32 bits (0xFFFFFFFF is -1); out of range is refused
  double        1.5  -2e-3  0x1.8p3  nan  inf  -inf  -0.0  bits:0x7FF0000000000001
  boolean       true  false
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

exit codes: 0 ok, 1 the plug-in broke a rule (each fault is listed), 2 bad command
line, 3 the file is not a plug-in that loads, 4 the plug-in crashed
)";

char activity[256] = "starting";

void SetActivity(const std::string& what) {
  std::snprintf(activity, sizeof activity, "%s", what.c_str());
}

void Out(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

// Everything on the way out before the plug-in runs, so that a crash loses nothing.
void Flush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

void Err(const std::string& line) {
  std::fflush(stdout);
  std::fputs(("korrin-host: " + line + "\n").c_str(), stderr);
}

// A command line that doesn't follow the usage.
int UsageError(const std::string& message) {
  Err(message);
  std::fputs("(korrin-host --help shows the usage)\n", stderr);
  return kExitUsage;
}

// A command line that follows the usage but asks for what can't be had.
int BadInput(const std::string& message) {
  Err(message);
  return kExitUsage;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --- the command line ----------------------------------------------------------------------------

struct CommandLine {
  std::vector<std::string> words;  // command, plug-in, then the rest
  std::optional<std::string> receiver;
  ArgumentOptions options;
  bool trace = false;
  bool help = false;
};

// Reads the options out of argv; returns an error message, or "" when all is well.
std::string ParseCommandLine(int argc, char** argv, CommandLine& cl) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-' || (word[1] != '-' && word != "-h")) {
      cl.words.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      cl.help = true;
      continue;
    }
    if (word == "--trace") {
      cl.trace = true;
      continue;
    }
    // Options with a value: --name VALUE or --name=VALUE.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (name != "--on" && name != "--refs" && name != "--encoding")
      return "unknown option " + word + " (put -- before arguments that start with --)";
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return name + " needs a value";
    }
    std::string why;
    if (name == "--on") {
      cl.receiver = value;
    } else if (name == "--refs") {
      const std::optional<std::int32_t> refs = ParseInteger(value, &why);
      if (!refs || *refs < 1 || *refs > 1000000)
        return "--refs takes a count of references from 1 to 1000000, not '" + value + "'";
      cl.options.refs = *refs;
    } else {
      const std::optional<std::int32_t> code = ParseInteger(value, &why);
      if (!code) return "--encoding: " + why;
      cl.options.encoding = *code;
    }
  }
  return {};
}

// --- loading
// ---------------------------------------------------------------------------------------

// Loads the plug-in file into the host; on failure says why and returns false.
bool LoadPlugin(host::Host& h, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(path);
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::exists(status)) {
    Err("cannot load " + path + ": there is no such file");
    return false;
  }
  if (fs::is_directory(status)) {
    Err("cannot load " + path + ": it is a folder, not a plug-in");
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
  std::ifstream in(file, std::ios::binary);
  in.read(head, static_cast<std::streamsize>(kMagic.size()));
  if (!in || std::string_view(head, kMagic.size()) != kMagic) {
    Err("cannot load " + path + ": the file is not " + kKind);
    return false;
  }
  // An absolute path, so that the system's library search never picks another file.
  const fs::path absolute = fs::absolute(file, ec);
  SetActivity("loading " + path + " (REALPluginMain)");
  Flush();
  std::string error;
  if (!h.LoadLibraryFile(ec ? path : absolute.string(), &error)) {
    Err(error);
    return false;
  }
  SetActivity("running korrin-host");
  return true;
}

// Prints the findings and says whether there were any.
bool ReportFaults(const std::vector<std::string>& findings) {
  for (const std::string& f : findings) Err("fault: " + f);
  return !findings.empty();
}

void NoteRegistrationFaults(const std::string& path, const std::vector<std::string>& findings) {
  if (findings.empty()) return;
  Err("note: " + path + " has " +
      Plural(findings.size(), "registration fault", "registration faults") +
      " (korrin-host check " + path + " lists them)");
}

// --- describing what was registered
// ----------------------------------------------------------------

std::string NameOrPlaceholder(const std::string& name) {
  return name.empty() ? std::string("(no name)") : Printable(name);
}

std::string MethodText(const host::DecodedMethod& m) {
  std::string out =
      m.declaration.empty() ? std::string("(no declaration text)") : Printable(m.declaration);
  if (!m.parsed) out += "   (does not parse)";
  if (m.function == 0) out += "   (no function)";
  return out;
}

std::string PropertyText(const host::DecodedProperty& p) {
  std::string out =
      NameOrPlaceholder(p.name) + " as " + (p.type.empty() ? "(no type)" : Printable(p.type));
  if (p.getter == -1)
    out += ", offset " + std::to_string(p.parameter);
  else if (p.getter == 0)
    out += ", no getter";
  else
    out += ", getter";
  return out;
}

bool IsPluginClass(const host::Host& h, std::string_view lowerCasedType) {
  const host::DecodedClass* c = h.FindClass(lowerCasedType);
  return c && !c->extension;
}

struct Counts {
  std::size_t classes = 0, extensions = 0, methods = 0;
};

Counts CountItems(const host::Host& h) {
  Counts n;
  for (const host::DecodedClass& c : h.Classes()) ++(c.extension ? n.extensions : n.classes);
  n.methods = h.GlobalMethods().size();
  return n;
}

std::string CountLine(const Counts& n) {
  return Plural(n.classes, "class", "classes") + ", " +
         Plural(n.extensions, "extension", "extensions") + ", " +
         Plural(n.methods, "global method", "global methods");
}

std::string VersionText(const host::Host& h) {
  const std::optional<std::int32_t> version = h.AnnouncedVersion();
  if (!version) return "no interface version announced";
  std::string out = "interface version " + std::to_string(*version);
  if (h.VersionAnnouncements() > 1)
    out += " (announced " + std::to_string(h.VersionAnnouncements()) + " times)";
  return out;
}

// --- list
// ------------------------------------------------------------------------------------------

void ListClass(const host::DecodedClass& c) {
  std::string head = std::string(c.extension ? "extension " : "class ") +
                     NameOrPlaceholder(c.name) + ": version " + std::to_string(c.version);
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
  std::size_t nextClass = 0, nextMethod = 0;
  for (const host::LogEntry& e : h.Log()) {
    if (e.kind != host::LogEntry::Call) continue;
    const bool isClass =
        e.name == "PluginRegisterClass" || e.name == "PluginRegisterClassExtension";
    const bool isMethod = e.name == "PluginRegisterMethod";
    if (!isClass && !isMethod) continue;
    if (e.args.empty() || e.args[0] == 0) {
      Out(e.name + " with a null record");
      continue;
    }
    if (isClass && nextClass < h.Classes().size()) ListClass(h.Classes()[nextClass++]);
    if (isMethod && nextMethod < h.GlobalMethods().size())
      Out("global method " + MethodText(h.GlobalMethods()[nextMethod++]));
  }
}

int List(host::Host& h, const std::string& path, bool trace);
void PrintTrace(const host::Host& h);

// --- check
// -----------------------------------------------------------------------------------------

std::string OverloadKey(const host::DecodedMethod& m) {
  std::string key = host::ToLower(m.name) + "(";
  for (const auto& [name, type] : m.params) key += type + ",";
  return key + ")";
}

// Methods of one list that the host can't tell apart by their parameters.
void CheckOverloads(const std::vector<host::DecodedMethod>& methods, const std::string& where,
                    std::vector<std::string>& faults) {
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < methods.size(); ++i) {
    if (!methods[i].parsed) continue;
    const auto [it, fresh] = first.emplace(OverloadKey(methods[i]), i);
    if (fresh) continue;
    faults.push_back(where + " " + std::to_string(it->second) + " and " + std::to_string(i) +
                     " are the same overload, \"" + Printable(methods[it->second].declaration) +
                     "\" and \"" + Printable(methods[i].declaration) +
                     "\": the host can't tell them apart by their parameters");
  }
}

std::vector<std::string> CheckRecords(const host::Host& h) {
  std::vector<std::string> faults;
  const std::optional<std::int32_t> version = h.AnnouncedVersion();
  if (!version)
    faults.push_back("announces no interface version: RegisterPluginVersion is never called");
  else if (*version != kInterfaceVersion)
    faults.push_back("announces interface version " + std::to_string(*version) +
                     "; the records korrin-host reads are those of version " +
                     std::to_string(kInterfaceVersion));
  if (h.VersionAnnouncements() > 1)
    faults.push_back("announces its interface version " + std::to_string(h.VersionAnnouncements()) +
                     " times; once is enough");
  if (h.Classes().empty() && h.GlobalMethods().empty())
    faults.push_back("registers no class, no extension and no global method");

  std::map<std::string, std::string> classNames;  // lower-cased name -> first spelling
  for (const host::DecodedClass& c : h.Classes()) {
    const std::string where =
        std::string(c.extension ? "extension " : "class ") + NameOrPlaceholder(c.name);
    if (c.version != kInterfaceVersion)
      faults.push_back(where + ": the record's format version is " + std::to_string(c.version) +
                       ", not " + std::to_string(kInterfaceVersion));
    if (!c.extension && !c.name.empty() &&
        !classNames.emplace(host::ToLower(c.name), c.name).second)
      faults.push_back(where + " is registered twice");
    if (c.extension && c.dataSize != 0)
      faults.push_back(where + ": " + std::to_string(c.dataSize) +
                       " bytes of instance data, but an extension has none of its own (0)");
    if (c.extension && c.constructor)
      faults.push_back(where + " has a constructor, but the host constructs no extension");

    std::map<std::string, std::size_t> propertyNames;
    for (std::size_t i = 0; i < c.properties.size(); ++i) {
      const host::DecodedProperty& p = c.properties[i];
      const std::string at = where + " property " + NameOrPlaceholder(p.name);
      if (!p.name.empty()) {
        const auto [it, fresh] = propertyNames.emplace(host::ToLower(p.name), i);
        if (!fresh)
          faults.push_back(at + " appears twice, at places " + std::to_string(it->second) +
                           " and " + std::to_string(i));
      }
      if (p.getter != -1) continue;
      const std::string type = host::ToLower(p.type);
      const std::size_t width = IsPluginClass(h, type) ? sizeof(void*) : TypeWidth(type);
      if (width == 0) continue;  // an unknown type is a fault of its own
      const std::int64_t end = std::int64_t{p.parameter} + static_cast<std::int64_t>(width);
      if (p.parameter < 0 || end > c.dataSize)
        faults.push_back(
            at + ": the " + std::to_string(width) + " bytes at offset " +
            std::to_string(p.parameter) + " lie outside the " +
            Plural(static_cast<std::size_t>(std::max(c.dataSize, 0)), "byte", "bytes") +
            " of instance data");
    }
    CheckOverloads(c.methods, where + " methods", faults);
  }
  CheckOverloads(h.GlobalMethods(), "global methods", faults);
  return faults;
}

int Check(host::Host& h, const std::string& path, bool trace) {
  if (trace) PrintTrace(h);
  std::vector<std::string> faults = h.CheckAccounting();  // what the host saw while loading
  const std::vector<std::string> more = CheckRecords(h);
  faults.insert(faults.end(), more.begin(), more.end());
  Out(path + ": " + host::VersionResourceText(path));
  for (const std::string& f : faults) Out("fault: " + f);
  if (faults.empty()) {
    Out(path + ": no faults (" + VersionText(h) + "; " + CountLine(CountItems(h)) + ")");
    return kExitOk;
  }
  Out(path + ": " + Plural(faults.size(), "fault", "faults"));
  return kExitFaults;
}

// --- trace
// -----------------------------------------------------------------------------------------

std::string HexAddress(std::uint64_t a) {
  if (a == 0) return "nil";
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(a));
  return buf;
}

void PrintTrace(const host::Host& h) {
  // Which arguments (by place) and results of the services are numbers rather than addresses.
  static const std::map<std::string, std::pair<std::set<std::size_t>, int>> kShapes = {
      // name -> (integer argument places, result: 0 none, 1 address, 2 integer)
      {"RegisterPluginVersion", {{0}, 0}},
      {"PluginRegisterClass", {{}, 0}},
      {"PluginRegisterClassExtension", {{}, 0}},
      {"PluginRegisterMethod", {{}, 0}},
      {"StringGetCString", {{}, 1}},
      {"REALBuildString", {{1}, 1}},
      {"REALUnlockString", {{}, 0}},
      {"REALpathFromFolderItem", {{}, 1}},
      {"newMemoryBlock", {{0}, 1}},
      {"memoryBlockGetPtr", {{}, 1}},
      {"memoryBlockGetSize", {{}, 2}},
      {"REALGetStringEncoding", {{}, 2}},
      {"REALSetStringEncoding", {{1}, 0}},
  };
  for (const host::LogEntry& e : h.Log()) {
    if (e.kind == host::LogEntry::Resolve) {
      Out("host: resolve \"" + Printable(e.name) + "\" -> " +
          (e.result ? HexAddress(e.result) : "null"));
      continue;
    }
    const auto shape = kShapes.find(e.name);
    std::string line = "host: " + e.name + "(";
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      if (i) line += ", ";
      const bool number = shape != kShapes.end() && shape->second.first.count(i);
      line += number ? std::to_string(static_cast<std::int32_t>(e.args[i])) : HexAddress(e.args[i]);
    }
    line += ")";
    const int result = shape == kShapes.end() ? 1 : shape->second.second;
    if (result == 1) line += " -> " + HexAddress(e.result);
    if (result == 2) line += " -> " + std::to_string(static_cast<std::int32_t>(e.result));
    Out(line);
  }
}

int List(host::Host& h, const std::string& path, bool trace) {
  if (trace) PrintTrace(h);
  Out(path + ": " + VersionText(h));
  Out(path + ": " + host::VersionResourceText(path));
  ListRegistrations(h);
  Out(CountLine(CountItems(h)));
  const std::vector<std::string> faults = h.CheckAccounting();
  if (ReportFaults(faults)) {
    Err("(korrin-host check " + path + " validates the records)");
    return kExitFaults;
  }
  return kExitOk;
}

// --- call
// ------------------------------------------------------------------------------------------

// The type a receiver of methods of class or extension `c` is made as.
std::string ReceiverType(const host::Host& h, const host::DecodedClass& c) {
  const std::string type = host::ToLower(c.name);
  if (!c.extension) return type;
  if (host::IsKnownType(type) && type != "integer" && type != "double" && type != "boolean")
    return type;
  if (IsPluginClass(h, type)) return type;
  return "object";
}

std::string ParameterText(const std::pair<std::string, std::string>& param) {
  return param.first + " as " + param.second;
}

// Would every word make a value of its parameter's type? Says why not for the first that
// doesn't. Makes nothing: values with side effects (constructors) are made once, later.
bool WordsFit(host::Host& h, const host::DecodedMethod& m, const std::vector<std::string>& words,
              std::string* why);

struct Target {
  const host::DecodedClass* owner = nullptr;  // null for a global method
  std::vector<const host::DecodedMethod*> candidates;
  std::string display;  // Name or Class.Name
};

// Finds the methods NAME names; on failure the message says why.
std::optional<Target> FindTarget(const host::Host& h, const std::string& word, bool hasReceiver,
                                 std::string* why) {
  Target t;
  const std::size_t dot = word.find('.');
  std::string cls = dot == std::string::npos ? std::string() : word.substr(0, dot);
  const std::string name = dot == std::string::npos ? word : word.substr(dot + 1);
  if (name.empty()) {
    *why = "'" + word + "' names no method";
    return std::nullopt;
  }

  std::vector<std::string> owners;  // classes and extensions with a method of that name
  for (const host::DecodedClass& c : h.Classes()) {
    bool has = false;
    for (const host::DecodedMethod& m : c.methods)
      has = has || (m.parsed && host::EqualsIgnoringCase(m.name, name));
    bool seen = false;
    for (const std::string& o : owners) seen = seen || host::EqualsIgnoringCase(o, c.name);
    if (has && !seen) owners.push_back(c.name);
  }

  if (cls.empty() && hasReceiver) {
    if (owners.empty()) {
      *why = "no class or extension has a method named " + name;
      if (!h.FindMethods("", name).empty()) *why += "; " + name + " is a global method (drop --on)";
      return std::nullopt;
    }
    if (owners.size() > 1) {
      *why = name + " is a method of " + owners[0] + " and of " + owners[1] + ": write " +
             owners[0] + "." + name + " or " + owners[1] + "." + name;
      return std::nullopt;
    }
    cls = owners[0];
  }

  if (cls.empty()) {
    t.candidates = h.FindMethods("", name);
    t.display = name;
    if (t.candidates.empty()) {
      *why = "no global method named " + name + " is registered";
      if (!owners.empty())
        *why += "; " + owners[0] + "." + name + " is a method of " + owners[0] +
                " (give its receiver with --on)";
      else
        *why += " (korrin-host list shows what is)";
      return std::nullopt;
    }
    return t;
  }

  t.owner = h.FindClass(cls);
  if (!t.owner) {
    *why = "no class or extension named " + cls + " is registered";
    return std::nullopt;
  }
  t.display = t.owner->name + "." + name;
  t.candidates = h.FindMethods(t.owner->name, name);
  if (t.candidates.empty()) {
    *why = t.owner->name + " has no method named " + name;
    return std::nullopt;
  }
  if (!hasReceiver) {
    *why = t.display + " is a method of " + t.owner->name + ": give its receiver with --on";
    return std::nullopt;
  }
  return t;
}

std::string Declared(const Target& t, const host::DecodedMethod& m) {
  return (t.owner ? t.owner->name + "." : std::string()) + Printable(m.declaration);
}

int Call(host::Host& h, const std::string& path, const CommandLine& cl) {
  if (cl.words.size() < 3) return UsageError("call: name the method to call after the plug-in");
  NoteRegistrationFaults(path, h.CheckAccounting());

  std::string why;
  const std::optional<Target> target = FindTarget(h, cl.words[2], cl.receiver.has_value(), &why);
  if (!target) return BadInput(why);
  const std::vector<std::string> words(cl.words.begin() + 3, cl.words.end());

  // The overload with as many parameters as there are words; among several, the first
  // registered whose words all fit.
  std::vector<const host::DecodedMethod*> sameCount;
  for (const host::DecodedMethod* m : target->candidates)
    if (m->params.size() == words.size()) sameCount.push_back(m);
  if (sameCount.empty()) {
    std::set<std::size_t> counts;
    for (const host::DecodedMethod* m : target->candidates) counts.insert(m->params.size());
    std::string message = target->display + " takes ";
    std::size_t i = 0;
    for (std::size_t n : counts)
      message += (i++ == 0 ? "" : i == counts.size() ? " or " : ", ") + std::to_string(n);
    message +=
        (counts.size() == 1 && *counts.begin() == 1 ? " argument, not " : " arguments, not ") +
        std::to_string(words.size()) + ":";
    for (const host::DecodedMethod* m : target->candidates)
      message += "\n  " + Declared(*target, *m);
    return BadInput(message);
  }
  const host::DecodedMethod* method = nullptr;
  std::string firstWhy;
  for (const host::DecodedMethod* m : sameCount) {
    std::string fitWhy;
    if (WordsFit(h, *m, words, &fitWhy)) {
      method = m;
      break;
    }
    if (firstWhy.empty()) firstWhy = fitWhy;
  }
  if (!method) return BadInput(firstWhy);

  // The receiver, then the arguments, made as the host would hold them.
  host::Value receiver;
  std::vector<host::Value> args;
  if (target->owner) {
    const std::string type = ReceiverType(h, *target->owner);
    SetActivity("making the receiver of " + target->display);
    std::optional<host::Value> r = MakeValue(h, type, *cl.receiver, cl.options, &why);
    if (!r) return BadInput("--on: " + why);
    receiver = *r;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    SetActivity("making argument " + std::to_string(i + 1) + " of " + target->display);
    std::optional<host::Value> v =
        MakeValue(h, method->params[i].second, words[i], cl.options, &why);
    if (!v)
      return BadInput("argument " + std::to_string(i + 1) + " (" +
                      ParameterText(method->params[i]) + "): " + why);
    args.push_back(*v);
  }
  std::vector<std::string> before;
  for (const host::Value& v : args) before.push_back(DescribeValue(h, v));
  const std::string receiverBefore = DescribeValue(h, receiver);

  Out(Declared(*target, *method));
  h.ClearLog();
  SetActivity("the call of " + target->display);
  Flush();
  host::Value result;
  try {
    result = h.CallDynamic(*method, args, receiver);
  } catch (const std::exception& e) {
    Err(std::string("cannot call ") + target->display + ": " + e.what());
    return kExitUsage;
  }
  SetActivity("running korrin-host");
  if (cl.trace) PrintTrace(h);
  Out(method->result.empty() ? "= no result" : "= " + DescribeValue(h, result));
  // Arguments are the host's objects: a method that changes one shows here.
  if (target->owner && DescribeValue(h, receiver) != receiverBefore)
    Out("the receiver is now " + DescribeValue(h, receiver));
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string now = DescribeValue(h, args[i]);
    if (now != before[i]) Out(method->params[i].first + " is now " + now);
  }
  return ReportFaults(h.CheckAccounting()) ? kExitFaults : kExitOk;
}

bool WordsFit(host::Host& h, const host::DecodedMethod& m, const std::vector<std::string>& words,
              std::string* why) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string reason;
    if (!WordFits(h, m.params[i].second, words[i], &reason)) {
      *why = "argument " + std::to_string(i + 1) + " (" + ParameterText(m.params[i]) + ") of " +
             m.name + ": " + reason;
      return false;
    }
  }
  return true;
}

// --- new
// -------------------------------------------------------------------------------------------

// Why the host can't read the property of class `c`, or "" when it can.
std::string Unreadable(const host::Host& h, const host::DecodedClass& c,
                       const host::DecodedProperty& p) {
  if (p.getter == 0) return "no getter to call";
  if (p.getter != -1) return {};
  const std::string type = host::ToLower(p.type);
  const std::size_t width = IsPluginClass(h, type) ? sizeof(void*) : TypeWidth(type);
  if (width == 0) return {};
  if (p.parameter < 0 || std::int64_t{p.parameter} + static_cast<std::int64_t>(width) > c.dataSize)
    return "its " + std::to_string(width) + " bytes at offset " + std::to_string(p.parameter) +
           " lie outside the instance data";
  return {};
}

std::string ReadProperty(host::Host& h, host::Instance inst, const host::DecodedProperty& p) {
  const std::string type = host::ToLower(p.type);
  if (type == "integer") return FormatInteger(h.Property<std::int32_t>(inst, p.name));
  if (type == "double") return FormatDouble(h.Property<double>(inst, p.name));
  if (type == "boolean") return FormatBoolean(h.Property<bool>(inst, p.name));
  if (type == "string") return DescribeValue(h, h.Property<host::String>(inst, p.name));
  if (type == "memoryblock") return DescribeValue(h, h.Property<host::MemoryBlock>(inst, p.name));
  if (type == "folderitem") return DescribeValue(h, h.Property<host::FolderItem>(inst, p.name));
  if (type == "picture") return DescribeValue(h, h.Property<host::Picture>(inst, p.name));
  if (type == "object") return DescribeValue(h, h.Property<host::Object>(inst, p.name));
  return "(korrin-host cannot read a property of type " + Printable(p.type) + ")";
}

int New(host::Host& h, const std::string& path, const CommandLine& cl) {
  if (cl.words.size() != 3)
    return UsageError(cl.words.size() < 3 ? "new: name the class after the plug-in"
                                          : "new takes the plug-in and a class name, nothing more");
  NoteRegistrationFaults(path, h.CheckAccounting());
  const std::string& name = cl.words[2];
  const host::DecodedClass* c = h.FindClass(name);
  if (!c) {
    std::string known;
    for (const host::DecodedClass& k : h.Classes())
      if (!k.extension && !k.name.empty()) known += (known.empty() ? "" : ", ") + k.name;
    return BadInput(
        "no class named " + name + " is registered" +
        (known.empty() ? std::string(" (the plug-in registers no class)") : "; classes: " + known));
  }
  if (c->extension)
    return BadInput(
        c->name +
        " is a class extension: there is nothing to construct (call its methods with --on)");

  h.ClearLog();
  SetActivity("constructing a " + c->name);
  Flush();
  const host::Instance inst = h.NewInstance(c->name);
  const host::Address data = h.InstanceData(inst);
  const std::int32_t size = std::max(c->dataSize, 0);
  Out(c->name + ": a new instance, " + Plural(static_cast<std::size_t>(size), "byte", "bytes") +
      " of instance data at offset " + std::to_string(data - inst.addr));
  for (const host::DecodedProperty& p : c->properties) {
    std::string where = p.getter == -1 ? "offset " + std::to_string(p.parameter) : "getter";
    if (p.getter == 0) where = "no getter";
    SetActivity("reading " + c->name + "." + p.name);
    Flush();
    // The host is asked even so: it records the fault.
    std::string value = ReadProperty(h, inst, p);
    if (const std::string why = Unreadable(h, *c, p); !why.empty()) value = "unreadable: " + why;
    Out("  " + NameOrPlaceholder(p.name) + " as " + Printable(p.type) + " (" + where +
        ") = " + value);
  }
  SetActivity("running korrin-host");
  if (cl.trace) PrintTrace(h);
  const std::string_view bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    char offset[24];
    std::snprintf(offset, sizeof offset, "%04zX", at);
    Out(std::string("  data +") + offset + ": " + FormatHexBytes(bytes.substr(at, 16)));
  }
  return ReportFaults(h.CheckAccounting()) ? kExitFaults : kExitOk;
}

}  // namespace

const char* CurrentActivity() { return activity; }

int Run(int argc, char** argv) {
  CommandLine cl;
  const std::string error = ParseCommandLine(argc, argv, cl);
  if (!error.empty()) return UsageError(error);
  if (cl.help || (!cl.words.empty() && cl.words[0] == "help")) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (cl.words.empty()) return UsageError("no command: list, call, new or check");
  const std::string& command = cl.words[0];
  if (command != "list" && command != "call" && command != "new" && command != "check")
    return UsageError("unknown command '" + command + "': list, call, new or check");
  if (cl.words.size() < 2) return UsageError(command + ": name the plug-in file");
  if ((command == "list" || command == "check") && cl.words.size() > 2)
    return UsageError(command + " takes the plug-in file alone");
  if (cl.receiver && command != "call") return UsageError("--on belongs to call");
  const std::string& path = cl.words[1];

  try {
    host::Host h;
    if (!LoadPlugin(h, path)) return kExitNoPlugin;
    if (command == "list") return List(h, path, cl.trace);
    if (command == "check") return Check(h, path, cl.trace);
    if (command == "call") return Call(h, path, cl);
    return New(h, path, cl);
  } catch (const std::exception& e) {
    Err(std::string("the stand-in host refused: ") + e.what());
    return kExitFaults;
  }
}

}  // namespace tool
