// Hexstring, the host's side of the dump: reads the host strings, finds from the layout how
// much of the dump the result keeps, writes that into the one scratch buffer the call takes (on
// its stack when small) and hands it to the host by its length.
#include "methods/hexstring.h"

#include <cstddef>

#include "core/host_strings.h"
#include "methods/hex_dump.h"
#include "platform/platform.h"

namespace korrin {

namespace {

// Scratch up to this size lies on the stack.
constexpr size_t kFrameScratchBytes = 4096;

ByteText TextOf(HostString s) { return {HostStringText(s), HostStringLength(s)}; }

}  // namespace

// Nil for a nil `input`, a `hexlen` or `linelen` of 0 or less, an empty dump, a dump longer
// than a host string can be, or when storage or the host string can't be had. Nil texts read
// as empty ones; the result ends at the dump's first NUL byte.
HostString Hexstring(HostString input, int32_t hexlen, int32_t linelen, HostString linestart,
                     HostString lineend, HostString spacer, HostString filler) {
  if (input == nullptr || hexlen <= 0 || linelen <= 0) return nullptr;
  const HexDumpLayout layout{.input = TextOf(input),
                             .hexlen = hexlen,
                             .linelen = linelen,
                             .linestart = TextOf(linestart),
                             .lineend = TextOf(lineend),
                             .spacer = TextOf(spacer),
                             .filler = TextOf(filler)};
  // The result keeps the dump up to its first NUL, which the layout alone places: only those
  // bytes are formatted and handed over. The layout is worked out once for both.
  const HexDump dump(layout);
  const int64_t length = dump.TextLength();
  if (length <= 0) return nullptr;  // nothing before the first NUL, or too long for a host string

  // The scratch holds the bytes and the slack the writer may overwrite after them; a small one
  // lies in this call's frame, a larger one is taken for the call and freed before returning.
  const auto size = static_cast<size_t>(length + kHexDumpSlack);
  char frameScratch[kFrameScratchBytes];
  char* out =
      size <= sizeof frameScratch ? frameScratch : static_cast<char*>(platform::TakeScratch(size));
  if (out == nullptr) return nullptr;
  dump.WriteWithSlack(length, out);
  HostString result = MakeHostStringFromBytes(out, static_cast<int32_t>(length), 0);
  if (out != frameScratch) platform::FreeScratch(out);
  return result;
}
constexpr char kHexstringDeclaration[] =
    "Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
    "lineend as string, spacer as string,filler as string) as string";

}  // namespace korrin
