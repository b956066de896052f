// call: a global method, or a method of a class or extension on a receiver, with arguments
// read by its declaration.
#include <cctype>
#include <set>
#include <string_view>

#include "commands.h"
#include "host/text.h"
#include "host_objects.h"
#include "output.h"
#include "show.h"
#include "time_limit.h"

namespace tool {
namespace {

// The type a receiver of methods of class or extension `c` is made as.
std::string ReceiverType(const host::Host& h, const host::DecodedClass& c) {
  const std::string type = host::ToLower(c.name);
  if (!c.extension) return type;
  const host::DeclaredType* own = host::FindDeclaredType(type);
  if (own && own->kind != host::ObjectKind::None) return type;
  const host::DecodedClass* cls = h.FindClass(type);
  if (cls && !cls->extension) return type;
  return std::string(host::kObjectType.name);
}

std::string ParameterText(const std::pair<std::string, std::string>& param) {
  return param.first + " as " + param.second;
}

struct Target {
  const host::DecodedClass* owner = nullptr;  // null for a global method
  std::vector<const host::DecodedMethod*> candidates;
  std::string display;  // Name or Class.Name
};

// The methods NAME names; throws BadInput when there are none it could mean.
Target FindTarget(const host::Host& h, const std::string& word, bool hasReceiver) {
  Target t;
  const std::size_t dot = word.find('.');
  std::string cls = dot == std::string::npos ? std::string() : word.substr(0, dot);
  const std::string name = dot == std::string::npos ? word : word.substr(dot + 1);
  if (name.empty()) throw BadInput(QuotedWord(word) + " names no method");
  if (dot == 0) throw BadInput(QuotedWord(word) + " names no class before the dot");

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
      std::string why = "no class or extension has a method named " + name;
      if (!h.FindMethods("", name).empty()) why += "; " + name + " is a global method (drop --on)";
      throw BadInput(why);
    }
    if (owners.size() > 1)
      throw BadInput(name + " is a method of " + owners[0] + " and of " + owners[1] + ": write " +
                     owners[0] + "." + name + " or " + owners[1] + "." + name);
    cls = owners[0];
  }

  if (cls.empty()) {
    t.candidates = h.FindMethods("", name);
    t.display = name;
    if (t.candidates.empty()) {
      std::string why = "no global method named " + name + " is registered";
      if (!owners.empty())
        why += "; " + owners[0] + "." + name + " is a method of " + owners[0] +
               " (give its receiver with --on)";
      else
        why += " (korrin-host list shows what is)";
      throw BadInput(why);
    }
    return t;
  }

  t.owner = h.FindClass(cls);
  if (!t.owner) throw BadInput("no class or extension named " + cls + " is registered");
  t.display = t.owner->name + "." + name;
  t.candidates = h.FindMethods(t.owner->name, name);
  if (t.candidates.empty()) throw BadInput(t.owner->name + " has no method named " + name);
  if (!hasReceiver)
    throw BadInput(t.display + " is a method of " + t.owner->name +
                   ": give its receiver with --on");
  return t;
}

// The name a declaration begins with, read even when the rest doesn't parse.
std::string_view LeadingName(std::string_view declaration) {
  std::size_t at = 0;
  while (at < declaration.size() && declaration[at] == ' ') ++at;
  std::size_t end = at;
  while (end < declaration.size() &&
         (std::isalnum(static_cast<unsigned char>(declaration[end])) || declaration[end] == '_'))
    ++end;
  return declaration.substr(at, end - at);
}

bool TypeKnown(const host::Host& h, const std::string& type) {
  return type.empty() || host::FindDeclaredType(type) || h.FindClass(type);
}

// A method registered wrongly: its declaration doesn't parse, or names a type no one has.
bool RegisteredWrongly(const host::Host& h, const host::DecodedMethod& m) {
  if (!m.parsed) return true;
  if (!TypeKnown(h, m.result)) return true;
  for (const auto& param : m.params)
    if (!TypeKnown(h, param.second)) return true;
  return false;
}

// The registration faults that name one of `methods`, each method once by its declaration.
std::vector<std::string> FaultsNaming(Session& s,
                                      const std::vector<const host::DecodedMethod*>& methods) {
  std::vector<std::string> faults;
  for (const host::DecodedMethod* m : methods) {
    const std::string quoted = host::Quoted(m->declaration);
    bool named = false;
    for (const std::string& f : s.RegistrationFaults())
      if (f.find(quoted) != std::string::npos) {
        faults.push_back(f);
        named = true;
      }
    if (!named) faults.push_back(quoted + " is registered wrongly");
  }
  return faults;
}

// The registrations named `word` (NAME or CLASS.NAME) that `call` can't call because they were
// registered wrongly.
std::vector<const host::DecodedMethod*> WrongRegistrations(const host::Host& h,
                                                           const std::string& word) {
  const std::size_t dot = word.find('.');
  const std::string cls = dot == std::string::npos ? std::string() : word.substr(0, dot);
  const std::string name = dot == std::string::npos ? word : word.substr(dot + 1);
  std::vector<const host::DecodedMethod*> out;
  auto collect = [&](const std::vector<host::DecodedMethod>& list) {
    for (const host::DecodedMethod& m : list)
      if (host::EqualsIgnoringCase(m.parsed ? std::string_view(m.name) : LeadingName(m.declaration),
                                   name) &&
          RegisteredWrongly(h, m))
        out.push_back(&m);
  };
  if (cls.empty()) collect(h.GlobalMethods());
  for (const host::DecodedClass& c : h.Classes())
    if (cls.empty() || host::EqualsIgnoringCase(c.name, cls)) collect(c.methods);
  return out;
}

std::string Declared(const Target& t, const host::DecodedMethod& m) {
  return (t.owner ? t.owner->name + "." : std::string()) + host::Escaped(m.declaration);
}

// Would every word make a value of its parameter's type? Says why not for the first that
// doesn't. Makes nothing: values with side effects (constructors) are made once, later.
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

// The overload with as many parameters as there are words; among several, the first
// registered whose words all fit.
const host::DecodedMethod& ChooseOverload(host::Host& h, const Target& target,
                                          const std::vector<std::string>& words) {
  std::vector<const host::DecodedMethod*> sameCount;
  for (const host::DecodedMethod* m : target.candidates)
    if (m->params.size() == words.size()) sameCount.push_back(m);
  if (sameCount.empty()) {
    std::set<std::size_t> counts;
    for (const host::DecodedMethod* m : target.candidates) counts.insert(m->params.size());
    std::string message = target.display + " takes ";
    std::size_t i = 0;
    for (std::size_t n : counts)
      message += (i++ == 0 ? "" : i == counts.size() ? " or " : ", ") + std::to_string(n);
    message +=
        (counts.size() == 1 && *counts.begin() == 1 ? " argument, not " : " arguments, not ") +
        std::to_string(words.size()) + ":";
    for (const host::DecodedMethod* m : target.candidates) message += "\n  " + Declared(target, *m);
    throw BadInput(message);
  }
  std::string firstWhy;
  for (const host::DecodedMethod* m : sameCount) {
    std::string why;
    if (WordsFit(h, *m, words, &why)) return *m;
    if (firstWhy.empty()) firstWhy = why;
  }
  throw BadInput(firstWhy);
}

}  // namespace

int Call(Session& s) {
  host::Host& h = s.host;
  const CommandLine& cl = s.commandLine;
  s.NoteRegistrationFaults();

  const std::vector<std::string> words(cl.words.begin() + 3, cl.words.end());
  Target target;
  try {
    target = FindTarget(h, cl.words[2], cl.receiver.has_value());
  } catch (const Failure&) {
    // Not to be found because the plug-in registered it wrongly: the plug-in's fault.
    const std::vector<const host::DecodedMethod*> wrong = WrongRegistrations(h, cl.words[2]);
    if (wrong.empty()) throw;
    ReportFaults(FaultsNaming(s, wrong));
    Err(cl.words[2] + " is registered wrongly: korrin-host cannot call it");
    return kExitFaults;
  }
  // Every overload of that arity registered wrongly: there is nothing right to call.
  std::vector<const host::DecodedMethod*> wrong;
  bool anyRight = false;
  for (const host::DecodedMethod* m : target.candidates)
    if (m->params.size() == words.size()) {
      if (RegisteredWrongly(h, *m))
        wrong.push_back(m);
      else
        anyRight = true;
    }
  if (!wrong.empty() && !anyRight) {
    ReportFaults(FaultsNaming(s, wrong));
    Err(target.display + " is registered wrongly: korrin-host cannot call it");
    return kExitFaults;
  }
  const host::DecodedMethod& method = ChooseOverload(h, target, words);
  if (method.function == 0) {
    // Registered, parsed, chosen: the plug-in gave it nothing to call.
    ReportFaults({host::Concat({"\"", Declared(target, method),
                                "\" has no function: the plug-in registered it without one"})});
    return kExitFaults;
  }

  // The receiver, then the arguments, made as the host would hold them.
  s.Phase("making the receiver and arguments of " + target.display);
  host::Value receiver;
  std::vector<host::Value> args;
  std::string why;
  if (target.owner) {
    std::optional<host::Value> r =
        MakeValue(h, ReceiverType(h, *target.owner), *cl.receiver, cl.options, &why);
    if (!r) throw BadInput("--on: " + why);
    receiver = *r;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::optional<host::Value> v =
        MakeValue(h, method.params[i].second, words[i], cl.options, &why);
    if (!v)
      throw BadInput("argument " + std::to_string(i + 1) + " (" + ParameterText(method.params[i]) +
                     "): " + why);
    args.push_back(*v);
  }
  std::vector<std::string> before;
  for (const host::Value& v : args) before.push_back(DescribeValue(h, v));
  const std::string receiverBefore = DescribeValue(h, receiver);

  std::string shown = target.owner ? "the receiver = " + receiverBefore : std::string();
  for (std::size_t i = 0; i < args.size(); ++i)
    shown += (shown.empty() ? "" : ", ") + method.params[i].first + " = " + before[i];

  s.EndPhase();
  Out(Declared(target, method));
  CallTimeLimit limit(s);
  s.Phase("the call of " + target.display);
  host::Value result;
  ArmFailures(s);
  limit.Begin("the call of " + target.display, shown);
  try {
    result = h.CallDynamic(method, args, receiver);
  } catch (const std::exception& e) {
    limit.End();
    throw BadInput(std::string("cannot call ") + target.display + ": " + e.what());
  }
  limit.End();
  s.EndPhase();
  if (method.result.empty()) {
    Out("= no result");
  } else {
    std::fputs("= ", stdout);
    WriteValue(stdout, h, result);  // streamed: a result may be larger than memory can format
    std::fputc('\n', stdout);
  }
  // Arguments are the host's objects: a method that changes one shows here.
  if (target.owner && DescribeValue(h, receiver) != receiverBefore)
    Out("the receiver is now " + DescribeValue(h, receiver));
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string now = DescribeValue(h, args[i]);
    if (now != before[i]) Out(method.params[i].first + " is now " + now);
  }
  return ReportFaults(h.CheckAccounting()) ? kExitFaults : kExitOk;
}

}  // namespace tool
