/*
 * Turns the words after the program's name into a CommandLine. ParseCommandLine first refuses
 * control characters in every word, then walks the words once from left to right. Flags are
 * handled in the loop itself, while an option with a value is looked up in kValueOptions, whose
 * setter checks the value and stores it. What is no option is kept, in order, as a positional
 * word. Bad input throws UsageError at the first problem found, so the caller never gets a
 * half-read command line.
 */
#include "options.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "arguments.h"
#include "host/standin_host.h"
#include "host/text.h"
#include "output.h"

namespace tool {
namespace {

// The options that take a value (--name VALUE or --name=VALUE) and what each sets.
struct ValueOption {
  // Holds the leading dashes too, as it is compared with the whole text before "=".
  std::string_view name;
  void (*set)(CommandLine& cl, const std::string& value);
};

void SetReceiver(CommandLine& cl, const std::string& value) { cl.receiver = value; }

void SetRefs(CommandLine& cl, const std::string& value) {
  // The parser's own reason is not asked for, because the message below states the range, which
  // covers malformed words and numbers out of range alike.
  const std::optional<std::int32_t> refs = ParseInteger(value, nullptr);
  if (!refs || *refs < 1 || *refs > kMaxRefs)
    throw UsageError("--refs takes a count of references from 1 to " + std::to_string(kMaxRefs) +
                     ", not " + QuotedWord(value));
  cl.options.refs = *refs;
}

void SetEncoding(CommandLine& cl, const std::string& value) {
  std::string why;
  // No range is checked beyond what ParseInteger accepts; its reason goes into the message.
  const std::optional<std::int32_t> code = ParseInteger(value, &why);
  if (!code) throw UsageError("--encoding: " + why);
  cl.options.encoding = *code;
}

// Reads a count from 1 to `most`. Zero is refused because RunOptions uses 0 for a limit that was
// not given.
std::uint64_t Count(const std::string& option, const std::string& value, std::uint64_t most) {
  std::uint64_t n = 0;
  // The cap of 19 digits keeps stoull from overflowing: the largest such number,
  // 9999999999999999999, is below the 64-bit limit of 18446744073709551615.
  bool digits = !value.empty() && value.size() <= 19;
  for (const char c : value) digits = digits && c >= '0' && c <= '9';
  if (digits) n = std::stoull(value);
  if (!digits || n == 0 || n > most)
    throw UsageError(option + " takes a whole number from 1 to " + std::to_string(most) + ", not " +
                     QuotedWord(value));
  return n;
}

// Does not use Count, since 0 is a valid seed: the optional field tells a seed of 0 from none
// given.
void SetSeed(CommandLine& cl, const std::string& value) {
  bool digits = !value.empty() && value.size() <= 19;
  for (const char c : value) digits = digits && c >= '0' && c <= '9';
  if (!digits) throw UsageError("--seed takes a whole number, not " + QuotedWord(value));
  cl.run.seed = std::stoull(value);
}
void SetCalls(CommandLine& cl, const std::string& value) {
  cl.run.calls = Count("--calls", value, 100000000);
}
void SetSeconds(CommandLine& cl, const std::string& value) {
  cl.run.seconds = Count("--seconds", value, 86400);
}
void SetTimeout(CommandLine& cl, const std::string& value) {
  // The cast loses nothing, as Count has already held the value to 3600000, well within 32 bits.
  cl.run.timeoutMs = static_cast<std::uint32_t>(Count("--timeout-ms", value, 3600000));
}
void AddSkip(CommandLine& cl, const std::string& value) {
  if (value.empty()) throw UsageError("--skip takes a method, CLASS.NAME or a check ID");
  cl.run.skip.push_back(value);
}
void SetReport(CommandLine& cl, const std::string& value) {
  if (value.empty()) throw UsageError("--report takes a file name");
  cl.run.report = value;
}
void SetJunit(CommandLine& cl, const std::string& value) {
  if (value.empty()) throw UsageError("--junit takes a file name");
  cl.run.junit = value;
}

// Uses the same CanFail test as AddFail, so the names offered in the message are the ones
// accepted.
std::string FailableNames() {
  std::string names;
  for (const std::string& s : host::Host::ServiceNames())
    if (host::Host::CanFail(s)) names += (names.empty() ? "" : ", ") + s;
  return names;
}

// Splits SERVICE:N at the first colon: NAME:3 fails the third call, and NAME alone the first. The
// count is read before the service is checked, so when both are bad the count is reported.
void AddFail(CommandLine& cl, const std::string& value) {
  const std::size_t colon = value.find(':');
  const std::string service = value.substr(0, colon);
  int nth = 1;
  if (colon != std::string::npos)
    nth = static_cast<int>(Count("--fail " + service, value.substr(colon + 1), 1000000));
  if (!host::Host::CanFail(service))
    throw UsageError("--fail takes SERVICE or SERVICE:N, SERVICE one of " + FailableNames() +
                     ", not " + QuotedWord(value));
  // The parser lets --fail repeat for different services, so a service named twice has to be
  // caught here.
  for (const auto& given : cl.run.fail)
    if (given.first == service)
      throw UsageError("--fail " + service + " is given twice: give each service once");
  cl.run.fail.emplace_back(service, nth);
}

void AddWithdraw(CommandLine& cl, const std::string& value) {
  const std::vector<std::string>& names = host::Host::ServiceNames();
  // Every service the host offers may be withdrawn, not only those that can fail.
  if (std::find(names.begin(), names.end(), value) == names.end())
    throw UsageError("--withdraw takes the name of a service this host offers, not " +
                     QuotedWord(value));
  cl.run.withdraw.push_back(value);
}

// A new option with a value needs its setter and a row here, and a place in Repeatable if it may
// be given more than once.
constexpr ValueOption kValueOptions[] = {
    {"--on", &SetReceiver},        {"--refs", &SetRefs},   {"--encoding", &SetEncoding},
    {"--seed", &SetSeed},          {"--calls", &SetCalls}, {"--seconds", &SetSeconds},
    {"--timeout-ms", &SetTimeout}, {"--skip", &AddSkip},   {"--report", &SetReport},
    {"--junit", &SetJunit},        {"--fail", &AddFail},   {"--withdraw", &AddWithdraw},
};

// Options that may be given more than once, each time adding a value.
bool Repeatable(std::string_view name) {
  return name == "--skip" || name == "--fail" || name == "--withdraw";
}

// The cast matters where char is signed: bytes of UTF-8 letters, 0x80 and up, would be negative
// there and pass for control characters.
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
    // emplace keeps the first value when the name is already present, so the message can quote
    // both: --refs 2 --refs 3 names 2 and then 3.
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
    // A lone "-" and single-dash words other than -h are positional, so a negative number such as
    // -5 can be an argument without "--" before it.
    if (optionsEnded || word.size() < 2 || word[0] != '-' || (word[1] != '-' && word != "-h")) {
      cl.words.push_back(word);
      continue;
    }
    // The first "--" is dropped; a second one is kept as a word.
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      once("--help");
      cl.help = true;
      continue;
    }
    // Flags are matched whole, so --trace=1 falls through to the table and is refused as unknown.
    if (word == "--trace") {
      once("--trace");
      cl.trace = true;
      continue;
    }
    if (word == "--run" || word == "--strict") {
      once(word);
      (word == "--run" ? cl.run.run : cl.run.strict) = true;
      continue;
    }
    if (word == "--version") {
      once("--version");
      cl.version = true;
      continue;
    }
    // Only the first "=" splits: --report=a=b names the file a=b. Without one, the name is the
    // whole word.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const ValueOption* option = nullptr;
    for (const ValueOption& o : kValueOptions)
      if (o.name == name) option = &o;
    if (!option)
      throw UsageError("unknown option " + host::Escaped(word) +
                       " (put -- before arguments that start with --)");
    // The next word is taken whatever it looks like: --report --trace stores --trace as the file
    // name. An empty value, as in --seed=, goes to the setter to judge.
    std::string value;
    if (equals != std::string::npos)
      value = word.substr(equals + 1);
    else if (i + 1 < args.size())
      value = args[++i];
    else
      throw UsageError(name + " needs a value");
    // Runs before the setter, so a repeated option is reported as such even if its second value is
    // also bad.
    if (!Repeatable(name)) once(name, value);
    option->set(cl, value);
  }
  // Counts raw words, so positional words and a bare "--" are refused as well; the message names
  // the first word that is not this --version.
  if (cl.version && args.size() > 1) {
    const std::string& other = args[0] == "--version" ? args[1] : args[0];
    throw UsageError("--version stands alone: it takes nothing else, not " + QuotedWord(other));
  }
  return cl;
}

// 0 can stand for "not given" because --timeout-ms refuses it.
std::uint32_t TimeoutMs(const CommandLine& cl) {
  return cl.run.timeoutMs != 0 ? cl.run.timeoutMs : kDefaultTimeoutMs;
}

}  // namespace tool
