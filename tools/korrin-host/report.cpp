/*
 * Turns one RunReport into a JSON file or a JUnit XML file. Both writers only read the record,
 * build the whole document in a string and then hand it to Save, which does the file work and
 * gives the reason when it fails. Texts from the record pass through Json or Xml on the way in,
 * since a bare quote or < in a plug-in's message would break the document. Findings are tied to
 * their entries by name, not by position.
 */
#include "report.h"

#include <cstdio>
#include <fstream>

#include "host/loader.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tool {
namespace {

// The file opened by its UTF-8 name (on Windows through its UTF-16 name).
bool Save(const std::string& path, const std::string& text, std::string* why) {
#if defined(_WIN32)
  // Binary mode keeps each "\n" a single byte; text mode would write CR LF on Windows.
  std::FILE* f = _wfopen(host::WideFromUtf8(path).c_str(), L"wb");
#else
  std::FILE* f = std::fopen(path.c_str(), "wb");
#endif
  if (!f) {
    *why = "cannot write " + path;
    return false;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts too: buffered bytes may reach the disk, and fail to, only here.
  if (std::fclose(f) != 0 || !ok) {
    *why = "cannot write all of " + path;
    return false;
  }
  return true;
}

// A JSON string: the text is UTF-8 (the host's escapes keep every other byte out of it), with
// quotes, backslashes and control characters escaped.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // character below; as unsigned it is 195 and is copied as it is.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Text for XML, in an attribute or between elements.
std::string Xml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // XML 1.0 has no control characters but tab, LF and CR.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += '?';
        else
          out += c;
    }
  }
  return out;
}

// Seconds with three decimals: 1.23456 gives "1.235", and anything under half a millisecond
// "0.000".
std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

}  // namespace

bool WriteJsonReport(const RunReport& r, const std::string& path, std::string* why) {
  std::string j = "{\n";
  j += "  \"tool\": " + Json(r.tool) + ",\n";
  j += "  \"plugin\": " + Json(r.plugin) + ",\n";
  j += "  \"seed\": " + std::to_string(r.seed) + ",\n";
  j += "  \"calls_per_entry\": " + std::to_string(r.callsPerEntry) + ",\n";
  j += "  \"seconds\": " + std::to_string(r.seconds) + ",\n";
  j += "  \"timeout_ms\": " + std::to_string(r.timeoutMs) + ",\n";
  j += std::string("  \"strict\": ") + (r.strict ? "true" : "false") + ",\n";
  j += "  \"skip\": [";
  // The separator goes before each item but the first, as JSON allows no comma after the last one.
  for (std::size_t i = 0; i < r.skip.size(); ++i) j += (i ? ", " : "") + Json(r.skip[i]);
  j += "],\n  \"faults\": [";
  for (std::size_t i = 0; i < r.faults.size(); ++i) {
    const ReportFinding& f = r.faults[i];
    // A finding without an entry gets a bare null, not the string "null", so a reader can tell it
    // from an entry of that name.
    j += std::string(i ? "," : "") + "\n    {\"id\": " + Json(f.id) +
         ", \"entry\": " + (f.entry ? Json(*f.entry) : "null") +
         ", \"severity\": " + Json(f.severity) + ", \"message\": " + Json(f.message) + "}";
  }
  // An empty list closes on the line that opened it: "faults": [].
  j += r.faults.empty() ? "],\n" : "\n  ],\n";
  j += "  \"entries\": [";
  for (std::size_t i = 0; i < r.entries.size(); ++i) {
    const ReportEntry& e = r.entries[i];
    j += std::string(i ? "," : "") + "\n    {\"name\": " + Json(e.name) +
         ", \"declaration\": " + Json(e.declaration) + ", \"calls\": " + std::to_string(e.calls) +
         ", \"verdict\": " + Json(e.verdict) + ", \"seconds\": " + Seconds(e.seconds);
    if (!e.reason.empty()) j += ", \"reason\": " + Json(e.reason);
    j += "}";
  }
  j += r.entries.empty() ? "],\n" : "\n  ],\n";
  j += "  \"exit_code\": " + std::to_string(r.exitCode) + "\n}\n";
  return Save(path, j, why);
}

bool WriteJunitReport(const RunReport& r, const std::string& path, std::string* why) {
  // One test case for the registration, one per entry; a fault is a failure, a crash or a
  // hang an error, an entry not called skipped.
  struct Case {
    std::string name, verdict, reason;
    double seconds = 0;
    std::vector<const ReportFinding*> findings;
  };
  std::vector<Case> cases;
  // The registration stays at index 0 and the entries follow from 1; the loop over the findings
  // below counts on that.
  cases.push_back({"registration", "pass", "", 0, {}});
  for (const ReportEntry& e : r.entries)
    cases.push_back({e.name, e.verdict, e.reason, e.seconds, {}});
  for (const ReportFinding& f : r.faults) {
    if (!f.entry) {
      // A note is kept with the registration but leaves it passed. The entries' verdicts are not
      // worked out here: they come ready from the record.
      if (f.severity == "fault") cases[0].verdict = "fault";
      cases[0].findings.push_back(&f);
      continue;
    }
    for (std::size_t i = 1; i < cases.size(); ++i)
      if (cases[i].name == *f.entry) cases[i].findings.push_back(&f);
  }
  std::size_t failures = 0, errors = 0, skipped = 0;
  double total = 0;
  for (const Case& c : cases) {
    // A comparison adds 0 or 1, so each case counts in at most one of the three sums; a passed
    // case is in none.
    failures += c.verdict == "fault";
    errors += c.verdict == "crash" || c.verdict == "hang";
    skipped += c.verdict == "skipped";
    total += c.seconds;
  }
  const std::string suite = "korrin-host check --run " + r.plugin;
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<testsuites name=\"" + Xml(suite) + "\" tests=\"" + std::to_string(cases.size()) +
       "\" failures=\"" + std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
       "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" + Seconds(total) + "\">\n";
  // The file holds a single suite, so the outer element and this one carry the same totals.
  x += "  <testsuite name=\"" + Xml(suite) + "\" tests=\"" + std::to_string(cases.size()) +
       "\" failures=\"" + std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
       "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" + Seconds(total) + "\">\n";
  x += "    <properties>\n      <property name=\"seed\" value=\"" + std::to_string(r.seed) +
       "\"/>\n      <property name=\"tool\" value=\"" + Xml(r.tool) + "\"/>\n    </properties>\n";
  for (const Case& c : cases) {
    x += "    <testcase classname=\"" + Xml(r.plugin) + "\" name=\"" + Xml(c.name) + "\" time=\"" +
         Seconds(c.seconds) + "\">\n";
    std::string text;
    std::string firstId, firstMessage;
    for (const ReportFinding* f : c.findings) {
      text += f->severity + ": [" + f->id + "] " + f->message + "\n";
      // The first finding that is a fault gives the element its type and message. Notes before it
      // are passed over here, but stay in the text with the others.
      if (firstId.empty() && f->severity == "fault") {
        firstId = f->id;
        firstMessage = f->message;
      }
    }
    // The verdict picks the element, not the findings: a passed case with notes gets none and
    // shows them as system-out.
    const char* element = c.verdict == "fault"                          ? "failure"
                          : c.verdict == "crash" || c.verdict == "hang" ? "error"
                                                                        : nullptr;
    if (element)
      x += std::string("      <") + element + " type=\"" + Xml(firstId) + "\" message=\"" +
           Xml(firstMessage) + "\">" + Xml(text) + "</" + element + ">\n";
    else if (c.verdict == "skipped")
      x += "      <skipped message=\"" + Xml(c.reason) + "\"/>\n";
    else if (!text.empty())
      x += "      <system-out>" + Xml(text) + "</system-out>\n";
    x += "    </testcase>\n";
  }
  x += "  </testsuite>\n</testsuites>\n";
  return Save(path, x, why);
}

// Saving an empty text tests the path by really opening it, so a file already there is emptied,
// and stays empty until a report is written over it.
bool Writable(const std::string& path, std::string* why) { return Save(path, "", why); }

}  // namespace tool
