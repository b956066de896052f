/*
 * Calls a plug-in's entries in child processes, so that a crash or hang in one need not end the
 * run. RunCheck starts a child with the words from ChildWords; in it, RunEntries calls the entries
 * in order and writes records to stdout. The parent gives each line to Run::Take, which fills the
 * one RunReport. When a child dies inside an entry, that entry gets its verdict and a new child
 * starts behind it. A child must list its entries before it begins one, and send an entry's
 * findings before its "done". Exit code, summary and reports come last.
 */
#include "run_check.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "child.h"
#include "crash.h"
#include "host/checks.h"
#include "host/engine.h"
#include "host/loader.h"
#include "host/text.h"
#include "host/version_info.h"
#include "host/watchdog.h"
#include "host/words.h"
#include "output.h"
#include "registrations.h"
#include "report.h"
#include "time_limit.h"

namespace tool {
namespace {

using Clock = std::chrono::steady_clock;

// How long past its own time limit the reporting process waits for a child that says nothing
// before it stops the child itself (the child's watchdog reports long before).
constexpr std::chrono::milliseconds kGrace{3000};
// A child that is calling says so at least this often, so that its silence means a hang.
constexpr std::chrono::milliseconds kTickEvery{250};
// The largest memory block the host makes in a run (newMemoryBlock answers nil beyond it).
constexpr std::int32_t kLargestBlock = 64 << 20;
// Lines of a crashed child's own output kept for the report.
constexpr std::size_t kKeptLines = 12;

// --- the protocol: the child writes one record a line, fields separated by tabs ---

std::string Field(std::string_view text) {
  // A tab or line break inside a text would split its record, so it becomes a space: "a\tb"
  // travels as "a b". The reading side can't bring it back.
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

std::string Record(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (std::string_view f : fields) {
    // No tab is written while the line is empty, so the first field must not be empty; it is the
    // record's kind. Later fields may be: an entry that can be called ends in a tab and an empty
    // field, which Split returns as its fifth.
    if (!line.empty()) line += '\t';
    line += Field(f);
  }
  return line + "\n";
}

void Emit(std::initializer_list<std::string_view> fields) {
  const std::string line = Record(fields);
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Flushed record by record: what still sat in the buffer when the plug-in crashed would be lost,
  // and the parent would blame the wrong entry.
  std::fflush(stdout);
}

// Undoes Record. It gives at least one field even for an empty line, which is why Take can read
// f[0] without a check; "a\t\tb" gives three, the middle one empty.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

// Reads the plain decimal numbers of the protocol; a text without digits gives 0.
std::uint64_t Number(const std::string& text) {
  std::uint64_t n = 0;
  for (const char c : text)
    if (c >= '0' && c <= '9') n = n * 10 + static_cast<std::uint64_t>(c - '0');
  return n;
}

bool Skipped(const host::Entry& e, const std::vector<std::string>& skip) {
  // --skip takes entries and checks alike. A word that names a check is passed over here;
  // Run::Dropped deals with it in the reporting process.
  for (const std::string& pattern : skip)
    if (!host::FindCheck(pattern) && host::EntryMatches(e, pattern)) return true;
  return false;
}

}  // namespace

// =================================================================================================
// The child: loads the plug-in (the session did), then calls the entries from FIRST on.

int RunEntries(Session& s) {
  host::Host& h = s.host;
  const CommandLine& cl = s.commandLine;
  const RunOptions& o = cl.run;
  // The places of these two words are set by ChildWords: the index of the first entry to call,
  // then the time budget in milliseconds, where 0 means no limit.
  const std::size_t first = host::WidthCast<std::size_t>(Number(cl.words[2]));
  const std::uint64_t budgetMs = Number(cl.words[3]);
  const std::uint32_t timeoutMs = TimeoutMs(cl);
  const std::size_t calls = static_cast<std::size_t>(o.calls ? o.calls : kDefaultCalls);

  std::vector<std::string> faults = h.CheckAccounting();
  // Only the first child starts at entry 0. One started after a crash would report the version and
  // the registration's faults a second time.
  if (first == 0) {
    Emit({"version", host::VersionResourceText(s.file())});
    for (const std::string& f : h.Validate()) faults.push_back(f);
    for (const std::string& f : faults) {
      const host::Check& c = host::CheckOf(f);
      Emit({"finding", "-", c.id, host::SeverityName(c.severity), f});
    }
    for (const std::string& name : h.UnresolvedNames())
      Emit({"finding", "-", "resolver.unknown-service", "note",
            "the plug-in asked for " + host::Quoted(name) +
                ", which this host does not offer (its binding stays nil)"});
  }
  // From this record on, the parent no longer takes the end of a child for a failed load.
  Emit({"loaded", VersionText(h) + "; " + CountLine(h)});

  const std::vector<host::Entry> entries = host::Entries(h);
  // Every child sends the full list, also when it starts in the middle, so that an index means the
  // same entry in both processes.
  for (std::size_t k = 0; k < entries.size(); ++k)
    Emit({"entry", std::to_string(k), entries[k].key, entries[k].display, entries[k].uncallable});

  // Larger blocks only slow the run down: the host answers nil, as one out of memory would.
  h.SetLargestBlock(kLargestBlock);
  host::EngineHooks hooks;
  std::size_t current = 0;
  // made counts the calls that are done, so the call under way is made + 1 in the texts below.
  std::uint64_t made = 0;
  // Declared outside the hook so that the text behind c_str() is still there while the call runs,
  // after the hook has returned.
  std::string phase;
  // The crash report names the call: "the plug-in crashed during call 3 of Fac (...)".
  hooks.beforeCall = [&] {
    ArmFailures(s);
    phase = host::Concat({"call ", std::to_string(made + 1), " of ", entries[current].key});
    SetPhase(phase.c_str());
  };
  host::Engine engine(h, o.seed.value_or(0), hooks);
  // A call that overruns can't be called off from outside, so the process ends with it. The hang
  // record is the last thing this child says; it carries the entry, the number of the call and the
  // message, and the parent goes on with a new child.
  host::Watchdog watchdog(std::chrono::milliseconds(timeoutMs), [&] {
    const host::CallUnderWay& call = engine.Current();
    std::string message = (call.entry ? call.entry->display : std::string("the call")) +
                          " did not return within " + LimitAndStop(timeoutMs, call.start) + ", " +
                          call.phase + ", call " + std::to_string(made + 1) + " of the entry";
    if (!call.arguments.empty()) message += "; arguments: " + call.arguments;
    message += "; " + ServiceCallsSoFar(h, call.logStart);
    WriteUnbuffered(false,
                    Record({"hang", std::to_string(current), std::to_string(made + 1), message}));
    EndProcess(kExitHang);
  });
  engine.SetWatchdog(&watchdog, static_cast<double>(timeoutMs) / 1000.0);

  const auto start = Clock::now();
  auto lastLine = Clock::now();
  std::set<std::string> wholePlugin;  // faults of the plug-in as a whole, reported once each
  for (std::size_t k = first; k < entries.size(); ++k) {
    const host::Entry& e = entries[k];
    // --skip is looked at first, so an entry that also can't be called is reported as skipped by
    // the option.
    if (Skipped(e, o.skip)) {
      Emit({"skip", std::to_string(k), "skipped by --skip"});
      continue;
    }
    if (!e.uncallable.empty()) {
      Emit({"skip", std::to_string(k), "not called: " + e.uncallable});
      continue;
    }
    // With --seconds, the time left is shared by the entries left.
    std::optional<Clock::time_point> until;
    // With 10000 ms in all, 4000 used and 3 entries left, this entry may take (10000 - 4000) / 3 =
    // 2000 ms. What it doesn't use goes to those after it, as the share is worked out anew for
    // each.
    if (budgetMs) {
      const auto left = std::chrono::milliseconds(budgetMs) - (Clock::now() - start);
      until = Clock::now() + left / static_cast<long>(entries.size() - k);
    }
    current = k;
    made = 0;
    Emit({"begin", std::to_string(k)});
    const auto began = Clock::now();
    std::set<std::string_view> reported;
    for (std::size_t n = 0; n < calls; ++n) {
      // The test spares the first call: even when the budget is used up, and until lies in the
      // past, each entry left is called once.
      if (until && n > 0 && Clock::now() >= *until) break;
      const host::CallOutcome outcome = engine.CallNth(e, n);
      if (outcome.made) ++made;
      for (const host::Finding& f : outcome.findings) {
        // A fault of the plug-in as a whole is not the entry's, whose call only found it.
        if (host::OfThePluginAsAWhole(f.id)) {
          // Told apart by message, so two different faults of one check both get through; an
          // entry's own findings, below, are told apart by check.
          if (wholePlugin.insert(f.message).second)
            Emit({"finding", "-", f.id, host::SeverityName(f.severity), f.message});
          continue;
        }
        // One finding for each check and entry: a fault that shows on calls 3 to 900 is reported
        // for call 3 only.
        if (!reported.insert(f.id).second) continue;
        std::string where = " (call " + std::to_string(n + 1);
        if (!engine.Arguments().empty()) where += "; arguments: " + engine.Arguments();
        Emit({"finding", std::to_string(k), f.id, host::SeverityName(f.severity),
              f.message + where + ")"});
      }
      // Looked at only between two calls, so a call that hangs sends no tick. The count goes along
      // for the parent to use if the child dies without a crash line.
      if (Clock::now() - lastLine >= kTickEvery) {
        Emit({"tick", std::to_string(made)});
        lastLine = Clock::now();
      }
    }
    // No call is under way any more; a crash from here on must not be put down to the last one.
    SetPhase("");
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f",
                  std::chrono::duration<double>(Clock::now() - began).count());
    Emit({"done", std::to_string(k), std::to_string(made), seconds});
    lastLine = Clock::now();
  }
  // Without this record the parent takes the child for one that died. The faults have gone out as
  // records, so the exit code is kExitOk with or without them.
  Emit({"end"});
  return kExitOk;
}

// =================================================================================================
// The reporting process: starts the children, reads what they say, writes the reports.

namespace {

// The parent's state. The report, loaded, finished and decided last over all children; current,
// currentEnded, other and the two crash fields describe one child and are cleared before the next.
// Entries have the same index here as in the child.
struct Run {
  const CommandLine& cl;
  RunReport report;
  bool loaded = false;
  bool finished = false;
  std::optional<std::size_t> current;   // the entry being called
  bool currentEnded = false;            // its hang was reported
  std::vector<std::string> other;       // the child's last lines that are no records
  std::string crashLine;                // the first of them that reports a crash
  std::vector<std::string> crashCause;  // the lines of the report after it
  std::uint64_t lastCount = 0;          // calls of the current entry, as the child last said
  std::size_t decided = 0;              // the entries before this one have their verdicts

  explicit Run(const CommandLine& c) : cl(c) {}

  bool Dropped(const std::string& id) const {
    for (const std::string& s : cl.run.skip)
      if (s == id) return true;
    return false;
  }

  void Add(std::optional<std::size_t> entry, std::string id, std::string severity,
           std::string message) {
    // A dropped check is neither printed nor put in the report. Verdicts are set apart from this,
    // so an entry that crashed still has the verdict "crash" when its finding is dropped.
    if (Dropped(id)) return;
    // Raised before it is printed or stored, so under --strict the lines, the verdicts and the
    // exit code all see a fault.
    if (cl.run.strict) severity = "fault";
    std::optional<std::string> name;
    if (entry && *entry < report.entries.size()) name = report.entries[*entry].name;
    Out((severity == "note" ? "note: [" : "fault: [") + id + "] " +
        (name ? *name + ": " : std::string()) + message);
    Flush();
    report.faults.push_back(
        {std::move(id), std::move(name), std::move(severity), std::move(message)});
  }

  bool HasFault(const std::string& name) const {
    for (const ReportFinding& f : report.faults)
      if (f.entry && *f.entry == name && f.severity == "fault") return true;
    return false;
  }

  void Verdict(std::size_t k, const std::string& verdict, std::uint64_t calls, double seconds) {
    // decided never goes back. A verdict for entry 4 makes it 5, the index where a new child may
    // go on.
    decided = std::max(decided, k + 1);
    ReportEntry& e = report.entries[k];
    e.verdict = verdict;
    e.calls = calls;
    e.seconds = seconds;
    Out("entry " + e.name + ": " + verdict + ", " +
        host::Plural(host::WidthCast<std::size_t>(calls), "call", "calls") +
        (e.reason.empty() ? std::string() : " (" + e.reason + ")"));
    Flush();
  }

  // One record of the child's.
  void Take(const std::string& line) {
    const std::vector<std::string> f = Split(line);
    const std::string& kind = f[0];
    // Needs f.size() checked first; the conditions below do so before they call it.
    auto index = [&](std::size_t i) { return host::WidthCast<std::size_t>(Number(f[i])); };
    if (kind == "version" && f.size() >= 2) {
      Out(report.plugin + ": " + f[1]);
    } else if (kind == "loaded") {
      loaded = true;
    } else if (kind == "finding" && f.size() >= 5) {
      Add(f[1] == "-" ? std::nullopt : std::optional<std::size_t>(index(1)), f[2], f[3], f[4]);
    } else if (kind == "entry" && f.size() >= 5) {
      if (index(1) == report.entries.size())
        report.entries.push_back({f[2], f[3], 0, "skipped", f[4], 0});
    } else if (kind == "skip" && f.size() >= 3 && index(1) < report.entries.size()) {
      // The reason has to be set before Verdict, which prints it.
      report.entries[index(1)].reason = f[2];
      Verdict(index(1), "skipped", 0, 0);
    } else if (kind == "begin" && f.size() >= 2) {
      current = index(1);
      currentEnded = false;
      lastCount = 0;
    } else if (kind == "tick" && f.size() >= 2) {
      lastCount = Number(f[1]);
    } else if (kind == "done" && f.size() >= 4 && index(1) < report.entries.size()) {
      // The findings came before this record, so HasFault knows them all by now. Notes alone leave
      // the entry at "pass".
      const std::size_t k = index(1);
      Verdict(k, HasFault(report.entries[k].name) ? "fault" : "pass", Number(f[2]),
              std::strtod(f[3].c_str(), nullptr));
      current.reset();
    } else if (kind == "hang" && f.size() >= 4 && index(1) < report.entries.size()) {
      const std::size_t k = index(1);
      Add(k, std::string(host::kCallTimeout), "fault", f[3]);
      Verdict(k, "hang", Number(f[2]), 0);
      // current stays set, so that RunCheck goes on after this entry; the flag keeps it from
      // giving a second verdict when it sees the child gone.
      currentEnded = true;
    } else if (kind == "end") {
      finished = true;
    } else {
      // korrin-host's crash report, or the sanitizers' of a native test build.
      if (crashLine.empty() && (line.find("crashed during") != std::string::npos ||
                                line.find("ERROR: AddressSanitizer") != std::string::npos ||
                                line.find(": runtime error: ") != std::string::npos))
        crashLine = line;
      else if (!crashLine.empty() && line.rfind("korrin-host: ", 0) == 0)
        crashCause.push_back(line.substr(13));  // the report's next lines: the symbol, the cause
      // Only the last 12 lines stay. The crash line is held apart, so a long report after it can't
      // push it out.
      other.push_back(line);
      if (other.size() > kKeptLines) other.erase(other.begin());
    }
  }

  // The call that crashed, counted from 1, as the crash line names it ("during call 3 of
  // Fac"); the calls made so far as the child last said where there is no such line.
  std::uint64_t CrashedCall() const {
    const std::size_t at = crashLine.find("during call ");
    if (at != std::string::npos) return Number(crashLine.substr(at + 12, 10));
    // lastCount is as old as the last tick, so the call that crashed is this one or a later one.
    return lastCount + 1;
  }

  // What the child said of its end, for a crash report: its crash line, or its exit code.
  std::string CrashText(int code) const {
    if (!crashLine.empty()) {
      // 13 is the length of "korrin-host: ". A sanitizer's line doesn't start with it and is kept
      // whole.
      std::string text = crashLine.substr(crashLine.rfind("korrin-host: ", 0) == 0 ? 13 : 0);
      for (const std::string& more : crashCause) text += "; " + more;
      return text;
    }
    return "the process calling it ended with exit code " + std::to_string(code);
  }
};

std::vector<std::string> ChildWords(const CommandLine& cl, std::uint64_t seed, std::size_t first,
                                    std::uint64_t budgetMs) {
  const RunOptions& o = cl.run;
  // The order of the first four words is what RunEntries reads by position. The seed is always
  // passed, also when it was drawn at random, so that every child works from the same one.
  // --strict is left out, because the parent applies it in Add.
  std::vector<std::string> w = {std::string(kRunnerCommand), cl.words[1], std::to_string(first),
                                std::to_string(budgetMs),    "--seed",    std::to_string(seed)};
  if (o.calls) w.insert(w.end(), {"--calls", std::to_string(o.calls)});
  if (o.timeoutMs) w.insert(w.end(), {"--timeout-ms", std::to_string(o.timeoutMs)});
  for (const std::string& s : o.skip) w.insert(w.end(), {"--skip", s});
  for (const auto& [service, nth] : o.fail)
    w.insert(w.end(), {"--fail", service + ":" + std::to_string(nth)});
  for (const std::string& s : o.withdraw) w.insert(w.end(), {"--withdraw", s});
  return w;
}

int ExitCode(const RunReport& r) {
  bool crash = false, hang = false, fault = false;
  for (const ReportEntry& e : r.entries) {
    crash = crash || e.verdict == "crash";
    hang = hang || e.verdict == "hang";
  }
  for (const ReportFinding& f : r.faults) {
    fault = fault || f.severity == "fault";
    // A crash or hang while loading, or a crash between two entries, belongs to no entry and shows
    // only in the findings.
    crash = crash || (!f.entry && f.id == host::kCallCrash);
    hang = hang || (!f.entry && f.id == host::kCallTimeout);
  }
  // The gravest wins: one entry with a fault and another that hung give kExitHang.
  return crash ? kExitCrashed : hang ? kExitHang : fault ? kExitFaults : kExitOk;
}

std::string Summary(const RunReport& r) {
  std::map<std::string, std::size_t> verdicts;
  std::uint64_t calls = 0;
  for (const ReportEntry& e : r.entries) {
    ++verdicts[e.verdict];
    calls += e.calls;
  }
  std::size_t faults = 0, notes = 0;
  for (const ReportFinding& f : r.faults) ++(f.severity == "note" ? notes : faults);
  std::string text = r.plugin + ": seed " + std::to_string(r.seed) + ": " +
                     host::Plural(r.entries.size(), "entry", "entries") + ", " +
                     host::Plural(host::WidthCast<std::size_t>(calls), "call", "calls");
  // The list fixes the order, and verdicts that didn't occur are left out. A run might read "p:
  // seed 7: 3 entries, 20 calls, 2 pass, 1 crash: 1 fault".
  for (const char* v : {"pass", "fault", "crash", "hang", "skipped"})
    if (verdicts[v]) text += ", " + std::to_string(verdicts[v]) + " " + v;
  text += ": ";
  if (faults == 0)
    text += "no faults";
  else
    text += host::Plural(faults, "fault", "faults");
  if (notes) text += ", " + host::Plural(notes, "note", "notes");
  return text;
}

}  // namespace

int RunCheck(const CommandLine& cl, const std::string& version) {
  const std::string& plugin = cl.words[1];
  for (const std::optional<std::string>* file : {&cl.run.report, &cl.run.junit})
    if (std::string why; *file && !Writable(**file, &why)) throw BadInput(why);

  Run run(cl);
  RunReport& r = run.report;
  r.tool = version;
  r.plugin = plugin;
  // A seed from the command line is used as it is, 0 included. A drawn one is cut to below
  // 1000000000, at most nine digits to type again.
  r.seed = cl.run.seed ? *cl.run.seed
                       : (static_cast<std::uint64_t>(std::random_device{}()) << 32 ^
                          static_cast<std::uint64_t>(Clock::now().time_since_epoch().count())) %
                             1000000000u;
  r.callsPerEntry = cl.run.calls ? cl.run.calls : kDefaultCalls;
  r.seconds = cl.run.seconds;
  r.timeoutMs = TimeoutMs(cl);
  r.strict = cl.run.strict;
  r.skip = cl.run.skip;
  Out(plugin + ": check --run, seed " + std::to_string(r.seed) +
      " (the same seed makes the same calls), " + std::to_string(r.callsPerEntry) +
      " calls an entry, " + std::to_string(r.timeoutMs) + " ms a call");
  Flush();

  int loadCode = kExitOk;
  if (std::string why; !host::MayBePlugin(plugin, &why)) {
    Err("cannot load " + plugin + ": " + why);
    run.Add(std::nullopt, std::string(host::kPluginLoad), "fault", why);
    // The loop over the children is passed over, but the summary and both reports are still
    // written.
    run.finished = true;  // nothing to call
    loadCode = kExitNoPlugin;
  }

  const auto start = Clock::now();
  // With a limit of 10000 ms the parent waits 13000 for a line, each line starting the wait
  // afresh. A child's watchdog thus has time to report the hang itself, with the call's arguments.
  const std::chrono::milliseconds silence = std::chrono::milliseconds(r.timeoutMs) + kGrace;
  std::size_t next = 0;
  // One child a turn. Each turn either leaves the loop or moves next forward, so the run comes to
  // an end even if every entry crashes.
  while (!run.finished) {
    std::uint64_t budgetMs = 0;
    if (cl.run.seconds) {
      const auto used =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      // At least 1, because the child reads 0 as no limit: with --seconds 10 and 10400 ms used,
      // the difference is -400 and 1 is passed.
      budgetMs = static_cast<std::uint64_t>(
          std::max<long long>(1, static_cast<long long>(cl.run.seconds * 1000) - used));
    }
    Child child;
    if (std::string why; !child.Start(ChildWords(cl, r.seed, next, budgetMs), &why))
      throw Failure{kExitToolCrashed, why};
    // What the last child left must not be taken for this one's: an old crash line would explain
    // the wrong crash.
    run.current.reset();
    run.currentEnded = false;
    run.other.clear();
    run.crashLine.clear();
    run.crashCause.clear();
    bool stopped = false;
    std::string line;
    for (;;) {
      const Child::Next got = child.NextLine(line, silence);
      if (got == Child::Next::Line) {
        run.Take(line);
        continue;
      }
      if (got == Child::Next::Silent) {
        child.Kill();
        stopped = true;
      }
      break;
    }
    const int code = child.Wait();
    // The child said "end", so every entry had its turn and its exit code no longer matters.
    if (run.finished) break;
    if (!run.loaded) {
      // The plug-in did not load, or REALPluginMain crashed or never returned: nothing to call.
      if (stopped) {
        run.Add(std::nullopt, std::string(host::kCallTimeout), "fault",
                "REALPluginMain did not return within " + std::to_string(r.timeoutMs) + " ms");
        loadCode = kExitHang;
      } else if (code == kExitNoPlugin || code == kExitUsage) {
        // These two codes mean that the child itself gave up and said why. Its lines are repeated
        // on stderr without their prefix, since Err adds one.
        for (const std::string& l : run.other)
          Err(l.rfind("korrin-host: ", 0) == 0 ? l.substr(13) : l);
        run.Add(std::nullopt, std::string(host::kPluginLoad), "fault",
                run.other.empty() ? "the plug-in does not load" : run.other.back());
        loadCode = code;
      } else {
        run.Add(std::nullopt, std::string(host::kCallCrash), "fault",
                "while loading: " + run.CrashText(code));
        loadCode = kExitCrashed;
      }
      break;
    }
    if (!run.current) {
      // Ended between entries: the next child goes on after the last entry decided, unless
      // this one decided none (it would end the same way again).
      if (run.decided <= next) {
        run.Add(
            std::nullopt, std::string(host::kCallCrash), "fault",
            "the process calling the entries ended between two of them: " + run.CrashText(code));
        break;
      }
      // A child that started at 0 and decided entries 0 to 4 left decided at 5, and the next one
      // starts there.
      next = run.decided;
      if (next >= r.entries.size()) break;
      continue;
    }
    // Begun but not done: the child ended inside this entry. It either reported a hang, fell
    // silent and was stopped, or crashed.
    const std::size_t k = *run.current;
    if (!run.currentEnded) {
      if (stopped) {
        run.Add(k, std::string(host::kCallTimeout), "fault",
                "the call did not return, and the child calling it said nothing for " +
                    std::to_string(silence.count()) + " ms; korrin-host stopped it");
        run.Verdict(k, "hang", run.lastCount + 1, 0);
      } else {
        run.Add(k, std::string(host::kCallCrash), "fault", run.CrashText(code));
        run.Verdict(k, "crash", run.CrashedCall(), 0);
      }
    }
    // The entry isn't tried again: the same seed would make the same calls and end the same way.
    next = k + 1;
    if (next >= r.entries.size()) break;
  }

  // Entries start out as "skipped" when they are listed. Those still without a reason were never
  // reached.
  for (ReportEntry& e : r.entries)
    if (e.verdict == "skipped" && e.reason.empty())
      e.reason = "not called: the run ended before it";
  // A failed load goes first; there are then no entries whose verdicts could say more.
  r.exitCode = loadCode != kExitOk ? loadCode : ExitCode(r);
  Out(Summary(r));
  Flush();
  std::string why;
  // A report that can't be written is told on stderr; the other one is still tried, and the exit
  // code stays that of the run.
  if (cl.run.report && !WriteJsonReport(r, *cl.run.report, &why)) Err(why);
  if (cl.run.junit && !WriteJunitReport(r, *cl.run.junit, &why)) Err(why);
  return r.exitCode;
}

}  // namespace tool
