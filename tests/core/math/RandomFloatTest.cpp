/*
 * Pins __RandomFloat to the correctly rounded product of a 32-bit output and a maximum. An integer
 * reference computes that product independently, and the tests compare with it exactly, so an
 * extra rounding step in the float code would show as a difference. The last test ties RandomFloat
 * to g_Random by seeding that shared generator twice and replaying its outputs.
 */
#include "core/math/RandomFloat.h"

#include "core/math/TRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// output x 2^-32 x max rounded to the nearest float (ties to even), worked
// out on integers: max = m x 2^(e - 24) with a 24-bit m.
float ExactRandomFloat(uint32_t output, float max)
{
    // frexp gives a fraction in [0.5, 1) for a positive max, so 24 bits hold it exactly: max 1
    // gives fraction 0.5, e 1 and m 2^23. Output 0xFFFFFFFF then makes a 55-bit product, shift is
    // 31, and rounding carries 0xFFFFFF up to 2^24, which the final scale of 2^-24 turns into 1.
    int e = 0;
    const float fraction = std::frexp(max, &e);
    const auto m = static_cast<unsigned __int128>(std::ldexp(fraction, 24));
    unsigned __int128 product = static_cast<unsigned __int128>(output) * m;
    if (product == 0)
        return 0.0f;
    int bits = 0;
    for (unsigned __int128 rest = product; rest; rest >>= 1)
        ++bits;
    int shift = 0;
    if (bits > 24)
    {
        shift = bits - 24;
        const unsigned __int128 one = 1;
        const unsigned __int128 remainder = product & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        product >>= shift;
        if (remainder > half || (remainder == half && (product & 1)))
            ++product;
    }
    return std::ldexp(static_cast<float>(static_cast<uint64_t>(product)), shift + e - 24 - 32);
}

TEST(RandomFloat, MatchesTheExactlyRoundedProduct)
{
    const uint32_t outputs[] = {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u, 0xFFFFFF7Fu, 0xFFFFFF80u};
    const float maxima[] = {1.0f, 0.1f, 3.0f, 123.456f, 0.75f};
    for (float max : maxima)
    {
        for (uint32_t output : outputs)
            EXPECT_EQ(__RandomFloat(output, max), ExactRandomFloat(output, max))
                << "output " << output << ", max " << max;
    }
    EXPECT_EQ(__RandomFloat(0u, 0.1f), 0.0f);
    EXPECT_EQ(__RandomFloat(0x80000000u, 0.1f), 0.05f);
}

TEST(RandomFloat, ReachesMaxOnlyWhereRoundingDoes)
{
    // 1 - 2^-32 rounds up to 1; 1 - 2^-24 is a float and stays below it; the
    // tie at 1 - 2^-25 goes to the even 1.
    EXPECT_EQ(__RandomFloat(0xFFFFFFFFu, 1.0f), 1.0f);
    EXPECT_EQ(__RandomFloat(0xFFFFFF00u, 1.0f), std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(__RandomFloat(0xFFFFFF7Fu, 1.0f), std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(__RandomFloat(0xFFFFFF80u, 1.0f), 1.0f);
    EXPECT_EQ(__RandomFloat(0xFFFFFFFFu, 0.1f), 0.1f);
}

TEST(RandomFloat, DrawsTheSharedGeneratorsNextOutput)
{
    g_Random.Seed(1234u);
    // A braced list is evaluated left to right, so the draws use up the outputs in the order the
    // replay below expects.
    const float drawn[] = {RandomFloat(0.1f), RandomFloat(2.0f), RandomFloat(0.1f)};
    g_Random.Seed(1234u);
    EXPECT_EQ(drawn[0], __RandomFloat(g_Random.Next(), 0.1f));
    EXPECT_EQ(drawn[1], __RandomFloat(g_Random.Next(), 2.0f));
    EXPECT_EQ(drawn[2], __RandomFloat(g_Random.Next(), 0.1f));
}

} // namespace
