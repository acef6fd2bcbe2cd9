#include "core/math/HalfFloat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace {

uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

float Value(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

float HalfValue(uint16_t half)
{
    return static_cast<float>(std::bit_cast<_Float16>(half));
}

// The expected half of a float that is not NaN, from the compiler's
// round-to-nearest conversion: stepped down a unit toward zero when it rounded
// up, infinity from 2^16 on, +0 below 2^-25.
uint16_t TruncatedHalf(float f)
{
    const uint16_t sign = std::signbit(f) ? 0x8000 : 0;
    const float magnitude = std::fabs(f);
    if (magnitude >= 65536.0f)
        return sign | 0x7C00;
    if (magnitude < 0x1p-25f)
        return 0;
    uint16_t half = std::bit_cast<uint16_t>(static_cast<_Float16>(magnitude));
    if (HalfValue(half) > magnitude)
        --half;
    return sign | half;
}

TEST(HalfFloat, EveryHalfConvertsAsTheCompilersHalfType)
{
    for (uint32_t half = 0; half < 0x10000; ++half)
    {
        const uint32_t bits = __HalfToFloat(static_cast<uint16_t>(half));
        const float expected = HalfValue(static_cast<uint16_t>(half));
        if (std::isnan(expected))
        {
            // The compiler quietens signalling NaNs; the payload is kept.
            ASSERT_TRUE(std::isnan(Value(bits))) << std::hex << half;
            ASSERT_EQ(bits | 0x00400000u, Bits(expected) | 0x00400000u) << std::hex << half;
        }
        else
        {
            ASSERT_EQ(bits, Bits(expected)) << std::hex << half;
        }
    }
}

TEST(HalfFloat, FloatToHalfEdgeCases)
{
    struct TCase
    {
        float value;
        uint16_t half;
    };
    const TCase cases[] = {
        {1.0f, 0x3C00},         {65504.0f, 0x7BFF},     {65519.0f, 0x7BFF},    {65536.0f, 0x7C00},
        {1e6f, 0x7C00},         {-1e6f, 0xFC00},        {-1e-10f, 0x0000},     {0x1p-24f, 0x0001},
        {-0x1p-24f, 0x8001},    {0x1p-25f, 0x0000},     {-0x1p-25f, 0x8000},   {0x1p-14f, 0x0400},
        {-0.0f, 0x0000},        {1.0009765f, 0x3C00},   {-2.5f, 0xC100},       {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(__FloatToHalf(Bits(c.value)), c.half) << c.value;
    // NaN keeps its top ten mantissa bits, and at least one.
    EXPECT_EQ(__FloatToHalf(0x7FC00000u), 0x7E00);
    EXPECT_EQ(__FloatToHalf(0xFF801000u), 0xFC01);
    EXPECT_EQ(__FloatToHalf(0x7F800001u), 0x7C01);
}

TEST(HalfFloat, FloatToHalfTruncatesTowardZero)
{
    // Every half's own value and the float just below the next half's.
    for (uint32_t half = 0; half < 0x10000; ++half)
    {
        const float value = HalfValue(static_cast<uint16_t>(half));
        if (std::isnan(value) || std::isinf(value))
            continue;
        // After the largest finite half comes infinity, and below it the
        // largest float.
        const float below = std::nextafter(HalfValue(static_cast<uint16_t>(half + 1)), value);
        for (float f : {value, below})
            ASSERT_EQ(__FloatToHalf(Bits(f)), TruncatedHalf(f)) << f;
    }
    std::mt19937 generator(3);
    for (int i = 0; i < 1 << 20; ++i)
    {
        const uint32_t bits = generator();
        if (!std::isnan(Value(bits)))
        {
            ASSERT_EQ(__FloatToHalf(bits), TruncatedHalf(Value(bits))) << std::hex << bits;
        }
    }
}

} // namespace
