/*
 * Checks interpolation between two timed keys, each a rotation with a translation in row 3,
 * against matrices built in double. Both keys of a pair turn about the same axis, so the expected
 * rotation at s is simply the blended angle.
 */
#include "core/math/TTransformLerp.h"

#include "MathReference.h"

#include <gtest/gtest.h>

namespace {

constexpr double g_Radians = g_Pi / 180.0;

TMatrix Key(double degrees, float tx, float ty, float tz)
{
    TMatrix m;
    m.SetQuaternion(ToQuaternion(RefFromAxisAngle({1.0, 2.0, 2.0}, degrees * g_Radians)));
    m.SetRow(3, TVector(tx, ty, tz, 1.0f));
    return m;
}

TRef4x4 Expected(double degrees, double tx, double ty, double tz)
{
    TRef4x4 m = RefRotation({1.0, 2.0, 2.0}, degrees * g_Radians);
    m[3] = {tx, ty, tz, 1.0};
    return m;
}

TEST(TTransformLerp, InterpolatesBetweenAndExtrapolatesWithinMinusTwoToThree)
{
    TTransformLerp lerp;
    lerp.Set(Key(10.0, 0.0f, 1.0f, 2.0f), 2.0f, Key(40.0, 4.0f, -1.0f, 2.0f), 4.0f);
    struct TCase
    {
        float time;
        double s;
    };
    // Times 2 and 4: s = (time - 2) / 2, held within -2..3.
    for (const TCase& c : {TCase{2.0f, 0.0}, TCase{3.0f, 0.5}, TCase{4.0f, 1.0}, TCase{2.5f, 0.25},
                           TCase{8.0f, 3.0}, TCase{20.0f, 3.0}, TCase{-2.0f, -2.0}, TCase{-50.0f, -2.0}})
    {
        // Time 20 gives s = 9, held at 3: the angle is 10 + 30 * 3 = 100 degrees and x is 12, just
        // as at time 8.
        ExpectMatrixNear(lerp.Get(c.time),
                         Expected(10.0 + 30.0 * c.s, 4.0 * c.s, 1.0 - 2.0 * c.s, 2.0), 2e-5);
    }
}

TEST(TTransformLerp, ExtrapolatesToSThreeForTimesZeroAndOneAtTimeFive)
{
    TTransformLerp lerp;
    lerp.Set(Key(0.0, 0.0f, 0.0f, 0.0f), 0.0f, Key(20.0, 1.0f, 2.0f, 3.0f), 1.0f);
    ExpectMatrixNear(lerp.Get(5.0f), Expected(60.0, 3.0, 6.0, 9.0), 2e-5);
}

TEST(TTransformLerp, EqualKeyTimesGiveTheFirstKey)
{
    TTransformLerp lerp;
    // Key times 0.00005 apart already count as equal, so the second key has no influence at any
    // time, before or after.
    lerp.Set(Key(25.0, 1.0f, 2.0f, 3.0f), 1.0f, Key(80.0, -5.0f, 0.0f, 1.0f), 1.00005f);
    for (float time : {0.0f, 1.0f, 7.0f})
        ExpectMatrixNear(lerp.Get(time), Expected(25.0, 1.0, 2.0, 3.0), 2e-6);
}

} // namespace
