// Differential fuzz target: WriteHexDump, WriteHexDumpBaseline and HexDump::WriteWithSlack
// against the plain reference formatter, byte for byte, on layouts decoded from the fuzz data;
// and HexDumpTextLength, which places the dump's first NUL from the layout, against a scan of
// the reference dump, with the dump written up to that point alone. The texts and the filler
// may hold NULs anywhere.
//   hexlen, then linelen: a byte b below 250 gives b - 2 (so -2 to 247); from 250 on, it and
//     the next byte give 248 + (b - 250) * 64 + next % 64 (so 248 to 567)
//   then a byte whose bit 0 multiplies a positive linelen by 16 when hexlen is 16 or less
//     (long lines, long runs of filler groups)
//   then linestart, lineend, spacer, filler: each a length byte (mod 41) and that many bytes
//   the rest: the input
// A layout whose dump, or whose digit stream in the reference (two digits a byte, then
// linelen x hexlen fillers), would pass kLimit bytes is not checked.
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

  int32_t Size() {
    const uint8_t b = Byte();
    if (b < 250) return b - 2;
    return 248 + (b - 250) * 64 + Byte() % 64;
  }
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

void WriteWithSlack(const korrin::HexDumpLayout& layout, int64_t count, char* out) {
  korrin::HexDump(layout).WriteWithSlack(count, out);
}

// The dump's first `count` bytes through `write`, into an allocation of exactly that size and
// the `slack` the writer may overwrite: ASan sees any store past them.
void CheckPrefix(const korrin::HexDumpLayout& layout, const std::string& expected, size_t count,
                 Writer write, const char* name, size_t slack) {
  std::unique_ptr<char[]> out(new char[count + slack]);
  write(layout, static_cast<int64_t>(count), out.get());
  if (std::memcmp(out.get(), expected.data(), count) != 0) Mismatch(name);
}

void Check(const korrin::HexDumpLayout& layout, const std::optional<std::string>& expected,
           Writer write, const char* name, size_t slack = 0) {
  const int64_t length = korrin::HexDumpLength(layout);
  if (!expected) {
    if (length != -1) Mismatch("length given where the reference refuses the layout");
    if (korrin::HexDumpTextLength(layout) != -1) Mismatch("text length of a refused layout");
    return;
  }
  if (length != static_cast<int64_t>(expected->size())) Mismatch("length");
  const size_t text = std::min(expected->find('\0'), expected->size());  // by looking
  if (korrin::HexDumpTextLength(layout) != static_cast<int64_t>(text)) Mismatch("text length");
  CheckPrefix(layout, *expected, expected->size(), write, name, slack);
  CheckPrefix(layout, *expected, text, write, name, slack);
}

// Dumps past a few hundred KiB cost the fuzzer far more than they teach it: the writers work
// in stretches of at most 64 KiB (the periodic copies), which smaller dumps already pass.
constexpr uint64_t kLimit = 256 << 10;

bool TooLarge(const korrin::reference::ReferenceHexDumpArgs& args) {
  if (args.hexlen <= 0 || args.linelen <= 0) return false;  // refused at once
  const uint64_t length = korrin::reference::ReferenceHexDumpLength(args);
  if (length > 2147483647) return false;  // refused before any work, so checked
  const uint64_t copies =
      uint64_t{static_cast<uint32_t>(args.linelen)} * uint64_t{static_cast<uint32_t>(args.hexlen)};
  const uint64_t stream =
      2 * uint64_t{args.input.size()} + copies * std::max<uint64_t>(args.filler.size(), 1);
  return length > kLimit || stream > kLimit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader reader{data, size};
  const int32_t hexlen = reader.Size();
  int32_t linelen = reader.Size();
  if ((reader.Byte() & 1) != 0 && linelen > 0 && hexlen <= 16) linelen *= 16;
  const std::string_view linestart = reader.Take(reader.Byte() % 41);
  const std::string_view lineend = reader.Take(reader.Byte() % 41);
  const std::string_view spacer = reader.Take(reader.Byte() % 41);
  const std::string_view filler = reader.Take(reader.Byte() % 41);
  const std::string_view input = reader.Take(reader.size);

  const korrin::reference::ReferenceHexDumpArgs args{input,   hexlen, linelen, linestart,
                                                     lineend, spacer, filler};
  if (TooLarge(args)) return 0;
  const std::optional<std::string> expected = korrin::reference::ReferenceHexDump(args);
  const korrin::HexDumpLayout layout{Text(input),   hexlen,       linelen,     Text(linestart),
                                     Text(lineend), Text(spacer), Text(filler)};
  Check(layout, expected, korrin::WriteHexDump, "WriteHexDump");
  Check(layout, expected, korrin::WriteHexDumpBaseline, "WriteHexDumpBaseline");
  Check(layout, expected, WriteWithSlack, "HexDump::WriteWithSlack", korrin::kHexDumpSlack);
  return 0;
}
