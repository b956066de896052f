// Hexstring, the host's side of the dump: reads the host strings, sizes the output once,
// writes it into the one buffer the call takes and hands it to the host as text.
#include "methods/hexstring.h"

#include <cstddef>
#include <cstdlib>

#include "core/host_strings.h"
#include "methods/hex_dump.h"

namespace korrin {

namespace {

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
  const int64_t length = HexDumpLength(layout);
  if (length <= 0) return nullptr;  // no line at all, or too long for a host string

  const auto size = static_cast<size_t>(length);  // at most 2147483647: the NUL still fits
  auto* out = static_cast<char*>(std::malloc(size + 1));
  if (out == nullptr) return nullptr;
  WriteHexDump(layout, out);
  out[size] = '\0';
  HostString result = MakeHostString(out, 0);  // up to the first NUL: the texts may hold one
  std::free(out);
  return result;
}
constexpr char kHexstringDeclaration[] =
    "Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
    "lineend as string, spacer as string,filler as string) as string";

}  // namespace korrin
