// call: a global method, or a method of a class or extension on a receiver, with arguments
// read by its declaration.
#include <set>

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
  host::Host& h = s.h;
  const CommandLine& cl = s.cl;
  s.NoteRegistrationFaults();

  const Target target = FindTarget(h, cl.words[2], cl.receiver.has_value());
  const std::vector<std::string> words(cl.words.begin() + 3, cl.words.end());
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
