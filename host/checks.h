// Every check the host makes, each with a stable ID: one table, from which korrin-host's fault
// lines, its JSON and JUnit reports and the manual's list of checks are all made.
//
// The host records a fault as a sentence naming the objects involved; the table tells which
// check a sentence belongs to by the words it is made of (the `shapes` of a row), so that the
// sentence stays what a person reads and the ID is what a CI reads.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

enum class Severity { Fault, Note };

struct Check {
  std::string_view id;      // "ownership.borrowed-released"
  Severity severity;        // a note is a fault only under --strict
  std::string_view checks;  // what it checks, a sentence of the manual
  // The shapes of the host's sentences for it: each a run of parts separated by '*', found in
  // that order in the sentence (the first row with a matching shape wins).
  std::string_view shapes[4];
};

// Every check, in the order the manual lists them.
std::span<const Check> Checks();
const Check* FindCheck(std::string_view id);

// The check a fault sentence of the host belongs to; the row "host.other" for a sentence no
// row knows (a check added without its row: the tests see none of them).
const Check& CheckOf(std::string_view fault);

// Whether a fault of the check belongs to the plug-in as a whole (its file, its registration,
// its threads), never to the entry that happened to be running when it was found.
bool OfThePluginAsAWhole(std::string_view id);

// "note" or "fault".
std::string_view SeverityName(Severity s);

// IDs of the checks the run itself makes (the sentences are the engine's own).
inline constexpr std::string_view kCallCrash = "call.crash";
inline constexpr std::string_view kCallTimeout = "call.timeout";
inline constexpr std::string_view kCallSlow = "call.slow";
inline constexpr std::string_view kCallRefused = "call.refused";
inline constexpr std::string_view kResultModel = "result.model";
inline constexpr std::string_view kPluginLoad = "plugin.load";

}  // namespace host
