#pragma once
// RandomFloat: a float in [0, max] from the shared generator: its next
// 32-bit output x 2^-32 x max, formed exactly in extended precision and
// rounded to float once. It reaches max only where that rounding does (the
// top outputs with most values of max).

#include <cstdint>

float RandomFloat(float max);

// The value RandomFloat gives for one generator output.
float __RandomFloat(uint32_t output, float max);
