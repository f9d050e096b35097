#pragma once

#include <cstdint>

// Rounding to the nearest whole number with halves going to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as the program's whole-number conversions do.
double roundHalfEven(double value);

// The rounded value as a 32-bit or 16-bit number; *ok is false (and 0 returned) when the
// value is not a number or the rounded value does not fit.
int32_t roundHalfEvenToInt32(double value, bool *ok = nullptr);
int16_t roundHalfEvenToInt16(double value, bool *ok = nullptr);
