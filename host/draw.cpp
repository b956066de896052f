/*
 * Draws random test values from a Draw the caller passes in. Integers and doubles mix a table of
 * edge values with ordinary numbers and raw bits; byte strings choose a length and a content
 * separately; paths come mostly from a table. The generator is the one shared state, and each draw
 * moves it on. Adding a draw, reordering draws or changing a table's length therefore changes the
 * values a seed gives from there on.
 */
#include "draw.h"

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>

namespace host {
namespace {

// Draw::From picks by remainder of the table's length, so a new entry also shifts which old entry
// a seed picks.
constexpr std::int32_t kIntegerEdges[] = {
    0,          1,           -1,         2,          -2,        7,         8,
    15,         16,          30,         31,         32,        33,        63,
    64,         -30,         -31,        -32,        -33,       255,       256,
    -256,       65535,       65536,      -65536,     0x7FFF,    0x8000,    0x10001,
    0x40000000, -0x40000000, 0x7FFFFFF0, 0x7FFFFFFE, INT32_MAX, INT32_MIN, INT32_MIN + 1,
    -0x7FFFFFF0};

constexpr std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

// A third of the draws each: a table value, a small number, any 32 bits.
std::int32_t DrawInteger(Draw& d) {
  switch (d.Below(3)) {
    case 0:
      return d.From(kIntegerEdges);
    case 1:
      // Below(129) gives 0 to 128, so this is -64 to 64 with both ends included.
      return static_cast<std::int32_t>(d.Below(129)) - 64;
    default:
      return static_cast<std::int32_t>(d.Bits32());
  }
}

// A quarter of the draws each: a table value, a fixed-point fraction, a number of any magnitude,
// any 64 bits.
std::uint64_t DrawDoubleBits(Draw& d) {
  using Limits = std::numeric_limits<double>;
  static constexpr std::uint64_t kEdges[] = {Bits(0.0),
                                             Bits(-0.0),
                                             Bits(1.0),
                                             Bits(-1.0),
                                             Bits(0.5),
                                             Bits(2.0),
                                             Bits(0.0009),
                                             Bits(0.001),
                                             Bits(0.0015),
                                             Bits(22.0),
                                             Bits(-22.0),
                                             Bits(710.5),
                                             Bits(-710.5),
                                             Bits(255.999),
                                             Bits(256.0),
                                             Bits(1e16),
                                             Bits(1e300),
                                             Bits(-1e300),
                                             Bits(Limits::infinity()),
                                             Bits(-Limits::infinity()),
                                             Bits(Limits::max()),
                                             Bits(Limits::lowest()),
                                             Bits(Limits::min()),
                                             Bits(Limits::denorm_min()),
                                             Bits(-Limits::denorm_min()),
                                             Bits(Limits::epsilon()),
                                             Bits(1.0 + Limits::epsilon()),
                                             Bits(1.0 - Limits::epsilon() / 2),
                                             0x3CB0000000000000,  // 2^-52
                                             0x7FF8000000000000,  // quiet NaN
                                             0xFFF8000000000000,  // negative quiet NaN
                                             0x7FF0000000000001,  // signalling NaN
                                             0x7FFFFFFFE0000000,
                                             Bits(4294967.295),
                                             Bits(9.3e15),
                                             Bits(2147483647.0),
                                             Bits(-2147483648.0),
                                             Bits(4294967296.0)};
  switch (d.Below(4)) {
    case 0:
      return d.From(kEdges);
    case 1:
      // A signed 32-bit integer over 2^16: from -32768 to just under 32768 in steps of 1/65536,
      // which a double holds exactly.
      return Bits(static_cast<double>(static_cast<std::int32_t>(d.Bits32())) / 65536.0);
    case 2:
      // A fraction from -0.5 to just under 0.5, scaled by 2^-1074 to 2^1025: the results reach
      // from zero and the subnormals to the edge of overflow.
      return Bits(std::ldexp(static_cast<double>(d.Bits32()) / 4294967296.0 - 0.5,
                             static_cast<int>(d.Below(2100)) - 1074));
    default:
      return d.Bits64();
  }
}

// Redraws until a double is short or out of range. A draw of 0.5 seconds is thrown away; 0.001 or
// -1.0 is returned with its bits untouched.
std::uint64_t DrawShortWaitBits(Draw& d) {
  for (;;) {
    const std::uint64_t bits = DrawDoubleBits(d);
    const double t = std::bit_cast<double>(bits);
    // Written as "not at least" so that NaN, which fails any comparison, is returned like the
    // negative times. Above 1e16 seconds the milliseconds no longer fit in 63 bits.
    if (!(t >= 0.002) || t > 1e16) return bits;
    // Three in ten rejected draws become a short wait in whole microseconds, which also keeps the
    // loop from running long.
    if (d.Chance(30)) return Bits(static_cast<double>(d.Below(2000)) * 1e-6);  // 0 to 1.999 ms
  }
}

// Of 20 draws on average 2 are empty, 12 have 1 to 16 bytes, 4 have 17 to 316, and one each lies
// near 4 KiB and 64 KiB.
std::string DrawBytes(Draw& d) {
  std::size_t n;
  switch (d.Below(20)) {
    case 0:
    case 1:
      n = 0;
      break;
    case 2:
      // 4096 to 4099 bytes.
      n = 4096 + d.Below(4);
      break;
    case 3:
      // 65535 to 65537 bytes, so one below, at and one above 64 KiB.
      n = 65536 - 1 + d.Below(3);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      n = 17 + d.Below(300);
      break;
    default:
      n = 1 + d.Below(16);
      break;
  }
  std::string bytes(n, '\0');
  switch (d.Below(4)) {
    case 0:
      break;  // zeros
    case 1:
      std::fill(bytes.begin(), bytes.end(), '\xFF');
      break;
    case 2:
      for (char& c : bytes) c = static_cast<char>('A' + d.Below(26));
      break;
    default:
      // Takes the low byte of one draw per character, so long random strings move the generator
      // far on. NULs can occur.
      for (char& c : bytes) c = static_cast<char>(d.Bits32());
      break;
  }
  return bytes;
}

std::string DrawPath(Draw& d) {
  static constexpr const char* kPaths[] = {
      "C:\\",     "C:\\windows", "C:\\windows\\system32\\kernel32.dll",
      "Z:\\",     "Z:\\tmp",     "Z:\\tmp\\",
      "Q:\\",     "C:",          "",
      "relative", "a\\b\\c",     "C:\\does\\not\\exist",
      "\\",       "/",           ".",
      "..",       "C:\\\\",      "C:/windows"};
  // Table paths return before the test for two leading slashes, so none may be added that starts
  // with two.
  if (d.Chance(70)) return d.From(kPaths);
  std::string path = DrawBytes(d);
  // Half of the long ones are cut to exactly 260 bytes, so both that length and longer paths come
  // up.
  if (path.size() > 260 && d.Chance(50)) path.resize(260);
  // No network names: a path that starts with two slashes would ask the network for a server.
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/'))
    path[0] = 'x';
  return path;
}

}  // namespace host
