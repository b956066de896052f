// The hex dump's fast lines: which of the eight writers takes them, by the layout and by what
// the processor offers, and how many lines they may take. The template writer is in
// hex_dump_fast_template.cpp, the seven dedicated to one kind of layout (five of SSE2 alone,
// and SSSE3 twins of two of them) in hex_dump_fast_writers.cpp.
#include "methods/hex_dump_fast.h"

#include <cpuid.h>

#include <algorithm>
#include <cstdint>

#include "methods/hex_dump_fast_writers.h"

namespace korrin::hex {

namespace {

// Asks the processor itself, on first use: __builtin_cpu_supports would bring in the compiler
// runtime's load-time constructor, and nothing may run when the library is loaded. The answer
// never changes, so it is kept once known.
bool HasSsse3() {
  static constinit int known = -1;
  if (known < 0) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    known = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0 ? 1 : 0;
  }
  return known == 1;
}

// Whether the template writer takes the layout's fast lines (`ssse3`: SSSE3 allowed and there).
// Two kinds of layout keep their dedicated writers, which are faster still: lines of digits
// alone in whole 16-byte steps, encoded straight into the output, and bytes of two digits with
// a one-byte spacer, 16 to a line or a multiple of 16.
bool UsesTemplate(const DumpPlan& plan, bool ssse3) {
  if (!ssse3 || plan.lineLength > kTemplateBytes) return false;
  const bool shortTexts =
      plan.linestart.length <= kShortTextLimit && plan.lineend.length <= kShortTextLimit;
  const bool dedicated = (plan.spacer.length == 0 && plan.lineDigits % 32 == 0) ||
                         (plan.hexlen == 2 && plan.spacer.length == 1 && plan.linelen % 16 == 0);
  return !(shortTexts && dedicated);
}

// How many lines, from the first, the fast writers may write.
uint32_t FastLineCount(const DumpPlan& plan, bool usesTemplate) {
  if (plan.room < kLineSlack) return 0;
  if (!usesTemplate &&
      (plan.linestart.length > kShortTextLimit || plan.lineend.length > kShortTextLimit ||
       plan.spacer.length > kShortTextLimit))
    return 0;
  // The lines wholly within the digits and within `length`: all lineCount lines, or all but the
  // last, since `length` reaches into the last and the digits reach into every line it reaches.
  // Worked out without a division, which would cost a short call more than the rest of this.
  const uint64_t lines = plan.lineCount;
  const bool lastIsWhole =
      lines * plan.lineDigits <= plan.digitCount && lines * plan.lineLength <= plan.length;
  const uint32_t wholeLines = plan.lineCount - (lastIsWhole ? 0 : 1);
  if (plan.room - kLineSlack >= plan.length) return wholeLines;  // the slack holds the overhang
  return std::min(wholeLines, (plan.room - kLineSlack) / plan.lineLength);
}

// Writes the first `lines` lines with the writer for the layout.
char* WriteLines(const DumpPlan& plan, uint32_t lines, char* out, bool ssse3, bool usesTemplate) {
  if (usesTemplate) return WriteTemplateLines(plan, lines, out);
  if (plan.spacer.length == 0) {
    if (ssse3) return WriteContiguousLinesSsse3(plan, lines, out);
    return WriteContiguousLines(plan, lines, out);
  }
  if (plan.hexlen == 2 && plan.spacer.length == 1) {
    if (ssse3) return WriteSpacedPairLinesSsse3(plan, lines, out);
    return WriteSpacedPairLinesSse2(plan, lines, out);
  }
  if (plan.hexlen + plan.spacer.length <= 16) return WriteUnitGroupLines(plan, lines, out);
  if (plan.hexlen <= kShortTextLimit) return WriteWindowedGroupLines(plan, lines, out);
  return WriteLongGroupLines(plan, lines, out);
}

}  // namespace

uint32_t WriteFastLines(const DumpPlan& plan, char*& out, bool allowSsse3) {
  const bool ssse3 = allowSsse3 && HasSsse3();
  const bool usesTemplate = UsesTemplate(plan, ssse3);
  const uint32_t lines = FastLineCount(plan, usesTemplate);
  if (lines != 0) out = WriteLines(plan, lines, out, ssse3, usesTemplate);
  return lines;
}

}  // namespace korrin::hex
