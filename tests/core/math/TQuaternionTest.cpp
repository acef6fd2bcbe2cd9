#include "core/math/TQuaternion.h"

#include "MathReference.h"

#include <gtest/gtest.h>

namespace {

void ExpectQuaternionNear(const TQuaternion& actual, const TRefQuaternion& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected[0], tolerance);
    EXPECT_NEAR(actual.y, expected[1], tolerance);
    EXPECT_NEAR(actual.z, expected[2], tolerance);
    EXPECT_NEAR(actual.w, expected[3], tolerance);
}

TRefQuaternion Negated(const TRefQuaternion& q)
{
    return {-q[0], -q[1], -q[2], -q[3]};
}

TEST(TQuaternion, SetMatrixGivesTheNegatedQuaternionByHand)
{
    // Quarter turn about z: trace 1, so from the trace; textbook (0, 0, r, r).
    TMatrix m(1.0f);
    m.SetRow(0, TVector(0.0f, 1.0f, 0.0f, 0.0f));
    m.SetRow(1, TVector(-1.0f, 0.0f, 0.0f, 0.0f));
    TQuaternion q;
    q.SetMatrix(m);
    const double r = std::sqrt(0.5);
    ExpectQuaternionNear(q, {0.0, 0.0, -r, -r}, 1e-7);
    // Half turn about x: trace -1, from the largest diagonal element; textbook
    // (1, 0, 0, 0).
    m = TMatrix(1.0f);
    m.m[5] = m.m[10] = -1.0f;
    q.SetMatrix(m);
    ExpectQuaternionNear(q, {-1.0, 0.0, 0.0, 0.0}, 0.0);
}

TEST(TQuaternion, SetMatrixInvertsSetQuaternionOnEveryBranch)
{
    // Small angles take the trace branch; near half turns about each axis
    // take the diagonal branches.
    const std::pair<TRef3, double> cases[] = {
        {{1.0, 2.0, 3.0}, 40.0},   {{0.0, 1.0, 0.0}, -100.0}, {{1.0, 0.1, -0.2}, 175.0},
        {{0.1, 1.0, 0.2}, 178.0},  {{-0.2, 0.1, 1.0}, 179.0}, {{1.0, 1.0, 1.0}, 180.0},
    };
    for (const auto& [axis, degrees] : cases)
    {
        const TRefQuaternion reference = RefFromAxisAngle(axis, degrees * g_Pi / 180.0);
        TMatrix m;
        m.SetQuaternion(ToQuaternion(reference));
        TQuaternion q;
        q.SetMatrix(m);
        // The textbook sign makes w positive when the trace (4w^2 - 1) is,
        // else the component of the largest diagonal element (the largest of
        // x, y, z); the result is its negation.
        int decisive = 3;
        if (std::fabs(reference[3]) <= 0.5)
        {
            decisive = 0;
            for (int i = 1; i < 3; ++i)
                if (std::fabs(reference[i]) > std::fabs(reference[decisive]))
                    decisive = i;
        }
        ExpectQuaternionNear(q, reference[decisive] > 0.0 ? Negated(reference) : reference, 1e-6);
        TMatrix back;
        back.SetQuaternion(q);
        ExpectMatrixNear(back, RefFromMatrix(m), 1e-6);
    }
}

TEST(TQuaternion, SlerpFollowsTheShorterArcAgainstTheQuaternionPower)
{
    struct TCase
    {
        TRefQuaternion a;
        TRefQuaternion b;
    };
    const TCase cases[] = {
        {RefFromAxisAngle({0.0, 0.0, 1.0}, 0.0), RefFromAxisAngle({0.0, 0.0, 1.0}, 1.2)},
        {RefFromAxisAngle({1.0, 2.0, 0.5}, 0.7), RefFromAxisAngle({-0.3, 1.0, 2.0}, 2.1)},
        // b in the other hemisphere: a is negated first.
        {RefFromAxisAngle({0.0, 1.0, 0.0}, 0.5), Negated(RefFromAxisAngle({1.0, 1.0, 0.0}, 1.0))},
        {RefFromAxisAngle({0.0, 1.0, 0.0}, 0.0001), RefFromAxisAngle({0.0, 1.0, 0.0}, 0.0002)},
    };
    for (const TCase& c : cases)
    {
        TRefQuaternion a = c.a;
        const double cosine = a[0] * c.b[0] + a[1] * c.b[1] + a[2] * c.b[2] + a[3] * c.b[3];
        if (cosine < 0.0)
            a = Negated(a);
        const TRefQuaternion between = RefProduct({-a[0], -a[1], -a[2], a[3]}, c.b);
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f, -2.0f, 3.0f})
        {
            const TQuaternion q = TQuaternion::Slerp(ToQuaternion(c.a), ToQuaternion(c.b), t);
            ExpectQuaternionNear(q, RefProduct(a, RefPower(between, t)), 2e-6);
        }
    }
}

TEST(TQuaternion, SlerpOfAQuaternionWithItsNegationReturnsTheNegation)
{
    const TQuaternion a(0.5f, -0.5f, 0.5f, 0.5f);
    const TQuaternion b(-0.5f, 0.5f, -0.5f, -0.5f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f, 2.5f})
    {
        const TQuaternion q = TQuaternion::Slerp(a, b, t);
        ExpectQuaternionNear(q, {b.x, b.y, b.z, b.w}, 0.0);
    }
}

TEST(TQuaternion, SlerpDoesNotRenormalise)
{
    // Equal inputs blend linearly: twice a unit quaternion stays twice.
    const TQuaternion a(0.0f, 0.0f, 0.0f, 2.0f);
    const TQuaternion q = TQuaternion::Slerp(a, a, 0.4f);
    ExpectQuaternionNear(q, {0.0, 0.0, 0.0, 2.0}, 1e-6);
}

} // namespace
