#include "options.h"

#include <map>
#include <string_view>

#include "arguments.h"
#include "host/text.h"
#include "output.h"

namespace tool {
namespace {

// The options that take a value (--name VALUE or --name=VALUE) and what each sets.
struct ValueOption {
  std::string_view name;
  void (*set)(CommandLine& cl, const std::string& value);
};

void SetReceiver(CommandLine& cl, const std::string& value) { cl.receiver = value; }

void SetRefs(CommandLine& cl, const std::string& value) {
  const std::optional<std::int32_t> refs = ParseInteger(value, nullptr);
  if (!refs || *refs < 1 || *refs > kMaxRefs)
    throw UsageError("--refs takes a count of references from 1 to " + std::to_string(kMaxRefs) +
                     ", not " + QuotedWord(value));
  cl.options.refs = *refs;
}

void SetEncoding(CommandLine& cl, const std::string& value) {
  std::string why;
  const std::optional<std::int32_t> code = ParseInteger(value, &why);
  if (!code) throw UsageError("--encoding: " + why);
  cl.options.encoding = *code;
}

constexpr ValueOption kValueOptions[] = {
    {"--on", &SetReceiver},
    {"--refs", &SetRefs},
    {"--encoding", &SetEncoding},
};

bool HasControlCharacter(std::string_view word) {
  for (const char c : word)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // A control character would split or garble every message that names its word; no argument
  // needs one (a string spells it as an escape).
  for (std::size_t i = 0; i < args.size(); ++i)
    if (HasControlCharacter(args[i]))
      throw UsageError("word " + std::to_string(i + 1) + " of the command line, " +
                       QuotedWord(args[i]) +
                       ", holds a control character (a string argument writes one as \\r, \\n, "
                       "\\t, \\0 or \\xHH)");

  CommandLine cl;
  std::map<std::string, std::string, std::less<>> given;  // options so far (-h as --help), values
  auto once = [&](std::string_view name, const std::string& value = "") {
    const auto [it, fresh] = given.emplace(name, value);
    if (fresh) return;
    std::string message = std::string(name) + " is given twice";
    if (!value.empty() || !it->second.empty())
      message += ", as " + QuotedWord(it->second) + " and as " + QuotedWord(value);
    throw UsageError(message + ": give it once");
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-' || (word[1] != '-' && word != "-h")) {
      cl.words.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      once("--help");
      cl.help = true;
      continue;
    }
    if (word == "--trace") {
      once("--trace");
      cl.trace = true;
      continue;
    }
    if (word == "--version") {
      once("--version");
      cl.version = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const ValueOption* option = nullptr;
    for (const ValueOption& o : kValueOptions)
      if (o.name == name) option = &o;
    if (!option)
      throw UsageError("unknown option " + host::Escaped(word) +
                       " (put -- before arguments that start with --)");
    std::string value;
    if (equals != std::string::npos)
      value = word.substr(equals + 1);
    else if (i + 1 < args.size())
      value = args[++i];
    else
      throw UsageError(name + " needs a value");
    once(name, value);
    option->set(cl, value);
  }
  if (cl.version && args.size() > 1) {
    const std::string& other = args[0] == "--version" ? args[1] : args[0];
    throw UsageError("--version stands alone: it takes nothing else, not " + QuotedWord(other));
  }
  return cl;
}

}  // namespace tool
