#pragma once
// Conversion between 32-bit floats and 16-bit half floats (1 sign bit, 5
// exponent bits biased by 15, 10 mantissa bits), for compact vertex and
// texture data. Both sides are passed as their bit patterns.
//
// Float to half truncates toward zero: magnitudes from 2^16 up become
// infinity, those below 2^-25 become +0 (the sign dropped), those between
// become half denormals; NaN keeps its top 10 mantissa bits (at least 1).
// Half to float is exact.

#include <cstdint>

uint16_t __FloatToHalf(uint32_t floatBits);
uint32_t __HalfToFloat(uint16_t half);
