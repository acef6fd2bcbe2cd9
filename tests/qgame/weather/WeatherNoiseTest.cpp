// The wind's value noise against a reference that works in 64-bit integers
// and keeps the low 32 bits, as the noise's own 32-bit words wrap.
#include "qgame/weather/WeatherNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

double ReferenceHash(int64_t k)
{
    const uint64_t word = static_cast<uint64_t>(k) & 0xFFFFFFFFu;
    const uint64_t m = (word ^ (word << 13)) & 0xFFFFFFFFu;
    const uint64_t inner = (m * m % 4294967296u * 19379u + 819233u) & 0xFFFFFFFFu;
    const uint64_t mixed = (m * inner - 881360749u) & 0xFFFFFFFFu;
    return static_cast<double>(mixed & 0x7FFFFFFFu) / 1073741824.0 - 1.0;
}

double ReferenceNoise(int64_t t)
{
    const int64_t i = t >> 16;
    const double f = static_cast<double>(t & 0xFFFF) / 65536.0;
    const double w = (1.0 - std::cos(f * std::numbers::pi)) / 2.0;
    return ReferenceHash(i) * (1.0 - w) + ReferenceHash(i + 1) * w;
}

TEST(WeatherNoiseTest, TheNoiseMatchesAWideReferenceWhereTheWordsWrap)
{
    // Whole steps, fractions, the clocks' starting values, values whose
    // hashes overflow 32 bits, and a negative clock.
    const int32_t points[] = {0,          1,          0x8000,     0x10000,   0x18000,   10000,
                              20000,      123456789,  0x7FFF0000, 0x7FFFFFFF, 0x12345678, -1,
                              -0x10000,   -123456789, 40000 * 5000};
    for (int32_t t : points)
        EXPECT_NEAR(WeatherNoise::Noise(t), ReferenceNoise(t), 2e-6) << t;
}

TEST(WeatherNoiseTest, TheNoiseHitsTheHashesAtWholeStepsAndStaysInItsRange)
{
    for (int32_t i : {0, 1, 7, 32767, -1, -32768})
    {
        const uint32_t k = static_cast<uint32_t>(i);
        EXPECT_NEAR(WeatherNoise::Hash(k), ReferenceHash(k), 1e-6) << i;
        EXPECT_EQ(WeatherNoise::Noise(i * 65536), WeatherNoise::Hash(k)) << i;
    }
    for (int32_t t = 0; t < 0x100000; t += 0x1357)
    {
        const float value = WeatherNoise::Noise(t);
        EXPECT_GE(value, -1.0f);
        EXPECT_LE(value, 1.0f);
    }
}

} // namespace
