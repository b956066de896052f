// The integer methods as the host calls them, for the benchmark and the timing program: each
// registered function called back to back through its address, over a fixed spread of
// arguments, beside a least-work function of the same signature called the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "host/shared_host.h"

namespace bench {

inline constexpr size_t kIntegerArguments = 1024;  // argument sets cycled through per loop

// The arguments of one loop: four integers per call.
struct IntegerArguments {
  std::vector<int32_t> a, b, c, d;
};

inline IntegerArguments MakeIntegerArguments() {
  IntegerArguments args;
  std::mt19937 random(777);
  const auto in = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  for (size_t i = 0; i < kIntegerArguments; ++i) {
    args.a.push_back(static_cast<int32_t>(random()));
    args.b.push_back(in(-70, 70));  // counts, bit numbers and factorial arguments
    args.c.push_back(in(-4, 34));   // offsets
    args.d.push_back(in(-2, 36));   // widths
  }
  return args;
}

using Unary = double (*)(int32_t);
using Binary = int32_t (*)(int32_t, int32_t);
using Quaternary = int32_t (*)(int32_t, int32_t, int32_t, int32_t);

// The least work a function of each signature can do: read its arguments, give a result.
[[gnu::noinline]] inline double LeastUnary(int32_t value) { return static_cast<double>(value); }
[[gnu::noinline]] inline int32_t LeastBinary(int32_t a, int32_t b) { return a ^ b; }
[[gnu::noinline]] inline int32_t LeastQuaternary(int32_t a, int32_t b, int32_t c, int32_t d) {
  return a ^ b ^ c ^ d;
}

enum class Signature { kUnary, kBinary, kQuaternary };

struct IntegerMethod {
  const char* name;
  Signature signature;
};

inline constexpr IntegerMethod kIntegerMethods[] = {
    {"ArithmeticShift", Signature::kBinary},
    {"BitIsSet", Signature::kBinary},
    {"BitwiseNAnd", Signature::kBinary},
    {"BitwiseRotate", Signature::kQuaternary},
    {"Fac", Signature::kUnary},
};

// A function of one of the signatures: the registered one or its least-work twin.
struct TimedFunction {
  Unary unary = nullptr;
  Binary binary = nullptr;
  Quaternary quaternary = nullptr;
};

// A registered global method's function, by name (registered once).
inline TimedFunction RegisteredFunction(host::Host& h, const IntegerMethod& method) {
  const host::Address address = host::GlobalFunctionAddress(h, method.name);
  TimedFunction f;
  switch (method.signature) {
    case Signature::kUnary:
      f.unary = host::detail::FunctionAt<Unary>(address);
      break;
    case Signature::kBinary:
      f.binary = host::detail::FunctionAt<Binary>(address);
      break;
    case Signature::kQuaternary:
      f.quaternary = host::detail::FunctionAt<Quaternary>(address);
      break;
  }
  return f;
}

inline TimedFunction LeastWorkFunction(const IntegerMethod& method) {
  TimedFunction f;
  switch (method.signature) {
    case Signature::kUnary:
      f.unary = &LeastUnary;
      break;
    case Signature::kBinary:
      f.binary = &LeastBinary;
      break;
    case Signature::kQuaternary:
      f.quaternary = &LeastQuaternary;
      break;
  }
  return f;
}

// One loop of kIntegerArguments calls of `function`; the results are summed so that none can
// be dropped. The function's address is read through a volatile, so the call stays a call
// through an address, as the host's.
inline double CallLoop(const TimedFunction& function, const IntegerArguments& args) {
  double sum = 0;
  if (function.unary != nullptr) {
    Unary volatile address = function.unary;
    const Unary f = address;
    for (size_t i = 0; i < kIntegerArguments; ++i) sum += f(args.b[i]);
  } else if (function.binary != nullptr) {
    Binary volatile address = function.binary;
    const Binary f = address;
    for (size_t i = 0; i < kIntegerArguments; ++i) sum += f(args.a[i], args.b[i]);
  } else {
    Quaternary volatile address = function.quaternary;
    const Quaternary f = address;
    for (size_t i = 0; i < kIntegerArguments; ++i)
      sum += f(args.a[i], args.b[i], args.c[i], args.d[i]);
  }
  return sum;
}

}  // namespace bench
