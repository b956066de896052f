// Numeric functions, for GlobalMethodTable. Each function, its contract and its declaration
// text are in numeric.cpp.
#pragma once

#include <cstdint>

#include "core/host_types.h"
#include "core/records.h"

namespace korrin {

KORRIN_GLOBAL_METHOD(double, CosH, double value);
KORRIN_GLOBAL_METHOD(double, SinH, double value);
KORRIN_GLOBAL_METHOD(double, TanH, double value);
KORRIN_GLOBAL_METHOD(double, ACosH, double value);
KORRIN_GLOBAL_METHOD(double, ASinH, double value);
KORRIN_GLOBAL_METHOD(double, ATanH, double value);
KORRIN_GLOBAL_METHOD(double, ExtendedStrToDouble, HostString value);
KORRIN_GLOBAL_METHOD(HostString, DoubleToExtendedStr, double value);
KORRIN_GLOBAL_METHOD(bool, IsNAN, double value);
KORRIN_GLOBAL_METHOD(bool, IsFinite, double value);
KORRIN_GLOBAL_METHOD(double, Fac, int32_t value);

}  // namespace korrin
