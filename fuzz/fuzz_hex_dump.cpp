// Differential fuzz target: WriteHexDump and WriteHexDumpBaseline against the plain reference
// formatter, byte for byte, on layouts decoded from the fuzz data; and HexDumpTextLength, which
// places the dump's first NUL from the layout, against a scan of the reference dump, with the
// dump written up to that point alone. The texts and the filler may hold NULs anywhere.
//   byte 0: hexlen + 2 (mod 64), so -2 to 61
//   byte 1: linelen + 2 (mod 64), so -2 to 61
//   byte 2: bit 0 multiplies a positive linelen by 16 (long lines, long runs of filler groups)
//   then linestart, lineend, spacer, filler: each a length byte (mod 33) and that many bytes
//   the rest: the input
// Lengths stay small enough that a dump is at most a few MB.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "methods/hex_dump.h"
#include "reference/hex_dump.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;

  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::string_view Take(size_t count) {
    if (count > size) count = size;
    const std::string_view taken(reinterpret_cast<const char*>(data), count);
    data += count;
    size -= count;
    return taken;
  }
};

korrin::ByteText Text(std::string_view text) {
  return {text.data(), static_cast<int32_t>(text.size())};
}

[[noreturn]] void Mismatch(const char* what) {
  std::fprintf(stderr, "hex dump mismatch: %s\n", what);
  std::abort();
}

using Writer = void (*)(const korrin::HexDumpLayout&, int64_t, char*);

// The dump's first `count` bytes through `write`, into an allocation of exactly that size:
// ASan sees any store past them.
void CheckPrefix(const korrin::HexDumpLayout& layout, const std::string& expected, size_t count,
                 Writer write, const char* name) {
  std::unique_ptr<char[]> out(new char[count]);
  write(layout, static_cast<int64_t>(count), out.get());
  if (std::memcmp(out.get(), expected.data(), count) != 0) Mismatch(name);
}

void Check(const korrin::HexDumpLayout& layout, const std::optional<std::string>& expected,
           Writer write, const char* name) {
  const int64_t length = korrin::HexDumpLength(layout);
  if (!expected) {
    if (length != -1) Mismatch("length given where the reference refuses the layout");
    if (korrin::HexDumpTextLength(layout) != -1) Mismatch("text length of a refused layout");
    return;
  }
  if (length != static_cast<int64_t>(expected->size())) Mismatch("length");
  const size_t text = std::min(expected->find('\0'), expected->size());  // by looking
  if (korrin::HexDumpTextLength(layout) != static_cast<int64_t>(text)) Mismatch("text length");
  CheckPrefix(layout, *expected, expected->size(), write, name);
  CheckPrefix(layout, *expected, text, write, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader reader{data, size};
  const int32_t hexlen = reader.Byte() % 64 - 2;
  int32_t linelen = reader.Byte() % 64 - 2;
  if ((reader.Byte() & 1) != 0 && linelen > 0) linelen *= 16;
  const std::string_view linestart = reader.Take(reader.Byte() % 33);
  const std::string_view lineend = reader.Take(reader.Byte() % 33);
  const std::string_view spacer = reader.Take(reader.Byte() % 33);
  const std::string_view filler = reader.Take(reader.Byte() % 33);
  const std::string_view input = reader.Take(reader.size);

  const std::optional<std::string> expected = korrin::reference::ReferenceHexDump(
      {input, hexlen, linelen, linestart, lineend, spacer, filler});
  const korrin::HexDumpLayout layout{Text(input),   hexlen,       linelen,     Text(linestart),
                                     Text(lineend), Text(spacer), Text(filler)};
  Check(layout, expected, korrin::WriteHexDump, "WriteHexDump");
  Check(layout, expected, korrin::WriteHexDumpBaseline, "WriteHexDumpBaseline");
  return 0;
}
