// Hexstring, the host's side of the dump: reads the host strings, finds from the layout how
// much of the dump the result keeps, writes that into the one buffer the call takes and hands
// it to the host by its length.
#include "methods/hexstring.h"

#include <cstddef>
#include <cstdlib>

#include "core/host_strings.h"
#include "methods/hex_dump.h"

namespace korrin {

namespace {

ByteText TextOf(HostString s) { return {HostStringText(s), HostStringLength(s)}; }

}  // namespace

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
  // bytes are taken, formatted and handed over.
  const int64_t length = HexDumpTextLength(layout);
  if (length <= 0) return nullptr;  // nothing before the first NUL, or too long for a host string

  auto* out = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
  if (out == nullptr) return nullptr;
  WriteHexDump(layout, length, out);
  HostString result = MakeHostStringFromBytes(out, static_cast<int32_t>(length), 0);
  std::free(out);
  return result;
}
constexpr char HexstringDeclaration[] =
    "Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
    "lineend as string, spacer as string,filler as string) as string";

}  // namespace korrin
