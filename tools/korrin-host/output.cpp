#include "output.h"

#include <cstdio>

namespace tool {
namespace {
char activity[256] = "starting";
}  // namespace

Failure UsageError(std::string message) { return Failure{kExitUsage, std::move(message), true}; }
Failure BadInput(std::string message) { return Failure{kExitUsage, std::move(message), false}; }

void Out(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

void Err(const std::string& line) {
  std::fflush(stdout);
  std::fputs(("korrin-host: " + line + "\n").c_str(), stderr);
}

void Flush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

bool ReportFaults(const std::vector<std::string>& findings) {
  for (const std::string& f : findings) Err("fault: " + f);
  return !findings.empty();
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void SetActivity(const std::string& what) {
  std::snprintf(activity, sizeof activity, "%s", what.c_str());
}

const char* CurrentActivity() { return activity; }

}  // namespace tool
