// The plan of one dump, as the layout works it out, and the fast line writers that take it.
//
// Fast lines are the leading lines of digits alone; each ends at least kLineSlack bytes before
// the room the output has does, and no later than the part of it being written. Their stores may
// reach up to 16 bytes past the cursor; whatever they leave there is overwritten, since every byte
// from the cursor on is written later.
#pragma once

#include <cstdint>

namespace korrin::hex {

// Texts up to this length take one 16-byte store on fast lines.
constexpr uint32_t kShortTextLimit = 16;
// How close to the end of what is written a fast line may end: more than any store reaches
// past its line.
constexpr uint32_t kLineSlack = 2 * kShortTextLimit;

struct LineText {
  const char* bytes;
  uint32_t length;
  char padded[kShortTextLimit];  // the text and zeros after it, when it is short
};

// Every length and stream position fits in 32 bits once the layout is accepted: the whole dump
// is at most kHexDumpMaxLength bytes and the stream its lines read is no longer than the dump.
struct DumpPlan {
  const uint8_t* input;
  uint32_t digitCount;  // 2 per input byte
  uint32_t hexlen;
  uint32_t linelen;
  uint32_t lineDigits;  // stream characters per line
  uint32_t lineLength;  // bytes per line of output
  uint32_t length;      // bytes written: the whole dump or its first bytes
  uint32_t room;        // bytes the output has room for: `length` and any slack after it
  uint32_t lineCount;   // lines those bytes reach into
  LineText linestart;
  LineText lineend;
  LineText spacer;
  LineText seam;  // lineend then linestart: what lies between two lines; padded when short
  const char* filler;
  uint32_t fillerLength;
  const char* end;  // one past the last byte written
};

// Writes as many lines, from the first, as the fast writers may from `out` on, moves `out`
// past them and returns their number (0: the lines are all the exact writer's). `allowSsse3`
// false keeps to SSE2 whatever the processor offers.
uint32_t WriteFastLines(const DumpPlan& plan, char*& out, bool allowSsse3);

}  // namespace korrin::hex
