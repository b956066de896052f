// The tables that a benchmark program and its timing program both print, each from figures
// that either measured its own way: the layout and size tables of the hex dump, and the
// integer table. Each ratio is of medians.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

// One layout: the kernel's time and the call's own time, each over a warm memcpy of the
// layout's output size.
struct LayoutTableRow {
  const char* name;
  size_t output;  // bytes
  double kernel, call;
};

inline void PrintLayoutTable(size_t input, const std::vector<LayoutTableRow>& rows) {
  std::printf(
      "\nlayout table, %zu KiB warm input (time / warm memcpy of the output; in brackets "
      "that over the first row's; goal <= 1.2 at kernel and call):\n",
      input / 1024);
  std::printf("  %-34s %8s %18s %18s\n", "layout", "output", "kernel", "call, own");
  for (const LayoutTableRow& row : rows) {
    std::printf("  %-34s %8zu %8.2f (%6.2f) %8.2f (%6.2f)\n", row.name, row.output, row.kernel,
                row.kernel / rows.front().kernel, row.call, row.call / rows.front().call);
  }
}

// One input size: seconds per call of the call's own time, of a scratch buffer of the output's
// size taken, written and freed in the same loop, and of the least-work call.
struct SizeTableRow {
  size_t input;  // bytes
  double own, scratch, leastWork;
};

inline void PrintSizeTable(const std::vector<SizeTableRow>& rows) {
  std::printf(
      "\nsize table, layout (2,16,...) (own time per call / take + write + free of the "
      "output's size in the same loop; goal <= 2):\n");
  for (const SizeTableRow& row : rows) {
    std::printf(
        "  input %6zu B: own %8.3f us, take+write+free %8.3f us, ratio %6.2f; "
        "least-work call %8.3f us, own / that %6.2f\n",
        row.input, row.own * 1e6, row.scratch * 1e6, row.own / row.scratch, row.leastWork * 1e6,
        row.own / row.leastWork);
  }
}

// One integer method: seconds per call of the registered function and of the least-work
// functions of its calling convention, in the program and in a library of their own, all
// called the same way: the medians of the samples and, where the program keeps them (the
// timing programs), the best.
struct IntegerTableRow {
  const char* name;
  double method, leastWork, libraryLeastWork;
  double bestMethod = 0, bestLeastWork = 0, bestLibraryLeastWork = 0;
};

inline void PrintIntegerTable(const char* where, const std::vector<IntegerTableRow>& rows) {
  std::printf(
      "\ninteger methods, %s (time per call / a least-work function of the same calling "
      "convention, in the program and in a library of its own; medians, the best samples' in "
      "brackets; goal <= 1.5):\n",
      where);
  for (const IntegerTableRow& row : rows) {
    std::printf("  %-16s %6.2f ns / %6.2f ns = %5.2f", row.name, row.method * 1e9,
                row.leastWork * 1e9, row.method / row.leastWork);
    if (row.bestMethod > 0) std::printf(" (%5.2f)", row.bestMethod / row.bestLeastWork);
    std::printf(";  / library's %6.2f ns = %5.2f", row.libraryLeastWork * 1e9,
                row.method / row.libraryLeastWork);
    if (row.bestMethod > 0) std::printf(" (%5.2f)", row.bestMethod / row.bestLibraryLeastWork);
    std::printf("\n");
  }
}

}  // namespace bench
