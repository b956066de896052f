// A plain hexadecimal dump to check the fast one against: it builds the digit stream and the
// filler copies in memory exactly as Hexstring is described, so it suits small layouts only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korrin::reference {

struct ReferenceHexDumpArgs {
  std::string_view input;
  int32_t hexlen;
  int32_t linelen;
  std::string_view linestart;
  std::string_view lineend;
  std::string_view spacer;
  std::string_view filler;
};

// The dump, or nothing when hexlen or linelen is 0 or less or the dump would be longer than
// 2147483647 bytes. Throws std::length_error when the stream it builds would pass
// kReferenceStreamLimit bytes: a layout too big for this formatter.
std::optional<std::string> ReferenceHexDump(const ReferenceHexDumpArgs& args);

// The dump's length counted by its lines, saturating at UINT64_MAX; hexlen and linelen must be
// positive. Reads the lengths only: any layout, however large.
uint64_t ReferenceHexDumpLength(const ReferenceHexDumpArgs& args);

inline constexpr uint64_t kReferenceStreamLimit = uint64_t{1} << 28;

}  // namespace korrin::reference
