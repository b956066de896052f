// Numeric functions: hyperbolic functions and their inverses, NaN and finiteness tests,
// the factorial, and two fixed answers kept for the registered declarations.
#pragma once

#include <cstdint>

#include "core/host_types.h"

namespace korrin {

double CosH(double value);
double SinH(double value);
double TanH(double value);
double ACosH(double value);
double ASinH(double value);
double ATanH(double value);
double ExtendedStrToDouble(HostString value);  // always the same quiet NaN
HostString DoubleToExtendedStr(double value);  // always nil
bool IsNAN(double value);
bool IsFinite(double value);
double Fac(int32_t value);  // 0 outside 0 to 58

extern const char CosHDeclaration[];
extern const char SinHDeclaration[];
extern const char TanHDeclaration[];
extern const char ACosHDeclaration[];
extern const char ASinHDeclaration[];
extern const char ATanHDeclaration[];
extern const char ExtendedStrToDoubleDeclaration[];
extern const char DoubleToExtendedStrDeclaration[];
extern const char IsNANDeclaration[];
extern const char IsFiniteDeclaration[];
extern const char FacDeclaration[];

}  // namespace korrin
