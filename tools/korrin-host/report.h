// What check --run found, as one record, and the two files a CI reads it from: JSON
// (--report) and JUnit XML (--junit). Both are made from the same record, so they never
// disagree with each other or with the text lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tool {

struct ReportFinding {
  std::string id;                    // a row of host/checks.h
  std::optional<std::string> entry;  // nullopt: the plug-in as a whole (its registration)
  std::string severity;              // "fault" or "note"
  std::string message;
};

struct ReportEntry {
  std::string name;         // Fac, folderitem.PathLength, TimeZone.Constructor
  std::string declaration;  // as registered
  std::uint64_t calls = 0;
  std::string verdict;  // pass, fault, crash, hang, skipped
  std::string reason;   // for skipped: why
  double seconds = 0;
};

struct RunReport {
  std::string tool;  // korrin-host 1.0.0
  std::string plugin;
  std::uint64_t seed = 0;
  std::uint64_t callsPerEntry = 0;
  std::uint64_t seconds = 0;  // 0: no limit
  std::uint32_t timeoutMs = 0;
  bool strict = false;
  std::vector<std::string> skip;
  std::vector<ReportFinding> faults;
  std::vector<ReportEntry> entries;
  int exitCode = 0;
};

// Writes the file; false (and why) when it can't be written.
bool WriteJsonReport(const RunReport& r, const std::string& path, std::string* why);
bool WriteJunitReport(const RunReport& r, const std::string& path, std::string* why);
// Whether the file can be written (it is made, empty), asked before the run.
bool Writable(const std::string& path, std::string* why);

}  // namespace tool
