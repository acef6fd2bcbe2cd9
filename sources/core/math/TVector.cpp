/*
 * Implements the vector arithmetic, the conversion of directions to angles, and the copying and
 * packing of vector data. Length and Distance both reduce to Dot, and Normalize builds on Length
 * and Scale. One shared threshold keeps Normalize and ToAngles from dividing by a length near
 * zero.
 */
#include "core/math/TVector.h"

#include "core/math/MathFunctions.h"

#include <cmath>

namespace {

constexpr float g_ShortestVector = 1e-30f;

} // namespace

TVector TVector::Add(const TVector& a, const TVector& b)
{
    return TVector(a.x + b.x, a.y + b.y, a.z + b.z);
}

TVector TVector::Subtract(const TVector& a, const TVector& b)
{
    return TVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

TVector& TVector::AddInPlace(const TVector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

TVector TVector::Multiply(const TVector& v, float f)
{
    // Passing w explicitly matters, because the constructor would otherwise set it to 1.
    return TVector(v.x * f, v.y * f, v.z * f, v.w);
}

TVector& TVector::Scale(float f)
{
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

float TVector::Dot(const TVector& a, const TVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TVector TVector::Cross(const TVector& a, const TVector& b)
{
    // The order of operands sets the sign: x cross y gives +z, y cross x gives -z.
    return TVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float TVector::Length(const TVector& v)
{
    return __Sqrt(Dot(v, v));
}

float TVector::Distance(const TVector& a, const TVector& b)
{
    return Length(Subtract(a, b));
}

TVector& TVector::Normalize(float length)
{
    const float current = Length(*this);
    // For (3, 0, 4) and length 10, current is 5 and the factor 2, giving (6, 0, 8). A NaN length
    // fails this comparison too, leaving the vector alone.
    if (current >= g_ShortestVector)
        Scale(length / current);
    return *this;
}

TVector TVector::Normalized(const TVector& v)
{
    TVector result = v;
    result.Normalize(1.0f);
    return result;
}

TVector TVector::ToAngles(const TVector& direction)
{
    const float length = Length(direction);
    if (length < g_ShortestVector)
        return TVector(0.0f, 0.0f, 0.0f);
    // Rounding may carry y / length just past 1; acos needs it within -1..1.
    const float cosine = Clamp(direction.y / length, -1.0f, 1.0f);
    // Straight up gives 90, level 0 and straight down -90.
    const float pitch = 90.0f - std::acos(cosine) * g_RadiansToDegrees;
    const float yaw = std::atan2(direction.x, direction.z) * g_RadiansToDegrees;
    return TVector(pitch, yaw, 0.0f);
}

int __CopyVectors(TVector* destination, int capacity, const TVector* source, int count)
{
    // A negative capacity or count copies nothing.
    const int copied = Max(0, Min(capacity, count));
    for (int i = 0; i < copied; ++i)
        destination[i] = source[i];
    return copied;
}

namespace {

int16_t PackShort(float f)
{
    // NaN must be caught first, since converting it to an integer is undefined.
    if (std::isnan(f))
        return 0;
    // Halves round upwards: 0.5 packs as 16384 but -0.5 as -16383. Clamping comes before the cast
    // so that the value fits 16 bits.
    const float packed = Clamp(std::floor(f * 32767.0f + 0.5f), -32767.0f, 32767.0f);
    return static_cast<int16_t>(packed);
}

} // namespace

void __PackShort4(int16_t* destination, float x, float y, float z, float w)
{
    destination[0] = PackShort(x);
    destination[1] = PackShort(y);
    destination[2] = PackShort(z);
    destination[3] = PackShort(w);
}
