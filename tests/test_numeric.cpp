// The numeric functions, called through the host. Under Wine the same cases run against the
// real DLL.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "host/testing.h"
#include "tests/support/utf8_path.h"

namespace {

using Limits = std::numeric_limits<double>;

constexpr double kInf = Limits::infinity();
constexpr double kTiny = 0x1p-52;  // below this magnitude ASinH and ATanH return their argument

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }
double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

std::string Describe(const char* method, double argument) {
  char text[96];
  std::snprintf(text, sizeof text, "%s(%.17g = 0x%016" PRIx64 ")", method, argument,
                Bits(argument));
  return text;
}

class NumericTest : public host::HostTest {
 protected:
  double Apply(const char* method, double argument) { return host.Call<double>(method, argument); }
};

// Results at the edges of the domains, compared bit for bit so the sign of a zero counts.
TEST_F(NumericTest, HyperbolicEdgesHoldExactly) {
  const double subnormal = Limits::denorm_min();
  const double belowTiny = std::nextafter(kTiny, 0.0);
  const struct {
    const char* method;
    double argument, expected;
  } cases[] = {
      {"CosH", 0.0, 1.0},
      {"CosH", -0.0, 1.0},
      {"CosH", 1000.0, kInf},
      {"CosH", -1000.0, kInf},
      {"CosH", 711.0, kInf},
      {"CosH", kInf, kInf},
      {"CosH", -kInf, kInf},
      {"CosH", Limits::max(), kInf},
      {"SinH", 0.0, 0.0},
      {"SinH", -0.0, -0.0},
      {"SinH", 1000.0, kInf},
      {"SinH", -1000.0, -kInf},
      {"SinH", kInf, kInf},
      {"SinH", -kInf, -kInf},
      {"SinH", -Limits::max(), -kInf},
      {"TanH", 0.0, 0.0},
      {"TanH", -0.0, -0.0},
      {"TanH", 1000.0, 1.0},
      {"TanH", -1000.0, -1.0},
      {"TanH", 22.0, 1.0},
      {"TanH", -25.5, -1.0},
      {"TanH", kInf, 1.0},
      {"TanH", -kInf, -1.0},
      {"ACosH", 1.0, 0.0},
      {"ACosH", kInf, kInf},
      {"ASinH", 1e-300, 1e-300},
      {"ASinH", -1e-300, -1e-300},
      {"ASinH", 0.0, 0.0},
      {"ASinH", -0.0, -0.0},
      {"ASinH", subnormal, subnormal},
      {"ASinH", -subnormal, -subnormal},
      {"ASinH", belowTiny, belowTiny},
      {"ASinH", -belowTiny, -belowTiny},
      {"ASinH", kInf, kInf},
      {"ASinH", -kInf, -kInf},
      {"ATanH", 1e-300, 1e-300},
      {"ATanH", -1e-300, -1e-300},
      {"ATanH", 0.0, 0.0},
      {"ATanH", -0.0, -0.0},
      {"ATanH", subnormal, subnormal},
      {"ATanH", -subnormal, -subnormal},
      {"ATanH", belowTiny, belowTiny},
      {"ATanH", -belowTiny, -belowTiny},
      {"ATanH", 1.0, kInf},
      {"ATanH", -1.0, -kInf},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bits(Apply(c.method, c.argument)), Bits(c.expected))
        << Describe(c.method, c.argument);
  }
}

TEST_F(NumericTest, NaNArgumentsAndDomainErrorsGiveNaN) {
  const double nans[] = {Limits::quiet_NaN(), -Limits::quiet_NaN(),
                         FromBits(0x7FF0000000000001u),  // signalling
                         FromBits(0xFFFFFFFFFFFFFFFFu)};
  for (const char* method : {"CosH", "SinH", "TanH", "ACosH", "ASinH", "ATanH"}) {
    for (double nan : nans) EXPECT_TRUE(std::isnan(Apply(method, nan))) << Describe(method, nan);
  }
  const struct {
    const char* method;
    double argument;
  } domainErrors[] = {
      {"ACosH", 0.5},
      {"ACosH", 0.0},
      {"ACosH", -0.0},
      {"ACosH", -1.0},
      {"ACosH", -kInf},
      {"ACosH", std::nextafter(1.0, 0.0)},
      {"ATanH", 2.0},
      {"ATanH", -2.0},
      {"ATanH", kInf},
      {"ATanH", -kInf},
      {"ATanH", std::nextafter(1.0, 2.0)},
      {"ATanH", std::nextafter(-1.0, -2.0)},
  };
  for (const auto& c : domainErrors) {
    EXPECT_TRUE(std::isnan(Apply(c.method, c.argument))) << Describe(c.method, c.argument);
  }
}

// Inside the domains the library's values come through; near the points where the edge rules
// take over the results join them smoothly.
TEST_F(NumericTest, OrdinaryArgumentsFollowTheFunctions) {
  const struct {
    const char* method;
    double argument, expected;
  } cases[] = {
      {"CosH", 1.0, 1.5430806348152437},
      {"SinH", 1.0, 1.1752011936438014},
      {"TanH", 0.5, 0.46211715726000974},
      {"ACosH", 2.0, 1.3169578969248166},
      {"ASinH", 1.0, 0.881373587019543},
      {"ATanH", 0.5, 0.5493061443340548},
      {"SinH", -1.0, -1.1752011936438014},
      {"ATanH", -0.5, -0.5493061443340548},
      {"CosH", 710.4, 1.6663642832806494e308},
      {"SinH", -710.4, -1.6663642832806494e308},
      {"TanH", 19.0, 0.9999999999999999},
      {"ASinH", 0x1p-52, 0x1p-52},
      {"ATanH", 0x1p-52, 0x1p-52},
      {"ASinH", 1e-10, 1e-10},
  };
  for (const auto& c : cases) {
    const double result = Apply(c.method, c.argument);
    EXPECT_NEAR(result, c.expected, 4 * std::fabs(c.expected) * Limits::epsilon())
        << Describe(c.method, c.argument);
  }
}

// ACosH and ASinH from 16 on take log(2x) plus a series in 1/x^2 first; where its rounding test
// fails (about once in 2,000 arguments from 16 to 32), the form log(x + sqrt(x^2 -+ 1)) is
// tried before the slow evaluation. These arguments are such ones (found by random search),
// the first six decided by the second form, the last four not even by it, with their
// correctly rounded results from MPFR.
TEST_F(NumericTest, WhereTheSeriesPastLogOfTwiceCannotDecide) {
  const struct {
    const char* method;
    double argument, expected;
  } cases[] = {
      {"ACosH", 0x1.7f1dc256db2eap+4, 0x1.ef29b78868175p+1},
      {"ACosH", 0x1.a359fab20e527p+4, 0x1.fabd5bad7431ap+1},
      {"ACosH", 0x1.f538aee3de6b2p+4, 0x1.08ca5e36b22efp+2},
      {"ASinH", 0x1.17706145bec57p+4, 0x1.c6eebf9d133e4p+1},
      {"ASinH", -0x1.33d85a6bcfc7fp+4, -0x1.d34e653363722p+1},
      {"ASinH", 0x1.57bc8a24301ffp+4, 0x1.e167a107b5653p+1},
      {"ACosH", 0x1.4cfc1f74a4578p+5, 0x1.1afc7327ae701p+2},
      {"ACosH", 0x1.a7dcb59364c1p+5, 0x1.2a6effc0e23ecp+2},
      {"ASinH", 0x1.641f40a762693p+4, 0x1.e5ee5927642fcp+1},
      {"ASinH", -0x1.c9ab05f6a1a7bp+5, -0x1.2f5af353f6aap+2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bits(Apply(c.method, c.argument)), Bits(c.expected))
        << Describe(c.method, c.argument);
  }
}

// ---- Against the correctly rounded table -------------------------------------------------

// Doubles in the order of the real line, as integers: neighbours differ by 1, and the two
// zeros are the same point.
int64_t OrderedKey(double value) {
  const uint64_t bits = Bits(value);
  const auto magnitude = static_cast<int64_t>(bits & 0x7FFFFFFFFFFFFFFFu);
  return (bits >> 63) != 0 ? -magnitude : magnitude;
}

// How many doubles apart `result` is from `expected`, a non-NaN; a NaN result is as far as can
// be.
uint64_t UlpsApart(double result, double expected) {
  if (std::isnan(result)) return UINT64_MAX;
  const int64_t a = OrderedKey(result), b = OrderedKey(expected);
  return a > b ? static_cast<uint64_t>(a - b) : static_cast<uint64_t>(b - a);
}

struct Tally {
  double worstArgument = 0;
  uint64_t worstUlps = 0;
  int rows = 0, rounded = 0, misrounded = 0;
};

// tests/data/numeric_table.txt, written by reference/numeric_table.cpp and its hard-case
// search reference/numeric_hard_cases.cpp with MPFR: every row bit for bit, the exact rows ("=":
// the zeros, the infinities, NaN with its payload, the domain errors, overflow) and the rounded
// ones ("~": the correctly rounded double, round to nearest even) alike. The functions are the
// ones the table's "# functions:" line names, each with rows, and no other.
TEST_F(NumericTest, HyperbolicFunctionsCorrectlyRoundedOnTheTable) {
  std::ifstream file(host::Utf8Path(KORRIN_NUMERIC_TABLE));
  ASSERT_TRUE(file) << "cannot read " << KORRIN_NUMERIC_TABLE;
  std::map<std::string, Tally> tallies;  // the listed functions
  bool listed = false;
  int reported = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("# functions:", 0) == 0) {
      std::istringstream names(line.substr(12));
      for (std::string name; names >> name;) tallies[name];
      listed = true;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    ASSERT_TRUE(listed) << "a row before the \"# functions:\" line: " << line;
    std::istringstream fields(line);
    std::string method, kind;
    uint64_t argumentBits = 0, expectedBits = 0;
    fields >> method >> std::hex >> argumentBits >> expectedBits >> kind;
    ASSERT_TRUE(fields && (kind == "=" || kind == "~")) << "malformed row: " << line;
    const auto found = tallies.find(method);
    ASSERT_NE(found, tallies.end()) << "a row for a function the table does not list: " << line;
    Tally& t = found->second;
    const double argument = FromBits(argumentBits), expected = FromBits(expectedBits);
    const double result = Apply(method.c_str(), argument);
    ++t.rows;
    if (kind == "~") ++t.rounded;
    if (Bits(result) == expectedBits) continue;
    ++t.misrounded;
    const uint64_t ulps = kind == "=" ? UINT64_MAX : UlpsApart(result, expected);
    if (ulps >= t.worstUlps) {
      t.worstUlps = ulps;
      t.worstArgument = argument;
    }
    if (++reported <= 40) {
      ADD_FAILURE() << Describe(method.c_str(), argument) << " = 0x" << std::hex << Bits(result)
                    << ", expected 0x" << expectedBits << (kind == "=" ? " exactly" : "")
                    << std::dec << " ("
                    << (ulps == UINT64_MAX ? std::string("NaN or not exact")
                                           : std::to_string(ulps) + " ulps")
                    << ")";
    }
  }
  EXPECT_LE(reported, 40) << "and more: " << reported << " rows in all";
  EXPECT_TRUE(listed) << "no \"# functions:\" line";
  for (const auto& [method, t] : tallies) {
    EXPECT_GT(t.rows, 0) << method << " is listed but has no rows";
    std::printf("%-5s %4d rows (%4d rounded): %d misrounded", method.c_str(), t.rows, t.rounded,
                t.misrounded);
    if (t.misrounded != 0) {
      std::printf(", worst %llu ulps at %s", static_cast<unsigned long long>(t.worstUlps),
                  Describe(method.c_str(), t.worstArgument).c_str());
    }
    std::printf("\n");
  }
}

TEST_F(NumericTest, ClassificationByTheBits) {
  const struct {
    uint64_t bits;
    bool nan, finite;
  } cases[] = {
      {0x0000000000000000u, false, true},  // +0
      {0x8000000000000000u, false, true},  // -0
      {0x0000000000000001u, false, true},  // smallest subnormal
      {0x800FFFFFFFFFFFFFu, false, true},  // largest subnormal, negative
      {0x0010000000000000u, false, true},  // smallest normal
      {0x7FEFFFFFFFFFFFFFu, false, true},  // largest finite
      {0xFFEFFFFFFFFFFFFFu, false, true},  {0x3FF0000000000000u, false, true},  // 1
      {0x7FF0000000000000u, false, false},                                      // +infinity
      {0xFFF0000000000000u, false, false},                                      // -infinity
      {0x7FF8000000000000u, true, false},                                       // quiet NaN
      {0xFFF8000000000000u, true, false},  // with the sign bit set
      {0x7FF0000000000001u, true, false},  // signalling NaN
      {0xFFF0000000000001u, true, false},  {0x7FFFFFFFFFFFFFFFu, true, false},
      {0xFFFFFFFFFFFFFFFFu, true, false},  {0x7FFFFFFFE0000000u, true, false},
  };
  for (const auto& c : cases) {
    const double value = FromBits(c.bits);
    // The host reads the one result byte and records anything but 0 or 1 as a fault.
    EXPECT_EQ(host.Call<bool>("IsNAN", value), c.nan) << Describe("IsNAN", value);
    EXPECT_EQ(host.Call<bool>("IsFinite", value), c.finite) << Describe("IsFinite", value);
  }
}

TEST_F(NumericTest, Factorial) {
  const struct {
    int32_t n;
    double expected;
  } cases[] = {
      {INT32_MIN, 0.0},
      {-1, 0.0},
      {0, 1.0},
      {1, 1.0},
      {2, 2.0},
      {10, 3628800.0},
      {20, 2432902008176640000.0},
      {22, 1124000727777607680000.0},   // the last one a double holds exactly
      {23, 25852016738884976640000.0},  // one rounding: 22! is exact
      {59, 0.0},
      {170, 0.0},
      {171, 0.0},
      {INT32_MAX, 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(host.Call<double>("Fac", c.n), c.expected) << c.n;

  const double largest = host.Call<double>("Fac", 58);
  EXPECT_NEAR(largest, 2.3505613312828785e78, 2.3505613312828785e78 * 1e-14);
}

// Every argument from -1 to 60, bit for bit, against the product of 1 to n multiplied at run
// time in ascending order, rounded to double at each step.
TEST_F(NumericTest, FactorialIsTheAscendingProductBitForBit) {
  volatile int32_t one = 1;  // keeps the model's products from being made by the compiler
  for (int32_t n = -1; n <= 60; ++n) {
    double product = n < 0 || n > 58 ? 0.0 : 1.0;
    for (int32_t factor = one; n <= 58 && factor <= n; ++factor) {
      product *= static_cast<double>(factor);
    }
    EXPECT_EQ(Bits(host.Call<double>("Fac", n)), Bits(product)) << n;
  }
}

TEST_F(NumericTest, ExtendedStrToDoubleIsAlwaysTheSameQuietNaN) {
  const host::String arguments[] = {host::String{}, host.NewString("1.5"),
                                    host.NewString(std::string(10, '\0'))};
  for (const host::String& s : arguments) {
    const double value = host.Call<double>("ExtendedStrToDouble", s);
    EXPECT_EQ(Bits(value), 0x7FFFFFFFE0000000u);
    EXPECT_TRUE(host.Call<bool>("IsNAN", value));
    EXPECT_FALSE(host.Call<bool>("IsFinite", value));
  }
}

TEST_F(NumericTest, DoubleToExtendedStrIsAlwaysNil) {
  for (double value : {0.0, -0.0, 1.5, kInf, -kInf, Limits::quiet_NaN(), Limits::max()}) {
    EXPECT_EQ(host.Call<host::String>("DoubleToExtendedStr", value), host::String{}) << value;
  }
}

// None of them touches the host: the only service calls are the registrations.
TEST_F(NumericTest, CallNoHostService) {
  host.ClearLog();
  host.Call<double>("CosH", 1.0);
  host.Call<double>("ExtendedStrToDouble", host::String{});
  host.Call<host::String>("DoubleToExtendedStr", 1.0);
  host.Call<bool>("IsNAN", 1.0);
  host.Call<double>("Fac", 5);
  EXPECT_TRUE(host.Log().empty());
}

}  // namespace
