// The integer methods as the host calls them, for bench_integer.cpp and integer_timing.cpp: the
// plug-in library itself loaded into the stand-in host (on Windows the real KorrinPlugin.dll,
// natively the module built on the fake platform), each registered function called through its
// address over a fixed spread of arguments, beside least-work functions of the same calling
// convention called the same way: one in the program itself, and one in a library of its own
// (bench/least_work.cpp), reached across a module's boundary as the plug-in's functions are.
//
// The loop puts no floor under a call: each result is stored apart (an Integer from its
// register, a double from where the convention returns it: on 32-bit x86 the x87 stack), so
// that no call waits on the one before it, and the arguments of a call lie together, so that
// the loop keeps its few running values in registers the calls preserve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/timed_library.h"
#include "host/shared_host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace bench {

inline constexpr size_t kIntegerArguments = 1024;  // argument sets cycled through per loop

// The arguments of one call; a method of fewer arguments takes the first ones.
struct IntegerArguments {
  int32_t words[4];
};

// The arguments of one loop, the same at every run.
inline std::vector<IntegerArguments> MakeIntegerArguments() {
  std::vector<IntegerArguments> args;
  std::mt19937 random(777);
  const auto in = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  for (size_t i = 0; i < kIntegerArguments; ++i) {
    const auto value = static_cast<int32_t>(random());
    const int32_t count = in(-70, 70);  // counts, bit numbers and factorial arguments
    const int32_t offset = in(-4, 34);
    const int32_t width = in(-2, 36);
    args.push_back({{value, count, offset, width}});
  }
  return args;
}

// The calling conventions timed: an Integer (or Boolean, read from the same register) of one,
// two or four Integers, a double of one Integer.
using DoubleOfOne = double (*)(int32_t);
using IntegerOfTwo = int32_t (*)(int32_t, int32_t);
using IntegerOfFour = int32_t (*)(int32_t, int32_t, int32_t, int32_t);

// The least work a function of each convention can do: read its arguments, give a result.
[[gnu::noinline]] inline double LeastDoubleOfOne(int32_t value) {
  return static_cast<double>(value);
}
[[gnu::noinline]] inline int32_t LeastIntegerOfTwo(int32_t a, int32_t b) { return a ^ b; }
[[gnu::noinline]] inline int32_t LeastIntegerOfFour(int32_t a, int32_t b, int32_t c, int32_t d) {
  return a ^ b ^ c ^ d;
}

enum class Convention { kDoubleOfOne, kIntegerOfTwo, kIntegerOfFour };

struct IntegerMethod {
  const char* name;
  Convention convention;
};

inline constexpr IntegerMethod kIntegerMethods[] = {
    {"ArithmeticShift", Convention::kIntegerOfTwo}, {"LogicalShift", Convention::kIntegerOfTwo},
    {"BitIsSet", Convention::kIntegerOfTwo},        {"BitwiseNAnd", Convention::kIntegerOfTwo},
    {"BitwiseRotate", Convention::kIntegerOfFour},  {"Fac", Convention::kDoubleOfOne},
};

// A function of one of the conventions: a registered one or its least-work twin.
struct TimedFunction {
  DoubleOfOne doubleOfOne = nullptr;
  IntegerOfTwo integerOfTwo = nullptr;
  IntegerOfFour integerOfFour = nullptr;
};

// The function the host's registry holds for the global method, as the host calls it; exits
// when the method is not registered exactly once.
inline TimedFunction RegisteredFunction(const IntegerMethod& method) {
  const host::Address address = RegisteredAddress(method.name);
  TimedFunction f;
  switch (method.convention) {
    case Convention::kDoubleOfOne:
      f.doubleOfOne = host::detail::FunctionAt<DoubleOfOne>(address);
      break;
    case Convention::kIntegerOfTwo:
      f.integerOfTwo = host::detail::FunctionAt<IntegerOfTwo>(address);
      break;
    case Convention::kIntegerOfFour:
      f.integerOfFour = host::detail::FunctionAt<IntegerOfFour>(address);
      break;
  }
  return f;
}

// A function of the least-work library by name; exits when it can't be had.
inline host::Address LeastWorkSymbol(const char* name) {
#if defined(_WIN32)
  static const HMODULE library = LoadLibraryA(kLeastWorkLibrary);
  const auto symbol =
      library == nullptr ? 0 : reinterpret_cast<host::Address>(GetProcAddress(library, name));
#else
  static void* const library = dlopen(kLeastWorkLibrary, RTLD_NOW | RTLD_LOCAL);
  const auto symbol =
      library == nullptr ? 0 : reinterpret_cast<host::Address>(dlsym(library, name));
#endif
  if (symbol == 0) {
    std::fprintf(stderr, "%s: no function %s\n", kLeastWorkLibrary, name);
    std::exit(2);
  }
  return symbol;
}

// Where a least-work function is: in the program itself, or in the least-work library.
enum class LeastWorkPlace { kProgram, kLibrary };

inline TimedFunction LeastWorkFunction(const IntegerMethod& method,
                                       LeastWorkPlace place = LeastWorkPlace::kProgram) {
  const bool library = place == LeastWorkPlace::kLibrary;
  TimedFunction f;
  switch (method.convention) {
    case Convention::kDoubleOfOne:
      f.doubleOfOne =
          library ? host::detail::FunctionAt<DoubleOfOne>(LeastWorkSymbol("LeastDoubleOfOne"))
                  : &LeastDoubleOfOne;
      break;
    case Convention::kIntegerOfTwo:
      f.integerOfTwo =
          library ? host::detail::FunctionAt<IntegerOfTwo>(LeastWorkSymbol("LeastIntegerOfTwo"))
                  : &LeastIntegerOfTwo;
      break;
    case Convention::kIntegerOfFour:
      f.integerOfFour =
          library ? host::detail::FunctionAt<IntegerOfFour>(LeastWorkSymbol("LeastIntegerOfFour"))
                  : &LeastIntegerOfFour;
      break;
  }
  return f;
}

// What one loop's calls give, each result in a place of its own.
struct IntegerResults {
  std::vector<int32_t> integers = std::vector<int32_t>(kIntegerArguments);
  std::vector<double> doubles = std::vector<double>(kIntegerArguments);
};

// Calls `f` once per argument set, storing each result. The address is read through a
// volatile, so the call stays a call through an address, as the host's.
template <class R, class... A, size_t... Used>
[[gnu::noinline]] void CallEach(R (*const volatile& address)(A...), const IntegerArguments* in,
                                R* out, std::index_sequence<Used...>) {
  R (*const f)(A...) = address;
  for (const IntegerArguments* end = in + kIntegerArguments; in != end; ++in, ++out)
    *out = f(in->words[Used]...);
}

template <class R, class... A>
void CallEach(R (*const volatile& address)(A...), const IntegerArguments* in, R* out) {
  CallEach(address, in, out, std::index_sequence_for<A...>{});
}

// One loop of kIntegerArguments calls of `function`.
inline void CallLoop(const TimedFunction& function, const std::vector<IntegerArguments>& args,
                     IntegerResults& results) {
  if (function.doubleOfOne != nullptr) {
    const DoubleOfOne volatile address = function.doubleOfOne;
    CallEach(address, args.data(), results.doubles.data());
  } else if (function.integerOfTwo != nullptr) {
    const IntegerOfTwo volatile address = function.integerOfTwo;
    CallEach(address, args.data(), results.integers.data());
  } else {
    const IntegerOfFour volatile address = function.integerOfFour;
    CallEach(address, args.data(), results.integers.data());
  }
}

}  // namespace bench
