/*
 * Checks how a box grows from points, derives its centre and size, is carried through a matrix and
 * is classified against a view volume. The corners are the source data: centre and size follow
 * from them only once Update has run, so the helper that builds test boxes calls it last. Expected
 * values are worked out by hand, and many are compared with zero tolerance.
 */
#include "core/math/TBox.h"

#include "MathReference.h"
#include "core/math/TMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

TBox Corners(const TVector& minimum, const TVector& maximum)
{
    TBox box{};
    box.minimum = minimum;
    box.maximum = maximum;
    // Needed because the corners were written directly, which leaves centre and size at zero.
    box.Update();
    return box;
}

TEST(TBox, UpdateDerivesCentreAndSizeAndLeavesTheCorners)
{
    TBox box{};
    box.minimum = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    box.maximum = TVector(2.0f, 4.0f, 4.0f, 9.0f);
    box.Update();
    // The w parts carry lengths: the diagonal of (2, 4, 4) is 6, which goes into size.w, and half
    // of it, 3, into centre.w. The corners' own w values, 1 and 9, play no part.
    ExpectVectorNear(box.centre, TVector(1.0f, 2.0f, 2.0f, 3.0f), 0.0f);
    ExpectVectorNear(box.size, TVector(2.0f, 4.0f, 4.0f, 6.0f), 0.0f);
    ExpectVectorNear(box.minimum, TVector(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);
    ExpectVectorNear(box.maximum, TVector(2.0f, 4.0f, 4.0f, 9.0f), 0.0f);
    EXPECT_EQ(&box.GetSize(), &box.size);
}

TEST(TBox, AddPointTakesTheFirstPointAndThenWidens)
{
    TBox box{};
    EXPECT_TRUE(box.IsEmpty());
    // The point comes in with w 0, yet both corners must end up with w 1.
    box.AddPoint(TVector(1.0f, -2.0f, 3.0f, 0.0f));
    EXPECT_FALSE(box.IsEmpty());
    ExpectVectorNear(box.minimum, TVector(1.0f, -2.0f, 3.0f, 1.0f), 0.0f);
    ExpectVectorNear(box.maximum, TVector(1.0f, -2.0f, 3.0f, 1.0f), 0.0f);
    box.AddPoint(TVector(-1.0f, 5.0f, 3.5f));
    box.AddPoint(TVector(0.0f, 0.0f, -4.0f));
    ExpectVectorNear(box.minimum, TVector(-1.0f, -2.0f, -4.0f, 1.0f), 0.0f);
    ExpectVectorNear(box.maximum, TVector(1.0f, 5.0f, 3.5f, 1.0f), 0.0f);
}

TEST(TBox, TransformBoundsTheTurnedCorners)
{
    const TBox source = Corners(TVector(-1.0f, -1.0f, -2.0f), TVector(1.0f, 1.0f, 2.0f));
    TMatrix m;
    m.SetRotationZ(45.0f);
    m.SetRow(3, TVector(10.0f, 0.0f, -5.0f, 1.0f));
    TBox result{};
    TBox::Transform(m, source, result);
    // Turned by 45 degrees, the corners at (±1, ±1) reach sqrt(2) along x and y, while z keeps its
    // half extent of 2 around -5. The new size is (2r, 2r, 4), so its squared diagonal is 8 + 8 +
    // 16 = 32, and centre.w is half the root.
    const float r = static_cast<float>(std::sqrt(2.0));
    ExpectVectorNear(result.minimum, TVector(10.0f - r, -r, -7.0f, 1.0f), 1e-5f);
    ExpectVectorNear(result.maximum, TVector(10.0f + r, r, -3.0f, 1.0f), 1e-5f);
    ExpectVectorNear(result.centre, TVector(10.0f, 0.0f, -5.0f, float(std::sqrt(32.0) / 2.0)), 1e-5f);
    // The result may be the source.
    TBox same = source;
    TBox::Transform(m, same, same);
    ExpectVectorNear(same.minimum, result.minimum, 0.0f);
}

TEST(TBox, IsInFrustumAgainstClipSpace)
{
    // The identity view-projection keeps clip space: -1..1 across, 0..1 deep.
    const TMatrix identity(1.0f);
    // A perspective projection (90 degrees both ways, near 1, far 100).
    TMatrix perspective(0.0f);
    // With points as row vectors this gives clip x = -x, y = y, z = (100z - 100) / 99 and w = z.
    // Depth is therefore 0 at z = 1 and equals w at z = 100, and a point behind the eye gets a
    // negative w.
    perspective.m[0] = -1.0f;
    perspective.m[5] = 1.0f;
    perspective.m[10] = 100.0f / 99.0f;
    perspective.m[11] = 1.0f;
    perspective.m[14] = -100.0f / 99.0f;
    TMatrix moved(1.0f);
    moved.SetRow(3, TVector(3.0f, 0.0f, 0.0f, 1.0f));
    struct TCase
    {
        TBox box;
        const TMatrix* world;
        const TMatrix* viewProjection;
        // 0 means wholly outside, 1 wholly inside and 2 crossing a boundary.
        int result;
    };
    const TBox inside = Corners(TVector(-0.5f, -0.5f, 0.2f), TVector(0.5f, 0.5f, 0.8f));
    const TCase cases[] = {
        {inside, &identity, &identity, 1},
        {Corners(TVector(0.5f, -0.5f, 0.2f), TVector(1.5f, 0.5f, 0.8f)), &identity, &identity, 2},
        {Corners(TVector(1.5f, -0.5f, 0.2f), TVector(2.5f, 0.5f, 0.8f)), &identity, &identity, 0},
        {Corners(TVector(-0.5f, -0.5f, -0.8f), TVector(0.5f, 0.5f, -0.2f)), &identity, &identity, 0},
        {Corners(TVector(-0.5f, -0.5f, 0.5f), TVector(0.5f, 0.5f, 1.5f)), &identity, &identity, 2},
        {inside, &moved, &identity, 0},
        {Corners(TVector(-1.0f, -1.0f, 5.0f), TVector(1.0f, 1.0f, 6.0f)), &identity, &perspective, 1},
        {Corners(TVector(-1.0f, -1.0f, -3.0f), TVector(1.0f, 1.0f, -2.0f)), &identity, &perspective, 0},
        {Corners(TVector(-1.0f, -1.0f, 0.5f), TVector(1.0f, 1.0f, 2.0f)), &identity, &perspective, 2},
        {Corners(TVector(8.0f, -1.0f, 5.0f), TVector(9.0f, 1.0f, 6.0f)), &identity, &perspective, 0},
        {Corners(TVector(-1.0f, -1.0f, 90.0f), TVector(1.0f, 1.0f, 120.0f)), &identity, &perspective, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(TBox::IsInFrustum(cases[i].box, *cases[i].world, *cases[i].viewProjection), cases[i].result)
            << "case " << i;
}

} // namespace
