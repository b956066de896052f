// The least-work functions of bench/integer_calls.h again, in a library of their own
// (least_work.dll, natively least_work.so), loaded as the plug-in is: reached across a module's
// boundary, as the plug-in's functions are, so that a ratio to them leaves out whatever a call
// into another module costs beyond a call within the program.
#include <cstdint>

#if defined(_WIN32)
#define KORRIN_LEAST_WORK_EXPORT extern "C" __declspec(dllexport)
#else
#define KORRIN_LEAST_WORK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KORRIN_LEAST_WORK_EXPORT double LeastDoubleOfOne(int32_t value) {
  return static_cast<double>(value);
}
KORRIN_LEAST_WORK_EXPORT int32_t LeastIntegerOfTwo(int32_t a, int32_t b) { return a ^ b; }
KORRIN_LEAST_WORK_EXPORT int32_t LeastIntegerOfFour(int32_t a, int32_t b, int32_t c, int32_t d) {
  return a ^ b ^ c ^ d;
}
