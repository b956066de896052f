// BitwiseRotate worked out bit by bit, as the method reference describes it, for the tests and
// the fuzz target to check the method against: the field is every bit of the word whose number
// n satisfies offset <= n < offset + width; its bits, counted from the field's lowest, turn
// toward the top by count places, modulo the field's size, and wrap to its bottom. It shares no
// code with the method, which cuts the field to the word and reduces the count its own way.
#pragma once

#include <cstdint>

namespace korrin::reference {

uint32_t RotateBitByBit(uint32_t value, int32_t count, int32_t offset, int32_t width);

}  // namespace korrin::reference
