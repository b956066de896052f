// The hex dump's worked cases: layouts and the dump each gives, written out by hand, one row per
// rule of the layout. The kernel's tests run every row on each writer and on the reference
// (test_hex_dump), Hexstring's through the host (test_hexstring): a rule changed here is
// changed for both.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "reference/hex_dump.h"

namespace korrin {

struct HexDumpWorkedCase {
  reference::ReferenceHexDumpArgs layout;
  std::string_view dump;  // the whole dump, NULs and all
};

std::span<const HexDumpWorkedCase> HexDumpWorkedCases();

// "(input, hexlen, linelen, linestart, lineend, spacer, filler)", each text quoted and escaped,
// and cut after its first 40 bytes.
std::string Describe(const reference::ReferenceHexDumpArgs& layout);

}  // namespace korrin
