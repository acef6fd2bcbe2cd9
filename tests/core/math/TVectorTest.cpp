/*
 * Checks vector arithmetic on x, y and z together with what becomes of w, which is often given a
 * value such as 5, 7 or 9 so that a kept or copied w can be told from one reset to 1. Results are
 * compared with values worked out by hand or with double-precision helpers. The last tests cover a
 * bounded array copy and the packing of floats into 16-bit integers.
 */
#include "core/math/TVector.h"

#include "MathReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TVector, SumsAndDifferencesWorkOnXyzAndWriteWOne)
{
    const TVector a(1.0f, 2.0f, 3.0f, 5.0f);
    const TVector b(0.5f, -4.0f, 8.0f, 7.0f);
    ExpectVectorNear(TVector::Add(a, b), TVector(1.5f, -2.0f, 11.0f, 1.0f), 0.0f);
    ExpectVectorNear(TVector::Subtract(a, b), TVector(0.5f, 6.0f, -5.0f, 1.0f), 0.0f);
    TVector c = a;
    // The call returns the object it changed. Unlike Add, it leaves w alone, so c keeps the 5 it
    // got from a.
    EXPECT_EQ(&c.AddInPlace(b), &c);
    ExpectVectorNear(c, TVector(1.5f, -2.0f, 11.0f, 5.0f), 0.0f);
}

TEST(TVector, MultiplyCopiesWAndScaleKeepsIt)
{
    ExpectVectorNear(TVector::Multiply(TVector(1.0f, -2.0f, 3.0f, 9.0f), 2.0f), TVector(2.0f, -4.0f, 6.0f, 9.0f), 0.0f);
    TVector v(1.0f, -2.0f, 3.0f, 9.0f);
    v.Scale(-0.5f);
    ExpectVectorNear(v, TVector(-0.5f, 1.0f, -1.5f, 9.0f), 0.0f);
    TVector copy(0.0f, 0.0f, 0.0f, 0.0f);
    copy.Assign(v);
    ExpectVectorNear(copy, v, 0.0f);
}

TEST(TVector, DotCrossLengthAndDistanceAgreeWithDoubleReference)
{
    // The last pair holds equal vectors, so both the cross product and the distance must come out
    // as zero.
    const TVector cases[][2] = {
        {TVector(1.0f, 0.0f, 0.0f), TVector(0.0f, 1.0f, 0.0f)},
        {TVector(0.3f, -1.7f, 2.2f, 0.0f), TVector(-4.1f, 0.6f, 1.9f, 3.0f)},
        {TVector(12.5f, 3.25f, -7.0f), TVector(12.5f, 3.25f, -7.0f)},
    };
    for (const auto& [a, b] : cases)
    {
        const TRef3 ra{a.x, a.y, a.z}, rb{b.x, b.y, b.z};
        const TRef3 cross = RefCross(ra, rb);
        EXPECT_NEAR(TVector::Dot(a, b), RefDot(ra, rb), 1e-4);
        ExpectVectorNear(TVector::Cross(a, b),
                         TVector(float(cross[0]), float(cross[1]), float(cross[2]), 1.0f), 1e-4f);
        EXPECT_NEAR(TVector::Length(a), std::sqrt(RefDot(ra, ra)), 1e-5);
        const TRef3 d{ra[0] - rb[0], ra[1] - rb[1], ra[2] - rb[2]};
        EXPECT_NEAR(TVector::Distance(a, b), std::sqrt(RefDot(d, d)), 1e-5);
    }
}

TEST(TVector, NormalizeScalesToTheLengthAndLeavesTinyVectorsAlone)
{
    TVector v(3.0f, 0.0f, 4.0f, 7.0f);
    // The length is 5 from x, y and z alone, so the factor is 10 / 5 = 2; w stays 7.
    v.Normalize(10.0f);
    ExpectVectorNear(v, TVector(6.0f, 0.0f, 8.0f, 7.0f), 1e-5f);
    ExpectVectorNear(TVector::Normalized(TVector(0.0f, -2.0f, 0.0f)), TVector(0.0f, -1.0f, 0.0f), 0.0f);
    // The square of 1e-31 is too small for a float and becomes 0, so a vector that is not quite
    // zero can still have no usable length.
    const TVector unchanged[] = {TVector(0.0f, 0.0f, 0.0f, 0.0f), TVector(1e-31f, 0.0f, 0.0f, 2.0f)};
    for (const TVector& tiny : unchanged)
    {
        TVector copy = tiny;
        copy.Normalize(1.0f);
        ExpectVectorNear(copy, tiny, 0.0f);
        ExpectVectorNear(TVector::Normalized(tiny), tiny, 0.0f);
    }
}

TEST(TVector, ToAnglesGivesPitchAndYawInDegrees)
{
    struct TCase
    {
        TVector direction;
        float pitch;
        float yaw;
    };
    // Yaw runs from +z towards +x and pitch is positive towards +y. Straight up leaves the yaw
    // undetermined, and 0 is expected there.
    const TCase cases[] = {
        {TVector(0.0f, 0.0f, 1.0f), 0.0f, 0.0f},
        {TVector(2.0f, 0.0f, 0.0f), 0.0f, 90.0f},
        {TVector(0.0f, 0.0f, -1.0f), 0.0f, 180.0f},
        {TVector(0.0f, 5.0f, 0.0f), 90.0f, 0.0f},
        {TVector(0.0f, -1.0f, 1.0f), -45.0f, 0.0f},
        {TVector(-1.0f, 0.0f, 1.0f), 0.0f, -45.0f},
        {TVector(0.0f, 0.0f, 0.0f), 0.0f, 0.0f},
    };
    for (const TCase& c : cases)
        ExpectVectorNear(TVector::ToAngles(c.direction), TVector(c.pitch, c.yaw, 0.0f, 1.0f), 1e-3f);
}

TEST(TVector, CopyVectorsCopiesTheSmallerOfCapacityAndCount)
{
    const TVector source[3] = {TVector(1, 2, 3), TVector(4, 5, 6), TVector(7, 8, 9)};
    struct TCase
    {
        int capacity;
        int count;
        int copied;
    };
    for (const TCase& c : {TCase{4, 3, 3}, TCase{2, 3, 2}, TCase{3, 0, 0}, TCase{-1, 3, 0}})
    {
        TVector destination[4] = {};
        // A negative capacity copies nothing and reports 0, not the negative number. Elements past
        // the copied ones must keep their initial value.
        EXPECT_EQ(__CopyVectors(destination, c.capacity, source, c.count), c.copied);
        for (int i = 0; i < 4; ++i)
            ExpectVectorNear(destination[i], i < c.copied ? source[i] : TVector{}, 0.0f);
    }
}

TEST(TVector, PackShort4RoundsAndHoldsWithinPlusMinus32767)
{
    struct TCase
    {
        float value;
        int16_t packed;
    };
    // Halves round upwards: 0.5 * 32767 = 16383.5 becomes 16384, while -16383.5 becomes -16383.
    // Values beyond the range are held at its ends, and NaN becomes 0.
    const TCase cases[] = {
        {1.0f, 32767},   {-1.0f, -32767}, {0.0f, 0},           {2.0f, 32767},
        {-2.0f, -32767}, {0.5f, 16384},   {-0.5f, -16383},     {1.0f / 32767.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0},          {-std::numeric_limits<float>::infinity(), -32767},
    };
    for (const TCase& c : cases)
    {
        // Starting from 1 exposes a component that was never written in the cases that expect
        // another value.
        int16_t packed[4] = {1, 1, 1, 1};
        __PackShort4(packed, c.value, c.value, c.value, c.value);
        for (int16_t component : packed)
            EXPECT_EQ(component, c.packed) << c.value;
    }
    int16_t packed[4];
    // Four different values pin down the order of the components.
    __PackShort4(packed, 1.0f, -1.0f, 0.0f, 0.5f);
    EXPECT_EQ(packed[0], 32767);
    EXPECT_EQ(packed[1], -32767);
    EXPECT_EQ(packed[2], 0);
    EXPECT_EQ(packed[3], 16384);
}

} // namespace
