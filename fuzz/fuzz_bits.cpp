// Fuzz target: BitwiseRotate against its bit-by-bit model on any four arguments, read as four
// 32-bit words from the fuzz data (missing bytes read as 0).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "methods/bits.h"
#include "tests/support/bit_rotation_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t words[4] = {};
  std::memcpy(words, data, size < sizeof words ? size : sizeof words);
  const auto [value, count, offset, width] = words;
  const auto expected = static_cast<int32_t>(
      korrin::reference::RotateBitByBit(static_cast<uint32_t>(value), count, offset, width));
  if (korrin::BitwiseRotate(value, count, offset, width) != expected) {
    std::fprintf(stderr, "BitwiseRotate(%d, %d, %d, %d) differs from the model\n", value, count,
                 offset, width);
    std::abort();
  }
  return 0;
}
