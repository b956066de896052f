/*
 * Copies the declarations out of the plug-in's method table and compares lists of them by
 * position, gathering all differences into one message. Since rows are matched by index, one row
 * inserted early makes the later ones differ too.
 */
#include "tests/support/global_method_rows.h"

#include <cstddef>

#include "plugin/plugin.h"

namespace host {

std::vector<std::string> TableDeclarations() {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < korrin::kGlobalMethodCount; ++row) {
    rows.push_back(korrin::GlobalMethodTable[row].declaration);
  }
  return rows;
}

testing::AssertionResult SameRows(const std::vector<std::string>& seen,
                                  const std::vector<std::string>& expected) {
  std::string differences;
  // Runs to the end of the longer list; the two length tests come first so that neither vector is
  // indexed past its end.
  for (std::size_t row = 0; row < seen.size() || row < expected.size(); ++row) {
    const std::string at = "\n  row " + std::to_string(row) + ": ";
    if (row >= expected.size()) {
      differences += at + "\"" + seen[row] + "\", past the last expected row";
    } else if (row >= seen.size()) {
      differences += at + "missing; expected \"" + expected[row] + "\"";
    } else if (seen[row] != expected[row]) {
      differences += at + "\"" + seen[row] + "\"; expected \"" + expected[row] + "\"";
    }
  }
  // Each mismatch adds text, so empty text means equal lists, two empty ones included.
  if (differences.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << seen.size() << " rows seen, " << expected.size()
                                     << " expected; they differ in" << differences;
}

testing::AssertionResult SameRowsAsTheTable(const std::vector<std::string>& seen) {
  return SameRows(seen, TableDeclarations());
}

}  // namespace host
