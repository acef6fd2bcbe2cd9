#pragma once
// Plain float helpers shared by the math types, and the flag-word helper of
// the input drivers and the game. Angles given to the rotation builders are
// in degrees; __Sin and __Cos take radians.

#include "core/system/templates/MinMax.h"

#include <cmath>
#include <type_traits>

// Degrees to radians, as the rotation builders convert.
constexpr float g_DegreesToRadians = 0.017453292f;
// Radians to degrees.
constexpr float g_RadiansToDegrees = 57.29577951f;

inline float __Sqrt(float x)
{
    return std::sqrt(x);
}

inline float __Sin(float radians)
{
    return std::sin(radians);
}

inline float __Cos(float radians)
{
    return std::cos(radians);
}

inline float __Floor(float x)
{
    return std::floor(x);
}

inline float __Abs(float x)
{
    return std::fabs(x);
}

// Sets the bits in the word when on is nonzero, clears them when it is 0;
// the other bits keep their values.
template <class T>
inline void __SetFlag(T* word, std::type_identity_t<T> bits, int on)
{
    static_assert(std::is_integral_v<T>, "flag words are integers");
    if (on)
        *word = static_cast<T>(*word | bits);
    else
        *word = static_cast<T>(*word & ~bits);
}
