/*
 * Picks the names of the Call entries out of the host's log, in log order.
 */
#include "tests/support/service_calls.h"

namespace host {

std::vector<std::string> ServiceCallNames(const Host& h) {
  std::vector<std::string> names;
  for (const LogEntry& entry : h.Log()) {
    if (entry.kind == LogEntry::Call) names.push_back(entry.name);
  }
  return names;
}

}  // namespace host
