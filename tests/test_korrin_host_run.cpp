// korrin-host check --run as plug-in authors run it: every entry of a plug-in called, each
// fault named with its check ID at its entry, crashes and hangs ending one entry, not the run;
// the JSON and JUnit reports as the manual describes them; the engine's draws repeatable by
// seed; the manual's list of check IDs the same as the table's.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/checks.h"
#include "host/engine.h"
#include "host/standin_host.h"
#include "tests/support/json_value.h"
#include "tests/support/run_program.h"
#include "tests/support/utf8_path.h"

namespace {

using host::JsonValue;
using Result = host::ProgramRun;

const std::string kTool = host::BuiltFile(KORRIN_HOST_TOOL);
const std::string kPlugin = host::BuiltFile(KORRIN_PLUGIN);
const std::string kRuntimePlugin = host::BuiltFile(KORRIN_RUNTIME_FAULTS_PLUGIN);
const std::string kCorrect = host::BuiltFile(KORRIN_CORRECT_PLUGIN);
const std::string kMalformed = host::BuiltFile(KORRIN_MALFORMED_PLUGIN);
const std::string kUnreadable = host::BuiltFile(KORRIN_UNREADABLE_PLUGIN);
const std::string kSilent = host::BuiltFile(KORRIN_SILENT_PLUGIN);
const std::string kEntryless = host::BuiltFile(KORRIN_ENTRYLESS_PLUGIN);
const std::string kThreaded = host::BuiltFile(KORRIN_THREADED_PLUGIN);
const std::string kCrashing = host::BuiltFile(KORRIN_CRASHING_PLUGIN);

constexpr int kTimeoutMs = 1000;

std::string Show(const std::vector<std::string>& args, const Result& r) {
  std::string line = "korrin-host";
  for (const std::string& a : args) line += " [" + a + "]";
  return line + "\nexit " + std::to_string(r.code) + "\nstdout:\n" + r.out + "stderr:\n" + r.err;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One run of check --run with both reports, read back.
struct CheckRun {
  std::vector<std::string> args;
  Result result;
  std::optional<JsonValue> json;
  std::string junit;
  std::string jsonText;
  double seconds = 0;

  const JsonValue* Entry(const std::string& name) const {
    for (const JsonValue& e : json->Find("entries")->items)
      if (e.Find("name")->text == name) return &e;
    return nullptr;
  }
  // The faults (and notes) with that ID at that entry ("" for the plug-in as a whole).
  std::vector<const JsonValue*> Faults(const std::string& id, const std::string& entry) const {
    std::vector<const JsonValue*> found;
    for (const JsonValue& f : json->Find("faults")->items) {
      const JsonValue& at = *f.Find("entry");
      const bool whole = at.kind == JsonValue::Null;
      if (f.Find("id")->text == id && (entry.empty() ? whole : !whole && at.text == entry))
        found.push_back(&f);
    }
    return found;
  }
  std::string Shown() const { return Show(args, result) + "report:\n" + jsonText; }
};

// check --run PLUGIN --seed SEED (the reports' files added), then `more`.
CheckRun RunCheckAs(const std::string& plugin, const std::string& seed,
                    const std::vector<std::string>& more) {
  CheckRun run;
  const std::filesystem::path json = host::ScratchFile("report.json");
  const std::filesystem::path junit = host::ScratchFile("report.xml");
  run.args = {"check",    "--run",          plugin,    "--seed",         seed,
              "--report", host::Utf8(json), "--junit", host::Utf8(junit)};
  run.args.insert(run.args.end(), more.begin(), more.end());
  const auto start = std::chrono::steady_clock::now();
  run.result = host::RunProgram(kTool, run.args);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!run.result.started) ADD_FAILURE() << run.result.failure;
  run.jsonText = ReadFile(json);
  run.junit = ReadFile(junit);
  std::string why;
  run.json = host::ParseJson(run.jsonText, &why);
  if (!run.json) ADD_FAILURE() << "the report is no JSON: " << why << "\n" << run.Shown();
  std::filesystem::remove(json);
  std::filesystem::remove(junit);
  return run;
}

// The short runs of the test plug-ins: seed 7, 3 calls an entry, a limit of kTimeoutMs.
CheckRun RunCheck(const std::string& plugin, std::vector<std::string> more = {}) {
  std::vector<std::string> options = {"--calls", "3", "--timeout-ms", std::to_string(kTimeoutMs)};
  options.insert(options.end(), more.begin(), more.end());
  return RunCheckAs(plugin, "7", options);
}

// The JSON report as the manual describes it: the plug-in, the seed, every fault with its ID
// (a row of the table), its entry (null or an entry's name), severity and message; every entry
// with its name, calls and verdict. The JUnit report: one test case for the registration and
// one per entry, a failure for a fault, an error for a crash or a hang, skipped for an entry
// not called, and counts that agree.
void ExpectReportsAsDescribed(const CheckRun& run, const std::string& plugin,
                              const std::string& seed = "7") {
  ASSERT_TRUE(run.json) << run.Shown();
  const JsonValue& j = *run.json;
  ASSERT_EQ(j.kind, JsonValue::Object);
  ASSERT_TRUE(j.Find("plugin") && j.Find("seed") && j.Find("faults") && j.Find("entries"))
      << run.Shown();
  EXPECT_EQ(j.Find("plugin")->text, plugin);
  EXPECT_EQ(j.Find("seed")->kind, JsonValue::Number);
  EXPECT_EQ(j.Find("seed")->number, std::stod(seed));
  EXPECT_EQ(j.Find("exit_code")->number, run.result.code);
  std::set<std::string> names;
  for (const JsonValue& e : j.Find("entries")->items) {
    ASSERT_EQ(e.Find("name")->kind, JsonValue::String);
    EXPECT_EQ(e.Find("calls")->kind, JsonValue::Number);
    const std::string& verdict = e.Find("verdict")->text;
    EXPECT_TRUE(verdict == "pass" || verdict == "fault" || verdict == "crash" ||
                verdict == "hang" || verdict == "skipped")
        << verdict;
    EXPECT_TRUE(names.insert(e.Find("name")->text).second) << "twice: " << e.Find("name")->text;
  }
  for (const JsonValue& f : j.Find("faults")->items) {
    EXPECT_NE(host::FindCheck(f.Find("id")->text), nullptr) << f.Find("id")->text;
    const JsonValue& entry = *f.Find("entry");
    EXPECT_TRUE(entry.kind == JsonValue::Null || names.count(entry.text)) << entry.text;
    const std::string& severity = f.Find("severity")->text;
    EXPECT_TRUE(severity == "fault" || severity == "note") << severity;
    EXPECT_FALSE(f.Find("message")->text.empty());
  }

  const std::string& x = run.junit;
  ASSERT_EQ(x.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites ", 0), 0u) << x;
  std::map<std::string, std::string> cases;  // name -> its element's body
  const std::string open = "<testcase classname=\"" + plugin + "\" name=\"";
  for (std::size_t at = x.find(open); at != std::string::npos; at = x.find(open, at)) {
    at += open.size();
    const std::size_t quote = x.find('"', at);
    const std::size_t close = x.find("</testcase>", at);
    ASSERT_NE(close, std::string::npos) << x;
    cases[x.substr(at, quote - at)] = x.substr(quote, close - quote);
  }
  EXPECT_EQ(cases.size(), names.size() + 1) << x;
  EXPECT_TRUE(cases.count("registration")) << x;
  std::size_t failures = 0, errors = 0, skipped = 0;
  for (const JsonValue& e : j.Find("entries")->items) {
    const std::string& verdict = e.Find("verdict")->text;
    const std::string& body = cases[e.Find("name")->text];
    const bool failure = body.find("<failure ") != std::string::npos;
    const bool error = body.find("<error ") != std::string::npos;
    const bool skip = body.find("<skipped ") != std::string::npos;
    EXPECT_EQ(failure, verdict == "fault") << e.Find("name")->text << "\n" << x;
    EXPECT_EQ(error, verdict == "crash" || verdict == "hang") << e.Find("name")->text;
    EXPECT_EQ(skip, verdict == "skipped") << e.Find("name")->text;
    failures += failure, errors += error, skipped += skip;
  }
  failures += cases["registration"].find("<failure ") != std::string::npos;
  const std::string counts = "tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                             "\" skipped=\"" + std::to_string(skipped) + "\"";
  EXPECT_NE(x.find("<testsuite name=\"korrin-host check --run " + plugin + "\" " + counts),
            std::string::npos)
      << counts << "\n"
      << x;
  EXPECT_NE(x.find("<property name=\"seed\" value=\"" + seed + "\"/>"), std::string::npos);
}

// --- faults at run time: one method each ---------------------------------------------------------

struct RuntimeFault {
  const char* entry;
  const char* id;
  const char* verdict;  // of the entry
  const char* does;     // what the method does
};

constexpr RuntimeFault kRuntimeFaults[] = {
    {"ReleaseBorrowed", "ownership.borrowed-released", "fault", "releases the string it was lent"},
    {"ReturnArgument", "ownership.result-not-new", "fault", "returns its argument"},
    {"TwoReferences", "object.count-word", "fault", "returns a string with two references"},
    {"LeakTemporary", "ownership.leaked", "fault", "leaks a temporary string"},
    {"ReleaseTwice", "ownership.released-twice", "fault", "releases its string twice"},
    {"Overrun", "call.crash", "crash", "writes one byte past the end of a new 8-byte block"},
    {"NullDeref", "call.crash", "crash", "dereferences null"},
    {"Spin", "call.timeout", "hang", "never returns"},
    {"BooleanTwo", "result.boolean-byte", "fault", "returns the boolean byte 2"},
    {"WrongKind", "ownership.result-kind", "fault", "returns a memory block for a string"},
    {"SizeOfNil", "service.nil-argument", "fault", "asks the size of a nil block"},
    {"UnlockForeign", "service.foreign-object", "fault", "releases what is no host object"},
    {"NegativeLength", "service.bad-argument", "fault", "builds a string of length -1"},
    {"WriteCountWord", "object.count-word", "fault", "writes its argument's reference count"},
    {"Slow", "call.slow", "pass", "takes over half of its time limit (a note)"},
    {"Spinner.Value", "call.timeout", "hang", "is a property whose getter never returns"},
};

const CheckRun& RuntimeRun() {
  static const CheckRun run = RunCheck(kRuntimePlugin);
  return run;
}

TEST(CheckRunFaults, EachNamedWithItsCheckAtItsEntry) {
  const CheckRun& run = RuntimeRun();
  // A crash outweighs a hang and a fault in the exit code.
  EXPECT_EQ(run.result.code, 4) << run.Shown();
  for (const RuntimeFault& f : kRuntimeFaults) {
    SCOPED_TRACE(std::string(f.entry) + ", which " + f.does);
    const JsonValue* entry = run.Entry(f.entry);
    ASSERT_NE(entry, nullptr) << run.Shown();
    EXPECT_EQ(entry->Find("verdict")->text, f.verdict) << run.Shown();
    const std::vector<const JsonValue*> found = run.Faults(f.id, f.entry);
    ASSERT_EQ(found.size(), 1u) << run.Shown();
    // ... and the text line says the same.
    const std::string severity = found[0]->Find("severity")->text;
    EXPECT_NE(run.result.out.find(severity + ": [" + f.id + "] " + f.entry + ": "),
              std::string::npos)
        << run.Shown();
  }
  // Nothing else is blamed: every fault belongs to the table's entry with the table's ID.
  for (const JsonValue& f : run.json->Find("faults")->items) {
    bool expected = false;
    for (const RuntimeFault& r : kRuntimeFaults)
      expected = expected || (f.Find("entry")->text == r.entry && f.Find("id")->text == r.id);
    // A string released while lent is also freed while the host still holds it.
    expected = expected || (f.Find("entry")->text == "ReleaseBorrowed" &&
                            f.Find("id")->text == "ownership.freed-early");
    EXPECT_TRUE(expected) << f.Find("id")->text << " at " << f.Find("entry")->text << "\n"
                          << run.Shown();
  }
}

TEST(CheckRunFaults, AHangIsReportedWithWhatTheCallWasDoing) {
  const CheckRun& run = RuntimeRun();
  const std::vector<const JsonValue*> hang = run.Faults("call.timeout", "Spin");
  ASSERT_EQ(hang.size(), 1u) << run.Shown();
  const std::string& message = hang[0]->Find("message")->text;
  EXPECT_TRUE(std::regex_search(
      message, std::regex("^Spin as integer did not return within 1000 ms \\(stopped after "
                          "[0-9]+ ms\\), the call of Spin, call 1 of the entry; ")))
      << message;
  EXPECT_NE(message.find("no service calls so far"), std::string::npos) << message;
  // A crash ends its entry at the call that crashed (the first), and names it where the
  // crash handlers report (not under the native test build's sanitizers, which report alone).
  EXPECT_EQ(run.Entry("Overrun")->Find("calls")->number, 1) << run.Shown();
#if defined(_WIN32)
  const std::string crash = run.Faults("call.crash", "NullDeref")[0]->Find("message")->text;
  EXPECT_EQ(crash.rfind("the plug-in crashed during call 1 of NullDeref (exception 0xC0000005", 0),
            0u)
      << crash;
#endif
  // The entries after the ones that crashed and hung were called all the same.
  EXPECT_EQ(run.Entry("Slow")->Find("calls")->number, 3);
  EXPECT_EQ(run.Entry("BooleanTwo")->Find("calls")->number, 3);
}

TEST(CheckRunFaults, TheReportsAreAsDescribed) {
  ExpectReportsAsDescribed(RuntimeRun(), kRuntimePlugin);
}

// How long the call had run when it was stopped, from "(stopped after N ms)".
double StoppedAfterSeconds(const std::string& message) {
  std::smatch m;
  if (!std::regex_search(message, m, std::regex("\\(stopped after ([0-9]+) ms\\)"))) return 1e9;
  return std::stod(m[1]) / 1000.0;
}

// A never-returning method is reported within its time limit and a second, by call and by
// check --run: judged by the time the call had run when it was stopped, which the report says.
TEST(CheckRunFaults, AHangIsReportedWithinItsLimitAndASecond) {
  const std::vector<std::string> args = {"call", kRuntimePlugin, "Spin", "--timeout-ms",
                                         std::to_string(kTimeoutMs)};
  const auto start = std::chrono::steady_clock::now();
  const Result r = host::RunProgram(kTool, args);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.code, 6) << Show(args, r);
  EXPECT_TRUE(std::regex_search(
      r.err, std::regex("korrin-host: fault: \\[call\\.timeout\\] the call of Spin did not return "
                        "within 1000 ms \\(stopped after [0-9]+ ms\\); no service calls so far\n")))
      << Show(args, r);
  EXPECT_LT(StoppedAfterSeconds(r.err), kTimeoutMs / 1000.0 + 1.0) << Show(args, r);
  // The whole run, the program's start and loading included, with room for a loaded machine.
  EXPECT_LT(seconds, kTimeoutMs / 1000.0 + 3.0) << Show(args, r);

  // A call that returns after more than half of its limit is noted.
  const std::vector<std::string> slow = {"call", kRuntimePlugin, "Slow", "--timeout-ms",
                                         std::to_string(kTimeoutMs)};
  const Result slowed = host::RunProgram(kTool, slow);
  EXPECT_EQ(slowed.code, 0) << Show(slow, slowed);
  EXPECT_TRUE(std::regex_search(slowed.err,
                                std::regex("korrin-host: note: \\[call\\.slow\\] the call of Slow "
                                           "took [0-9]+ ms of the limit of 1000 ms\n")))
      << Show(slow, slowed);

  // So does new, for a getter that never returns.
  const std::vector<std::string> make = {"new", kRuntimePlugin, "Spinner", "--timeout-ms",
                                         std::to_string(kTimeoutMs)};
  const Result made = host::RunProgram(kTool, make);
  EXPECT_EQ(made.code, 6) << Show(make, made);
  EXPECT_NE(made.err.find("korrin-host: fault: [call.timeout] the getter of Spinner.Value did not "
                          "return within 1000 ms (stopped after "),
            std::string::npos)
      << Show(make, made);

  std::vector<std::string> others;
  for (const RuntimeFault& f : kRuntimeFaults)
    if (std::string(f.entry) != "Spin") others.insert(others.end(), {"--skip", f.entry});
  others.insert(others.end(), {"--skip", "Spinner.Constructor"});
  const CheckRun run = RunCheck(kRuntimePlugin, others);
  EXPECT_EQ(run.result.code, 6) << run.Shown();
  EXPECT_EQ(run.Entry("Spin")->Find("verdict")->text, "hang") << run.Shown();
  ASSERT_EQ(run.Faults("call.timeout", "Spin").size(), 1u) << run.Shown();
  EXPECT_LT(StoppedAfterSeconds(run.Faults("call.timeout", "Spin")[0]->Find("message")->text),
            kTimeoutMs / 1000.0 + 1.0)
      << run.Shown();
}

TEST(CheckRunOptions, SkipTakesEntriesAndCheckIds) {
  const CheckRun run = RunCheck(
      kRuntimePlugin, {"--skip", "Overrun", "--skip", "nullderef", "--skip", "Spin", "--skip",
                       "spinner.value", "--skip", "Slow", "--skip", "ownership.leaked"});
  EXPECT_EQ(run.result.code, 1) << run.Shown();
  for (const char* skipped : {"Overrun", "NullDeref", "Spin", "Spinner.Value"})
    EXPECT_EQ(run.Entry(skipped)->Find("verdict")->text, "skipped") << run.Shown();
  EXPECT_TRUE(run.Faults("ownership.leaked", "LeakTemporary").empty()) << run.Shown();
  EXPECT_EQ(run.Entry("LeakTemporary")->Find("verdict")->text, "pass") << run.Shown();
  EXPECT_EQ(run.Faults("ownership.borrowed-released", "ReleaseBorrowed").size(), 1u);
}

// --seconds bounds the whole run: the entries share the time, each called as often as fits.
TEST(CheckRunOptions, SecondsBoundTheWholeRun) {
  const CheckRun run = RunCheckAs(kCorrect, "7", {"--calls", "100000000", "--seconds", "2"});
  EXPECT_EQ(run.result.code, 0) << run.Shown();
  EXPECT_LT(run.seconds, 2 + 3.0) << run.Shown();
  double calls = 0;
  for (const JsonValue& e : run.json->Find("entries")->items) {
    EXPECT_GE(e.Find("calls")->number, 1) << e.Find("name")->text << "\n" << run.Shown();
    calls += e.Find("calls")->number;
  }
  EXPECT_GT(calls, 3.0 * static_cast<double>(run.json->Find("entries")->items.size()))
      << run.Shown();
}

TEST(CheckRunOptions, StrictMakesNotesFaults) {
  std::vector<std::string> onlySlow = {"--strict"};
  for (const RuntimeFault& f : kRuntimeFaults)
    if (std::string(f.entry) != "Slow") onlySlow.insert(onlySlow.end(), {"--skip", f.entry});
  onlySlow.insert(onlySlow.end(), {"--skip", "Spinner.Constructor"});
  const CheckRun run = RunCheck(kRuntimePlugin, onlySlow);
  EXPECT_EQ(run.result.code, 1) << run.Shown();
  EXPECT_EQ(run.Entry("Slow")->Find("verdict")->text, "fault") << run.Shown();
  ASSERT_EQ(run.Faults("call.slow", "Slow").size(), 1u) << run.Shown();
  EXPECT_EQ(run.Faults("call.slow", "Slow")[0]->Find("severity")->text, "fault");
}

// --- faults of the registration: the plug-in as a whole
// -------------------------------------------

struct RegistrationFault {
  const std::string* plugin;
  const char* id;
};

const RegistrationFault kRegistrationFaults[] = {
    {&kMalformed, "registration.version-wrong"},
    {&kMalformed, "resolver.null-name"},
    {&kMalformed, "resolver.unknown-service"},
    {&kMalformed, "registration.class-twice"},
    {&kMalformed, "registration.name-missing"},
    {&kMalformed, "registration.record-version"},
    {&kMalformed, "registration.property-outside-data"},
    {&kMalformed, "registration.unknown-type"},
    {&kMalformed, "registration.getter"},
    {&kMalformed, "registration.property-twice"},
    {&kMalformed, "registration.count"},
    {&kMalformed, "registration.extension-data"},
    {&kMalformed, "registration.no-function"},
    {&kMalformed, "registration.declaration-parse"},
    {&kMalformed, "registration.overload-twice"},
    {&kUnreadable, "registration.unreadable"},
    {&kUnreadable, "registration.read-only-record"},
    {&kUnreadable, "registration.version-repeated"},
    {&kSilent, "registration.version-missing"},
    {&kSilent, "registration.empty"},
    {&kThreaded, "thread.foreign-thread"},
    {&kThreaded, "registration.late"},
};

TEST(CheckRunRegistration, EachFaultWithItsCheckForThePluginAsAWhole) {
  std::map<const std::string*, CheckRun> runs;
  for (const std::string* plugin : {&kMalformed, &kUnreadable, &kSilent, &kThreaded})
    runs.emplace(plugin, RunCheck(*plugin));
  for (const RegistrationFault& f : kRegistrationFaults) {
    const CheckRun& run = runs.at(f.plugin);
    EXPECT_FALSE(run.Faults(f.id, "").empty()) << f.id << "\n" << run.Shown();
  }
  // Every fault of the registration has a check of its own: none is left to host.other.
  for (const auto& [plugin, run] : runs) {
    EXPECT_TRUE(run.Faults("host.other", "").empty()) << run.Shown();
    ExpectReportsAsDescribed(run, *plugin);
  }
  // The malformed plug-in's methods that mishandle objects are called and named too.
  const CheckRun& malformed = runs.at(&kMalformed);
  EXPECT_EQ(malformed.Faults("ownership.result-not-new", "Steal").size(), 1u) << malformed.Shown();
  EXPECT_EQ(malformed.Entry("Crash")->Find("verdict")->text, "crash") << malformed.Shown();
  EXPECT_EQ(malformed.Entry("Missing")->Find("verdict")->text, "skipped");
  // A thread's service calls and a registration after REALPluginMain returned are the plug-in's
  // as a whole, never the entry's that ran meanwhile.
  const CheckRun& threaded = runs.at(&kThreaded);
  for (const char* entry : {"Idle", "Enroll"})
    EXPECT_EQ(threaded.Entry(entry)->Find("verdict")->text, "pass") << threaded.Shown();
}

// Crashes of every cause the host names end their entries one by one; the crash report names
// the cause where korrin-host's crash handlers report (not under the native test build's
// sanitizers).
TEST(CheckRunFaults, CrashesEndTheirEntriesOneByOne) {
  const CheckRun run = RunCheck(kCrashing);
  EXPECT_EQ(run.result.code, 4) << run.Shown();
  for (const char* entry : {"Overrun", "Scribble", "ScribbleCopy", "CallMissing", "ReadNull"}) {
    EXPECT_EQ(run.Entry(entry)->Find("verdict")->text, "crash") << entry << "\n" << run.Shown();
    EXPECT_EQ(run.Faults("call.crash", entry).size(), 1u) << entry;
  }
  EXPECT_EQ(run.Entry("Bogus")->Find("verdict")->text, "fault") << run.Shown();
#if defined(_WIN32)
  EXPECT_NE(run.Faults("call.crash", "Overrun")[0]->Find("message")->text.find(
                "; the plug-in wrote 1 byte past the end of the 8-byte memory block made by "
                "newMemoryBlock during Overrun"),
            std::string::npos)
      << run.Shown();
#endif
  ExpectReportsAsDescribed(run, kCrashing);
}

// The reports are written for a file that is no plug-in, or isn't there, too.
TEST(CheckRunRegistration, AFileThatIsNoPluginIsReportedAndExits3) {
  const CheckRun run = RunCheck(kEntryless);
  EXPECT_EQ(run.result.code, 3) << run.Shown();
  EXPECT_NE(run.result.err.find("REALPluginMain"), std::string::npos) << run.Shown();
  EXPECT_EQ(run.Faults("plugin.load", "").size(), 1u) << run.Shown();
  const std::string missing = kEntryless + ".missing";
  const CheckRun none = RunCheck(missing);
  EXPECT_EQ(none.result.code, 3) << none.Shown();
  EXPECT_NE(none.result.err.find("korrin-host: cannot load " + missing + ": there is no such file"),
            std::string::npos)
      << none.Shown();
  EXPECT_EQ(none.Faults("plugin.load", "").size(), 1u) << none.Shown();
  EXPECT_TRUE(none.json->Find("entries")->items.empty());
}

// --- a correct plug-in ---------------------------------------------------------------------------

TEST(CheckRunCorrect, ReportsNoFault) {
  const CheckRun run = RunCheck(kCorrect);
  EXPECT_EQ(run.result.code, 0) << run.Shown();
  EXPECT_TRUE(run.json->Find("faults")->items.empty()) << run.Shown();
  for (const char* name : {"Add", "Half", "Not", "Echo", "Length", "Reverse", "IsNil", "Nothing",
                           "NoCounter", "Counter.Bump", "Counter.Constructor", "Counter.Count",
                           "Counter.Scale", "folderitem.PathLength"}) {
    const JsonValue* e = run.Entry(name);
    ASSERT_NE(e, nullptr) << name << "\n" << run.Shown();
    EXPECT_EQ(e->Find("verdict")->text, "pass") << name;
    EXPECT_EQ(e->Find("calls")->number, 3) << name;
  }
  EXPECT_NE(run.result.out.find(": seed 7: 14 entries, 42 calls, 14 pass: no faults\n"),
            std::string::npos)
      << run.Shown();
  ExpectReportsAsDescribed(run, kCorrect);
}

// The product itself, as CI checks it: every entry called with the default number of calls
// (skipping Delay alone, which waits on purpose), and nothing found.
TEST(CheckRunKorrinPlugin, ReportsNoFault) {
  const CheckRun run = RunCheckAs(kPlugin, "1", {"--skip", "Delay"});
  EXPECT_EQ(run.result.code, 0) << run.Shown();
  EXPECT_TRUE(run.json->Find("faults")->items.empty()) << run.Shown();
  std::size_t passed = 0;
  for (const JsonValue& e : run.json->Find("entries")->items) {
    const bool delay = e.Find("name")->text == "Delay";
    EXPECT_EQ(e.Find("verdict")->text, delay ? "skipped" : "pass") << e.Find("name")->text;
    if (!delay) {
      EXPECT_EQ(e.Find("calls")->number, 100) << e.Find("name")->text;
    }
    passed += !delay;
  }
  EXPECT_GT(passed, 60u) << run.Shown();
  ExpectReportsAsDescribed(run, kPlugin, "1");
}

// --- failure injection from the command line
// --------------------------------------------------------

TEST(CheckRunOptions, FailAndWithdrawReachTheCall) {
  const std::vector<std::string> fail = {"call", kCorrect, "Echo",
                                         "abc",  "--fail", "REALBuildString"};
  const Result failed = host::RunProgram(kTool, fail);
  EXPECT_EQ(failed.code, 0) << Show(fail, failed);
  EXPECT_NE(failed.out.find("\n= nil\n"), std::string::npos) << Show(fail, failed);
  const std::vector<std::string> second = {"call", kCorrect, "Echo",
                                           "abc",  "--fail", "REALBuildString:2"};
  const Result secondFailed = host::RunProgram(kTool, second);
  EXPECT_NE(secondFailed.out.find("\n= \"abc\""), std::string::npos) << Show(second, secondFailed);

  // A plug-in that calls a service the resolver refused crashes in that entry alone.
  const CheckRun run = RunCheck(kCorrect, {"--withdraw", "REALBuildString"});
  EXPECT_EQ(run.result.code, 4) << run.Shown();
  EXPECT_EQ(run.Entry("Echo")->Find("verdict")->text, "crash") << run.Shown();
  EXPECT_EQ(run.Entry("Add")->Find("verdict")->text, "pass") << run.Shown();
}

TEST(CheckRunOptions, WrongOptionsAreUsageErrors) {
  const std::vector<std::vector<std::string>> wrong = {
      {"check", kCorrect, "--seed", "1"},                                   // --seed without --run
      {"list", kCorrect, "--timeout-ms", "100"},                            // not for list
      {"call", kCorrect, "Add", "1", "2", "--fail", "memoryBlockGetSize"},  // can't fail
      {"call", kCorrect, "Add", "1", "2", "--withdraw", "NoSuchService"},
      {"check", "--run", kCorrect, "--calls", "0"},
      {"check", "--run", kCorrect, "--timeout-ms", "x"},
      {"new", kCorrect, "Counter", "--run"},
      {"check", "--run", kCorrect, "--trace"},
      {"call", kCorrect, "Echo", "a", "--fail", "REALBuildString", "--fail", "REALBuildString:2"},
  };
  for (const std::vector<std::string>& args : wrong) {
    const Result r = host::RunProgram(kTool, args);
    EXPECT_EQ(r.code, 2) << Show(args, r);
    EXPECT_EQ(r.err.rfind("korrin-host: ", 0), 0u) << Show(args, r);
  }
}

// --- the engine itself ---------------------------------------------------------------------------

// The same seed makes the same calls; another seed others.
TEST(Engine, TheSameSeedMakesTheSameCalls) {
  host::Host h;
  std::string why;
  ASSERT_TRUE(h.LoadLibraryFile(kCorrect, &why)) << why;
  h.CheckAccounting();
  const std::vector<host::Entry> entries = host::Entries(h);
  auto calls = [&](std::uint64_t seed) {
    host::Engine engine(h, seed);
    std::vector<std::string> made;
    for (const host::Entry& e : entries)
      for (std::size_t n = 0; n < 24; ++n) {
        const host::CallOutcome outcome = engine.CallNth(e, n);
        EXPECT_TRUE(outcome.findings.empty()) << e.name << ": " << outcome.findings[0].message;
        made.push_back(e.name + "(" + engine.Arguments() + ")");
      }
    return made;
  };
  const std::vector<std::string> first = calls(3);
  EXPECT_EQ(calls(3), first);
  EXPECT_NE(calls(4), first);
}

// A value model plugged into the engine sees each call's entry, arguments and result, and its
// mismatch is a finding of the call's.
TEST(Engine, AValueModelJudgesResults) {
  host::Host h;
  std::string why;
  ASSERT_TRUE(h.LoadLibraryFile(kCorrect, &why)) << why;
  h.CheckAccounting();
  host::EngineHooks hooks;
  std::size_t judged = 0;
  hooks.model = [&](const host::Entry& e, std::span<const host::Value> args, const host::Value&,
                    const host::Value& result, double) -> std::optional<std::string> {
    if (e.name != "Add") return std::nullopt;
    ++judged;
    const std::uint32_t sum = static_cast<std::uint32_t>(std::get<std::int32_t>(args[0])) +
                              static_cast<std::uint32_t>(std::get<std::int32_t>(args[1]));
    // A wrong model: it expects one more than the sum.
    if (std::get<std::int32_t>(result) != static_cast<std::int32_t>(sum + 1))
      return "expected the sum plus 1";
    return std::nullopt;
  };
  host::Engine engine(h, 1, hooks);
  for (const host::Entry& e : host::Entries(h)) {
    const host::CallOutcome outcome = engine.CallNth(e, 0);
    if (e.name != "Add") {
      EXPECT_TRUE(outcome.findings.empty()) << e.name;
      continue;
    }
    ASSERT_EQ(outcome.findings.size(), 1u);
    EXPECT_EQ(outcome.findings[0].id, "result.model");
    EXPECT_EQ(outcome.findings[0].message, "expected the sum plus 1");
  }
  EXPECT_EQ(judged, 1u);
}

// --- the manual's list of checks -----------------------------------------------------------------

// docs/korrin-host.md lists every check of the table, in its order, with its severity and what it
// checks, between the markers <!-- check ids --> and <!-- end of check ids -->.
TEST(CheckIds, TheManualListsTheTable) {
  const std::string manual = ReadFile(KORRIN_HOST_MANUAL);
  const std::size_t begin = manual.find("<!-- check ids -->\n");
  const std::size_t end = manual.find("<!-- end of check ids -->");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string expected = "| ID | severity | what it checks |\n|---|---|---|\n";
  for (const host::Check& c : host::Checks())
    expected += "| `" + std::string(c.id) + "` | " + std::string(host::SeverityName(c.severity)) +
                " | " + std::string(c.checks) + " |\n";
  EXPECT_EQ(manual.substr(begin + 19, end - begin - 19), expected);
}

}  // namespace
