#pragma once
// Small value helpers of the container family.

template <class T>
inline T Min(const T& a, const T& b)
{
    return b < a ? b : a;
}

template <class T>
inline T Max(const T& a, const T& b)
{
    return a < b ? b : a;
}

// The minimum when the value is below it, else the smaller of value and maximum.
template <class T>
inline T Clamp(const T& value, const T& minimum, const T& maximum)
{
    if (value < minimum)
        return minimum;
    return Min(value, maximum);
}
