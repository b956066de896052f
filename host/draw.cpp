#include "draw.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace host {
namespace {

constexpr std::int32_t kIntegerEdges[] = {
    0,          1,           -1,         2,          -2,        7,         8,
    15,         16,          30,         31,         32,        33,        63,
    64,         -30,         -31,        -32,        -33,       255,       256,
    -256,       65535,       65536,      -65536,     0x7FFF,    0x8000,    0x10001,
    0x40000000, -0x40000000, 0x7FFFFFF0, 0x7FFFFFFE, INT32_MAX, INT32_MIN, INT32_MIN + 1,
    -0x7FFFFFF0};

double FromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

std::int32_t DrawInteger(Draw& d) {
  switch (d.Below(3)) {
    case 0:
      return d.From(kIntegerEdges);
    case 1:
      return static_cast<std::int32_t>(d.Below(129)) - 64;
    default:
      return static_cast<std::int32_t>(d.Bits32());
  }
}

double DrawDouble(Draw& d) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double edges[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          2.0,
                          0.0009,
                          0.001,
                          0.0015,
                          22.0,
                          -22.0,
                          710.5,
                          -710.5,
                          255.999,
                          256.0,
                          1e16,
                          1e300,
                          -1e300,
                          kInf,
                          -kInf,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::epsilon(),
                          1.0 + std::numeric_limits<double>::epsilon(),
                          1.0 - std::numeric_limits<double>::epsilon() / 2,
                          FromBits(0x3CB0000000000000),  // 2^-52
                          FromBits(0x7FF8000000000000),  // quiet NaN
                          FromBits(0xFFF8000000000000),  // negative quiet NaN
                          FromBits(0x7FF0000000000001),  // signalling NaN
                          FromBits(0x7FFFFFFFE0000000),
                          4294967.295,
                          9.3e15,
                          2147483647.0,
                          -2147483648.0,
                          4294967296.0};
  switch (d.Below(4)) {
    case 0:
      return edges[d.Below(std::size(edges))];
    case 1:
      return static_cast<double>(static_cast<std::int32_t>(d.Bits32())) / 65536.0;
    case 2:
      return std::ldexp(static_cast<double>(d.Bits32()) / 4294967296.0 - 0.5,
                        static_cast<int>(d.Below(2100)) - 1074);
    default:
      return FromBits(d.Bits64());
  }
}

double DrawShortWait(Draw& d) {
  for (;;) {
    const double t = DrawDouble(d);
    if (!(t >= 0.002) || t > 1e16) return t;
    if (d.Chance(30)) return static_cast<double>(d.Below(2000)) * 1e-6;  // 0 to 1.999 ms
  }
}

std::string DrawBytes(Draw& d) {
  std::size_t n;
  switch (d.Below(20)) {
    case 0:
    case 1:
      n = 0;
      break;
    case 2:
      n = 4096 + d.Below(4);
      break;
    case 3:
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
  if (d.Chance(70)) return d.From(kPaths);
  std::string path = DrawBytes(d);
  if (path.size() > 260 && d.Chance(50)) path.resize(260);
  // No network names: a path that starts with two slashes would ask the network for a server.
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/'))
    path[0] = 'x';
  return path;
}

}  // namespace host
