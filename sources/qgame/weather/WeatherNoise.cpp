/*
 * Turns a clock into smooth noise by hashing whole numbers and easing between neighbours.
 */
#include "qgame/weather/WeatherNoise.h"

#include <cmath>
#include <numbers>

float WeatherNoise::Hash(uint32_t k)
{
    const uint32_t m = k ^ (k << 13);
    const uint32_t mixed = m * (m * m * 19379u + 819233u) - 881360749u;
    return static_cast<float>(static_cast<double>(mixed & 0x7FFFFFFFu) / 1073741824.0 - 1.0);
}

float WeatherNoise::Noise(int32_t t)
{
    // An arithmetic shift: a negative clock keeps its integer part below.
    const uint32_t i = static_cast<uint32_t>(t >> 16);
    // A t of 0x18000 has integer part 1 and fraction 0.5, so the result is the mean of Hash(1) and
    // Hash(2).
    const float f = static_cast<float>(static_cast<uint32_t>(t) & 0xFFFFu) / 65536.0f;
    const float w = (1.0f - std::cos(f * std::numbers::pi_v<float>)) * 0.5f;
    return Hash(i) * (1.0f - w) + Hash(i + 1u) * w;
}
