#pragma once
// Helpers for particle arithmetic done four at a time in SSE lanes, where
// each lane must give the bits the one-value arithmetic gives.

#include <xmmintrin.h>

// mask ? a : b, lane by lane (a mask lane is all ones or all zeros).
inline __m128 SelectLanes(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
