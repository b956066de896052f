// The global method table as the tests see it: the plug-in's own GlobalMethodTable, the one
// list of the global methods, and a comparison that names every row that differs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {

// The declaration of every row of GlobalMethodTable, in row order.
std::vector<std::string> TableDeclarations();

// Success when `seen` equals `expected` row for row; otherwise a failure that names every
// differing row with both texts, and every row missing or extra (GoogleTest's own message for
// two vectors stops after 32 elements and doesn't say where they differ).
testing::AssertionResult SameRows(const std::vector<std::string>& seen,
                                  const std::vector<std::string>& expected);

// SameRows against the table's declarations.
testing::AssertionResult SameRowsAsTheTable(const std::vector<std::string>& seen);

}  // namespace host
