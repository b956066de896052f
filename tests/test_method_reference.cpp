// docs/methods.md, the method reference, against the plug-in it describes (the reference's
// conventions and their parser: tests/support/method_reference.h).
//
// Every item the plug-in registers must have exactly one entry, and every entry must name an
// item the plug-in registers, character for character. Each entry's examples must show the
// entry's item. Under Windows the commands are run again and their output is compared: exactly,
// or in a ```console varies block, but for the "= " result lines.
#include <gtest/gtest.h>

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
#include "tests/support/method_reference.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_words.h"
#include "tests/support/utf8_path.h"

namespace {

using host::Lines;
using host::method_reference::AtLine;
using host::method_reference::Describe;
using host::method_reference::Entry;
using host::method_reference::Example;
using host::method_reference::Item;
using host::method_reference::Reference;
using host::shell::Command;
using host::shell::ParseCommand;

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

// One fault for every item that has no entry, an entry too many, or an entry but no
// registration.
std::vector<std::string> CompareItems(const std::vector<Item>& registered,
                                      const std::vector<Entry>& entries) {
  std::map<Item, std::pair<int, std::vector<int>>> seen;  // registrations, entry lines
  for (const Item& item : registered) ++seen[item].first;
  for (const Entry& entry : entries) seen[entry.item].second.push_back(entry.line);
  std::vector<std::string> faults;
  for (const auto& [item, counts] : seen) {
    const auto& [registrations, lines] = counts;
    if (lines.empty()) {
      faults.push_back("no entry for the registered " + Describe(item));
    } else if (registrations == 0) {
      faults.push_back(AtLine(lines.front(), "an entry for " + Describe(item) +
                                                 ", which the plug-in does not register"));
    } else if (lines.size() > 1) {
      faults.push_back(AtLine(lines.back(), "a second entry for " + Describe(item)));
    }
  }
  return faults;
}

// Whether korrin-host's output shows the item: a call prints the declaration it called (with
// "CLASS." in front for a method of a class), `new` a line per property.
bool ShowsItem(const Example& example, const Item& item) {
  for (const std::string& line : example.output) {
    if (item.kind == "global" && line == item.text) return true;
    if (item.kind == "method" && line == item.owner + "." + item.text) return true;
    if (item.kind == "property" && line.starts_with("  " + item.text + " (")) return true;
  }
  return false;
}

std::vector<std::string> CheckExamples(const std::vector<Entry>& entries) {
  std::vector<std::string> faults;
  for (const Entry& entry : entries) {
    if (entry.examples.empty()) {
      faults.push_back(AtLine(entry.line, "no example for " + Describe(entry.item)));
    }
    for (const Example& example : entry.examples) {
      if (!ShowsItem(example, entry.item)) {
        faults.push_back(AtLine(example.line, "the example does not show " + Describe(entry.item)));
      }
    }
  }
  return faults;
}

std::string ReadFile(const std::string& path, bool* found) {
  std::ifstream in(host::Utf8Path(path), std::ios::binary);
  *found = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Reference ReadReference() {
  bool found = false;
  const std::string text = ReadFile(KORRIN_METHOD_REFERENCE, &found);
  EXPECT_TRUE(found) << "cannot read " << KORRIN_METHOD_REFERENCE;
  return host::method_reference::Parse(text);
}

// ---- The checks --------------------------------------------------------------------------------

class MethodReference : public host::HostTest {};

TEST_F(MethodReference, EveryRegisteredItemHasOneEntryAndEveryEntryIsRegistered) {
  const Reference ref = ReadReference();
  EXPECT_TRUE(ref.faults.empty()) << KORRIN_METHOD_REFERENCE << ":" << host::JoinFaults(ref.faults);
  const std::vector<Item> registered = RegisteredItems(host);
  ASSERT_FALSE(registered.empty()) << "the plug-in registered nothing";
  const std::vector<std::string> faults = CompareItems(registered, ref.entries);
  EXPECT_TRUE(faults.empty()) << KORRIN_METHOD_REFERENCE << ":" << host::JoinFaults(faults);
}

TEST(MethodReferenceExamples, EveryEntryHasExamplesOfItsOwnItem) {
  const Reference ref = ReadReference();
  ASSERT_FALSE(ref.entries.empty());
  const std::vector<std::string> faults = CheckExamples(ref.entries);
  EXPECT_TRUE(faults.empty()) << KORRIN_METHOD_REFERENCE << ":" << host::JoinFaults(faults);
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
        EXPECT_TRUE(example.command.starts_with("TZ=" + value + " "))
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
  const Reference ref = host::method_reference::Parse(text);
  EXPECT_EQ(ref.faults, (std::vector<std::string>{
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

// A varying example must have the form it shows: the same lines, but any result line.
bool SameForm(const std::vector<std::string>& shown, const std::vector<std::string>& printed) {
  if (shown.size() != printed.size()) return false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool result = shown[i].starts_with("= ") && printed[i].starts_with("= ");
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
