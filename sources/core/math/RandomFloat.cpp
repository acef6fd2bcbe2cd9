#include "core/math/RandomFloat.h"

#include "core/math/TRandom.h"

#include <cmath>
#include <limits>

// A 32-bit output times a 24-bit mantissa needs 56 bits: x86-64's long double
// (64-bit mantissa) holds the product exactly, so the one rounding is the
// conversion to float.
static_assert(std::numeric_limits<long double>::digits >= 56, "the product must be exact before it is rounded");

float __RandomFloat(uint32_t output, float max)
{
    const long double product = std::ldexp(static_cast<long double>(output), -32) * static_cast<long double>(max);
    return static_cast<float>(product);
}

float RandomFloat(float max)
{
    return __RandomFloat(g_Random.Next(), max);
}
