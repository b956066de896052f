#include "reference/bit_rotation.h"

namespace korrin::reference {

uint32_t RotateBitByBit(uint32_t value, int32_t count, int32_t offset, int32_t width) {
  int fieldBits[32];  // the numbers of the field's bits, lowest first
  int64_t size = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (bit >= int64_t{offset} && bit < int64_t{offset} + width) fieldBits[size++] = bit;
  }
  if (size < 2) return value;
  const int64_t turn = ((int64_t{count} % size) + size) % size;  // toward the top, 0 to size - 1
  uint32_t result = value;
  for (int64_t i = 0; i < size; ++i) {
    const int from = fieldBits[i];
    const int to = fieldBits[(i + turn) % size];
    result = (result & ~(uint32_t{1} << to)) | (((value >> from) & 1u) << to);
  }
  return result;
}

}  // namespace korrin::reference
