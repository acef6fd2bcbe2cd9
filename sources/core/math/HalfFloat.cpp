/*
 * Converts by splitting a pattern into sign, exponent and mantissa, shifting the exponent by 112
 * (the biases 127 - 15) and the mantissa by 13 bits.
 */
#include "core/math/HalfFloat.h"

uint16_t __FloatToHalf(uint32_t floatBits)
{
    const uint32_t sign = (floatBits >> 16) & 0x8000u;
    const uint32_t exponent = (floatBits >> 23) & 0xFFu;
    const uint32_t mantissa = floatBits & 0x7FFFFFu;
    if (exponent == 255)
    {
        if (mantissa == 0)
            return static_cast<uint16_t>(sign | 0x7C00u);
        // Without the forced 1, a NaN with only low mantissa bits would turn into infinity.
        const uint32_t payload = mantissa >> 13;
        return static_cast<uint16_t>(sign | 0x7C00u | (payload ? payload : 1u));
    }
    if (exponent >= 143)
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (exponent >= 113)
        return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | (mantissa >> 13));
    if (exponent >= 102)
    {
        // Restores the hidden bit, then shifts it into denormal position. For 2^-24 the exponent
        // is 103, so 0x800000 >> 10 is 0x2000 and the result is 1.
        const uint32_t shifted = (mantissa + 0x800000u) >> (1 - (static_cast<int>(exponent) - 112));
        return static_cast<uint16_t>(sign | (shifted >> 13));
    }
    return 0;
}

uint32_t __HalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0)
    {
        if (mantissa == 0)
            return sign;
        // A denormal: shift until the hidden bit appears, lowering the
        // exponent by one each step.
        exponent = 113;
        // Ends because the mantissa is nonzero here. Mantissa 1 takes ten shifts, giving exponent
        // 103, which is 2^-24.
        while (!(mantissa & 0x400u))
        {
            mantissa <<= 1;
            --exponent;
        }
        return sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
    if (exponent == 31)
        return sign | 0x7F800000u | (mantissa << 13);
    return sign | ((exponent + 112) << 23) | (mantissa << 13);
}
