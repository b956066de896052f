// docs/methods.md, the method reference, against the plug-in it describes.
//
// The reference marks its entries with level-3 headings of three forms, and uses level-3
// headings for nothing else:
//   ### `DECLARATION`                  a global method
//   ### CLASS method `DECLARATION`     a method of a class or class extension
//   ### CLASS property `NAME as TYPE`  a property of a class
// Every item the plug-in registers must have exactly one entry, and every entry must name an
// item the plug-in registers, character for character. Each entry's examples are ```console
// blocks of "$ COMMAND" lines, each followed by what korrin-host printed; every one of them
// must show the entry's item. Under Windows the commands are run again and their output is
// compared: exactly, or in a ```console varies block, but for the "= " result lines.
#include <gtest/gtest.h>

#include <compare>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/testing.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/run_program.h"

namespace {

// ---- The reference, read by its conventions ----------------------------------------------------

// Something the plug-in registers, as the reference names it.
struct Item {
  std::string owner;  // the class; empty for a global method
  std::string kind;   // "global", "method" or "property"
  std::string text;   // the declaration, or "NAME as TYPE" for a property
  friend auto operator<=>(const Item&, const Item&) = default;
};

std::string Describe(const Item& item) {
  if (item.kind == "global") return "global method `" + item.text + "`";
  return item.owner + " " + item.kind + " `" + item.text + "`";
}

struct Example {
  int line = 0;         // of its "$ " line
  std::string command;  // after "$ "
  std::vector<std::string> output;
  bool varies = false;  // from a ```console varies block
};

struct Entry {
  int line = 0;
  Item item;
  std::vector<Example> examples;
};

struct Reference {
  std::vector<Entry> entries;
  std::vector<std::string> problems;  // "line N: ..." for every line that breaks a convention
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string At(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

// A backticked text that ends the heading and holds no backtick itself.
std::optional<std::string> Backticked(std::string_view text) {
  if (text.size() < 3 || text.front() != '`' || text.back() != '`') return std::nullopt;
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (inner.find('`') != std::string_view::npos) return std::nullopt;
  return std::string(inner);
}

// The item of an entry heading (the text after "### "), or nothing when it has none of the
// three forms.
std::optional<Item> HeadingItem(std::string_view heading) {
  if (std::optional<std::string> text = Backticked(heading)) return Item{"", "global", *text};
  for (const std::string_view kind : {"method", "property"}) {
    std::string marker = " ";
    marker += kind;
    marker += " `";
    const std::size_t at = heading.find(marker);
    if (at == std::string_view::npos || at == 0) continue;
    const std::string_view owner = heading.substr(0, at);
    if (owner.find_first_of(" `") != std::string_view::npos) continue;
    if (std::optional<std::string> text = Backticked(heading.substr(at + marker.size() - 1))) {
      return Item{std::string(owner), std::string(kind), *text};
    }
  }
  return std::nullopt;
}

Reference ParseReference(const std::string& text) {
  Reference ref;
  std::istringstream in(text);
  enum class Fence { None, Console, Other } fence = Fence::None;
  bool varies = false;
  int fenceLine = 0, number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (fence != Fence::None) {
      if (StartsWith(line, "```")) {
        if (line != "```") ref.problems.push_back(At(number, "a fence closed with more than ```"));
        fence = Fence::None;
      } else if (fence == Fence::Console) {
        std::vector<Example>& examples = ref.entries.back().examples;
        if (StartsWith(line, "$ ")) {
          examples.push_back(Example{number, line.substr(2), {}, varies});
        } else if (examples.empty() || examples.back().line < fenceLine) {
          ref.problems.push_back(At(number, "output before the block's first \"$ \" command"));
        } else {
          examples.back().output.push_back(line);
        }
      }
      continue;
    }
    if (StartsWith(line, "```")) {
      const std::string info = line.substr(3);
      fenceLine = number;
      fence = Fence::Other;
      if (StartsWith(info, "console")) {
        varies = info == "console varies";
        if (info != "console" && !varies) {
          ref.problems.push_back(At(number,
                                    "a console block other than ```console or "
                                    "```console varies: " +
                                        line));
        } else if (ref.entries.empty()) {
          ref.problems.push_back(At(number, "an example before the first entry"));
        } else {
          fence = Fence::Console;
        }
      }
      continue;
    }
    if (StartsWith(line, "### ")) {
      if (std::optional<Item> item = HeadingItem(std::string_view(line).substr(4))) {
        ref.entries.push_back(Entry{number, *item, {}});
      } else {
        ref.problems.push_back(At(number, "a level-3 heading that is no entry: " + line));
      }
    }
  }
  if (fence != Fence::None) ref.problems.push_back(At(fenceLine, "a block that is never closed"));
  return ref;
}

// ---- The reference against the registrations ----------------------------------------------------

std::vector<Item> RegisteredItems(const host::Host& h) {
  std::vector<Item> items;
  for (const host::DecodedClass& c : h.Classes()) {
    for (const host::DecodedProperty& p : c.properties) {
      items.push_back({c.name, "property", p.name + " as " + p.type});
    }
    for (const host::DecodedMethod& m : c.methods)
      items.push_back({c.name, "method", m.declaration});
  }
  for (const host::DecodedMethod& m : h.GlobalMethods())
    items.push_back({"", "global", m.declaration});
  return items;
}

// One finding for every item that has no entry, an entry too many, or an entry but no
// registration.
std::vector<std::string> CompareItems(const std::vector<Item>& registered,
                                      const std::vector<Entry>& entries) {
  std::map<Item, std::pair<int, std::vector<int>>> seen;  // registrations, entry lines
  for (const Item& item : registered) ++seen[item].first;
  for (const Entry& entry : entries) seen[entry.item].second.push_back(entry.line);
  std::vector<std::string> findings;
  for (const auto& [item, counts] : seen) {
    const auto& [registrations, lines] = counts;
    if (lines.empty()) {
      findings.push_back("no entry for the registered " + Describe(item));
    } else if (registrations == 0) {
      findings.push_back(At(lines.front(), "an entry for " + Describe(item) +
                                               ", which the plug-in does not register"));
    } else if (lines.size() > 1) {
      findings.push_back(At(lines.back(), "a second entry for " + Describe(item)));
    }
  }
  return findings;
}

// Whether korrin-host's output shows the item: a call prints the declaration it called (with
// "CLASS." in front for a method of a class), `new` a line per property.
bool ShowsItem(const Example& example, const Item& item) {
  for (const std::string& line : example.output) {
    if (item.kind == "global" && line == item.text) return true;
    if (item.kind == "method" && line == item.owner + "." + item.text) return true;
    if (item.kind == "property" && StartsWith(line, "  " + item.text + " (")) return true;
  }
  return false;
}

std::vector<std::string> CheckExamples(const std::vector<Entry>& entries) {
  std::vector<std::string> findings;
  for (const Entry& entry : entries) {
    if (entry.examples.empty()) {
      findings.push_back(At(entry.line, "no example for " + Describe(entry.item)));
    }
    for (const Example& example : entry.examples) {
      if (!ShowsItem(example, entry.item)) {
        findings.push_back(At(example.line, "the example does not show " + Describe(entry.item)));
      }
    }
  }
  return findings;
}

// ---- Shell commands
// ------------------------------------------------------------------------------

struct Command {
  std::vector<std::pair<std::string, std::string>> environment;  // NAME=VALUE words in front
  std::vector<std::string> words;
};

bool IsName(std::string_view text) {
  if (text.empty() || (text.front() >= '0' && text.front() <= '9')) return false;
  for (const char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// The words a POSIX shell makes of `line`, with the assignments in front taken apart. Nothing
// for a line that uses more of the shell than plain words and quotes (expansions, redirections,
// pipes, globs, comments), so what is run here is what the shell would run.
std::optional<Command> ParseCommand(std::string_view line) {
  struct Word {
    std::string text;
    std::size_t unquotedPrefix = 0;  // how many leading characters came unquoted
  };
  std::vector<Word> words;
  std::optional<Word> word;
  bool quotedSoFar = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (word) words.push_back(*word);
      word.reset();
      quotedSoFar = false;
      continue;
    }
    if (!word) word = Word{};
    if (c == '\'') {
      const std::size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word->text += line.substr(i + 1, end - i - 1);
      i = end;
      quotedSoFar = true;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] == '$' || line[j] == '`') return std::nullopt;
        if (line[j] == '\\' && j + 1 < line.size() &&
            std::string_view("\\\"$`").find(line[j + 1]) != std::string_view::npos) {
          ++j;
        }
        word->text += line[j];
      }
      if (j == line.size()) return std::nullopt;
      i = j;
      quotedSoFar = true;
    } else if (c == '\\') {
      if (i + 1 == line.size()) return std::nullopt;
      word->text += line[++i];
      quotedSoFar = true;
    } else {
      if (std::string_view("|&;<>()$`*?[").find(c) != std::string_view::npos) return std::nullopt;
      if ((c == '#' || c == '~') && word->text.empty()) return std::nullopt;
      word->text += c;
      if (!quotedSoFar) word->unquotedPrefix = word->text.size();
    }
  }
  if (word) words.push_back(*word);

  Command command;
  std::size_t first = 0;
  for (; first < words.size(); ++first) {
    const Word& w = words[first];
    const std::size_t equals = w.text.find('=');
    if (equals == std::string::npos || equals >= w.unquotedPrefix) break;
    if (!IsName(std::string_view(w.text).substr(0, equals))) break;
    command.environment.emplace_back(w.text.substr(0, equals), w.text.substr(equals + 1));
  }
  for (; first < words.size(); ++first) command.words.push_back(words[first].text);
  return command;
}

std::string ReadFile(const std::string& path, bool* found) {
  std::ifstream in(path, std::ios::binary);
  *found = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Reference ReadReference() {
  bool found = false;
  const std::string text = ReadFile(KORRIN_METHOD_REFERENCE, &found);
  EXPECT_TRUE(found) << "cannot read " << KORRIN_METHOD_REFERENCE;
  return ParseReference(text);
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

// ---- The checks --------------------------------------------------------------------------------

class MethodReference : public host::HostTest {};

TEST_F(MethodReference, EveryRegisteredItemHasOneEntryAndEveryEntryIsRegistered) {
  const Reference ref = ReadReference();
  EXPECT_TRUE(ref.problems.empty()) << KORRIN_METHOD_REFERENCE << ":" << Join(ref.problems);
  const std::vector<Item> registered = RegisteredItems(host);
  ASSERT_FALSE(registered.empty()) << "the plug-in registered nothing";
  const std::vector<std::string> findings = CompareItems(registered, ref.entries);
  EXPECT_TRUE(findings.empty()) << KORRIN_METHOD_REFERENCE << ":" << Join(findings);
}

TEST(MethodReferenceExamples, EveryEntryHasExamplesOfItsOwnItem) {
  const Reference ref = ReadReference();
  ASSERT_FALSE(ref.entries.empty());
  const std::vector<std::string> findings = CheckExamples(ref.entries);
  EXPECT_TRUE(findings.empty()) << KORRIN_METHOD_REFERENCE << ":" << Join(findings);
  for (const Entry& entry : ref.entries) {
    for (const Example& example : entry.examples) {
      const std::optional<Command> command = ParseCommand(example.command);
      ASSERT_TRUE(command.has_value()) << "line " << example.line << ": " << example.command;
      ASSERT_GE(command->words.size(), 3u) << "line " << example.line;
      EXPECT_EQ(command->words[0], "wine") << "line " << example.line;
      EXPECT_EQ(command->words[1], "korrin-host.exe") << "line " << example.line;
      // CTest finds the zones to run the examples in by "$ TZ=ZONE " at the start of the line.
      for (const auto& [name, value] : command->environment) {
        EXPECT_EQ(name, "TZ") << "line " << example.line << ": no run sets " << name;
        EXPECT_TRUE(StartsWith(example.command, "TZ=" + value + " "))
            << "line " << example.line << ": the zone is to be written unquoted";
      }
    }
  }
}

// The checker itself, on a small reference with one fault of every kind.
TEST(MethodReferenceChecker, FindsEveryKindOfFault) {
  const std::string text =
      "# A reference\n"
      "### `BitVal(bitNumber as Integer) as Integer`\n"
      "```console\n"
      "$ wine korrin-host.exe call KorrinPlugin.dll BitVal 31\n"
      "BitVal(bitNumber as Integer) as Integer\n"
      "= -2147483648 (0x80000000)\n"
      "```\n"
      "### `BitVal(bitnumber as Integer) as Integer`\n"  // misspelt
      "### Notes\n"                                      // no entry form
      "### folderitem method `Root as folderitem`\n"     // example of something else
      "```console varies\n"
      "$ wine korrin-host.exe call KorrinPlugin.dll ReturnErrPtr\n"
      "ReturnErrPtr() as Integer\n"
      "= 1 (0x00000001)\n"
      "```\n"
      "### `BitVal(bitNumber as Integer) as Integer`\n"  // a second entry
      "```console\n"
      "no command\n"
      "```\n"
      "### TimeZone property `Latitude as Double`\n"
      "```console\n"
      "$ wine korrin-host.exe new KorrinPlugin.dll TimeZone\n"
      "  Latitude as Double (getter) = 0 (bits 0x0000000000000000)\n"
      "```\n";
  const Reference ref = ParseReference(text);
  EXPECT_EQ(ref.problems, (std::vector<std::string>{
                              "line 9: a level-3 heading that is no entry: ### Notes",
                              "line 18: output before the block's first \"$ \" command",
                          }));
  ASSERT_EQ(ref.entries.size(), 5u);
  EXPECT_TRUE(ref.entries[2].examples.at(0).varies);

  const std::vector<Item> registered = {
      {"", "global", "BitVal(bitNumber as Integer) as Integer"},
      {"", "global", "BitIncl(value as Integer, bitNumber as Integer) as Integer"},
      {"folderitem", "method", "Root as folderitem"},
      {"TimeZone", "property", "Latitude as Double"},
  };
  EXPECT_EQ(CompareItems(registered, ref.entries),
            (std::vector<std::string>{
                "no entry for the registered global method "
                "`BitIncl(value as Integer, bitNumber as Integer) as Integer`",
                "line 16: a second entry for global method "
                "`BitVal(bitNumber as Integer) as Integer`",
                "line 8: an entry for global method `BitVal(bitnumber as Integer) as Integer`, "
                "which the plug-in does not register",
            }));
  EXPECT_EQ(CheckExamples(ref.entries),
            (std::vector<std::string>{
                "line 8: no example for global method `BitVal(bitnumber as Integer) as Integer`",
                "line 12: the example does not show folderitem method `Root as folderitem`",
                "line 16: no example for global method `BitVal(bitNumber as Integer) as Integer`",
            }));
}

TEST(MethodReferenceChecker, ReadsCommandsAsTheShellDoes) {
  const std::optional<Command> call =
      ParseCommand(R"(wine korrin-host.exe call --on 'C:\' X.dll Hexstring "a\"b" '' ' ' x\ y)");
  ASSERT_TRUE(call.has_value());
  EXPECT_TRUE(call->environment.empty());
  EXPECT_EQ(call->words,
            (std::vector<std::string>{"wine", "korrin-host.exe", "call", "--on", "C:\\", "X.dll",
                                      "Hexstring", "a\"b", "", " ", "x y"}));

  const std::optional<Command> zone = ParseCommand("TZ=Asia/Kolkata A=1 wine k.exe B=2 'C=3'");
  ASSERT_TRUE(zone.has_value());
  EXPECT_EQ(zone->environment,
            (std::vector<std::pair<std::string, std::string>>{{"TZ", "Asia/Kolkata"}, {"A", "1"}}));
  EXPECT_EQ(zone->words, (std::vector<std::string>{"wine", "k.exe", "B=2", "C=3"}));

  for (const char* beyond : {"wine k.exe $HOME", "wine k.exe > out", "wine k.exe *", "wine 'k.exe",
                             "wine k.exe \"$x\"", "wine k.exe # note", "wine k.exe | less"}) {
    EXPECT_FALSE(ParseCommand(beyond).has_value()) << beyond;
  }
}

#if defined(_WIN32)

// ---- The examples, run again under Windows ------------------------------------------------------

// Runs the program the command names from this program's folder, where the examples run. The
// command's environment is not its to set (see below): the program runs in this one's.
host::ProgramRun RunTool(const Command& command) {
  const std::string folder = host::ProgramFolder();
  const std::vector<std::string> args(command.words.begin() + 2, command.words.end());
  return host::RunProgram(folder + "\\" + command.words[1], args, folder);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A varying example must have the form it shows: the same lines, but any result line.
bool SameForm(const std::vector<std::string>& shown, const std::vector<std::string>& printed) {
  if (shown.size() != printed.size()) return false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool result = StartsWith(shown[i], "= ") && StartsWith(printed[i], "= ");
    if (!result && shown[i] != printed[i]) return false;
  }
  return true;
}

std::optional<std::string> Variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool HasEnvironment(const Command& command) {
  for (const auto& [name, value] : command.environment) {
    if (Variable(name) != value) return false;
  }
  return true;
}

// Wine takes the time zone from TZ when a program starts, and from the Unix environment the
// program was started with: a Windows program can't hand a TZ of its own to the programs it
// starts. So the examples that name a zone run in runs of this program that CTest starts in
// that zone, with KORRIN_REFERENCE_EXAMPLES=with-environment; the other examples run when it
// is not set.
TEST(MethodReferenceExamples, PrintWhatKorrinHostPrints) {
  const Reference ref = ReadReference();
  const bool withEnvironment = Variable("KORRIN_REFERENCE_EXAMPLES") == "with-environment";
  int runs = 0;
  for (const Entry& entry : ref.entries) {
    for (const Example& example : entry.examples) {
      const std::optional<Command> command = ParseCommand(example.command);
      ASSERT_TRUE(command.has_value() && command->words.size() >= 2) << example.command;
      if (command->environment.empty() == withEnvironment || !HasEnvironment(*command)) continue;
      const host::ProgramRun run = RunTool(*command);
      ASSERT_TRUE(run.started) << run.failure;
      ++runs;
      const std::string printed = run.out + run.err;
      const std::vector<std::string> lines = Lines(printed);
      if (example.varies) {
        EXPECT_TRUE(SameForm(example.output, lines))
            << "line " << example.line << ": $ " << example.command << "\nprints:\n"
            << printed;
      } else {
        EXPECT_EQ(example.output, lines)
            << "line " << example.line << ": $ " << example.command << "\nprints:\n"
            << printed;
      }
    }
  }
  EXPECT_GT(runs, 0);
}

#endif  // _WIN32

}  // namespace
