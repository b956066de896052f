// Fuzz target: the registered BitwiseRotate, called through its address as the host calls it,
// against its bit-by-bit model on any four arguments, read as four 32-bit words from the fuzz
// data (missing bytes read as 0).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/shared_host.h"
#include "plugin/plugin.h"
#include "reference/bit_rotation.h"

namespace {

using Rotate = int32_t (*)(int32_t, int32_t, int32_t, int32_t);

Rotate TheRotate() {
  static const Rotate rotate =
      host::GlobalFunction<Rotate>(host::SharedHost(&REALPluginMain), "BitwiseRotate");
  return rotate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t words[4] = {};
  std::memcpy(words, data, size < sizeof words ? size : sizeof words);
  const auto [value, count, offset, width] = words;
  const auto expected = static_cast<int32_t>(
      korrin::reference::RotateBitByBit(static_cast<uint32_t>(value), count, offset, width));
  if (TheRotate()(value, count, offset, width) != expected) {
    std::fprintf(stderr, "BitwiseRotate(%d, %d, %d, %d) differs from the model\n", value, count,
                 offset, width);
    std::abort();
  }
  return 0;
}
