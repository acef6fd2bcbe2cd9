#pragma once
// The smooth 1-D value noise that drives the rain's wind. Its integer hash
// works on 32-bit words and wraps as they do, so the same clock gives the
// same gust on every machine.

#include <cstdint>

namespace WeatherNoise {

// A value in [-1, 1) for the integer k.
float Hash(uint32_t k);
// The noise at the 16.16 fixed-point value t: the hashes of its integer
// part and the next, blended by a cosine of the fraction.
float Noise(int32_t t);

} // namespace WeatherNoise
