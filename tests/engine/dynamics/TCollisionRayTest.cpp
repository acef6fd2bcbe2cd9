/*
 * Checks that a ray built from two points begins at the start point, has a unit direction towards
 * the end and stores the distance between them.
 */
#include "engine/dynamics/TCollisionManager.h"

#include <gtest/gtest.h>

namespace {

TEST(TCollisionRay, SetFromPointsRunsFromStartToEnd)
{
    struct Case
    {
        TVector end;
        TVector start;
        float direction[3];
        float distance;
    };
    // In the second row the offset (-3, 4, 0) has length 5, giving -3/5 = -0.6 and 4/5 = 0.8.
    const Case cases[] = {
        {TVector(1.0f, 2.0f, 3.0f), TVector(1.0f, 2.0f, -1.0f, 7.0f), {0.0f, 0.0f, 1.0f}, 4.0f},
        {TVector(-3.0f, 4.0f, 0.0f), TVector(0.0f, 0.0f, 0.0f, 1.0f), {-0.6f, 0.8f, 0.0f}, 5.0f},
        // The same point twice: no direction, no length.
        {TVector(2.0f, 2.0f, 2.0f), TVector(2.0f, 2.0f, 2.0f, 1.0f), {0.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        TCollisionRay ray{};
        ray.SetFromPoints(c.end, c.start);
        EXPECT_EQ(ray.origin[0], c.start.x);
        EXPECT_EQ(ray.origin[1], c.start.y);
        EXPECT_EQ(ray.origin[2], c.start.z);
        // All four floats of the start are copied.
        EXPECT_EQ(ray.unused, c.start.w);
        // Values such as 0.6 have no exact float form, hence the tolerance.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(ray.direction[i], c.direction[i], 1e-6f) << i;
        EXPECT_FLOAT_EQ(ray.distance, c.distance);
    }
}

} // namespace
