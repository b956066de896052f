#include "options.h"

#include <string_view>

#include "output.h"

namespace tool {
namespace {

constexpr int kMaxRefs = 1000000;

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
                     ", not '" + value + "'");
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

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine cl;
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
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const ValueOption* option = nullptr;
    for (const ValueOption& o : kValueOptions)
      if (o.name == name) option = &o;
    if (!option)
      throw UsageError("unknown option " + word + " (put -- before arguments that start with --)");
    std::string value;
    if (equals != std::string::npos)
      value = word.substr(equals + 1);
    else if (i + 1 < argc)
      value = argv[++i];
    else
      throw UsageError(name + " needs a value");
    option->set(cl, value);
  }
  return cl;
}

}  // namespace tool
