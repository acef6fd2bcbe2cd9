#include "qgame/effects/ScreenMotion.h"

#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int ScreenWidth = 1280, ScreenHeight = 800;
constexpr float NearClip = 0.25f;

// A camera at `eye` turned about y by `yaw` and about x by `pitch` (degrees).
TMatrix Placement(const TVector& eye, float pitch, float yaw)
{
    TMatrix world;
    world.SetRotationPitchYaw(pitch, yaw);
    world.SetRow(3, TVector(eye.x, eye.y, eye.z, 1.0f));
    return world;
}

const TMatrix& Projection()
{
    static const TMatrix projection = TCamera::Perspective(90.0f, 60.0f, NearClip, 1000.0f);
    return projection;
}

// Where a world point lands on the screen, in pixels from the middle.
std::array<float, 2> Screen(const TMatrix& view, const TVector& world)
{
    const TMatrix m = TMatrix::Multiply(view, Projection());
    const float x = world.x * m.m[0] + world.y * m.m[4] + world.z * m.m[8] + m.m[12];
    const float y = world.x * m.m[1] + world.y * m.m[5] + world.z * m.m[9] + m.m[13];
    const float w = world.x * m.m[3] + world.y * m.m[7] + world.z * m.m[11] + m.m[15];
    return {0.5f * ScreenWidth * x / w, 0.5f * ScreenHeight * y / w};
}

// The largest shift of points spread over the view now, from the near plane
// out, between the two placements.
float SampledShift(const TMatrix& before, const TMatrix& now)
{
    const TMatrix viewBefore = TMatrix::InvertRigid(before);
    const TMatrix viewNow = TMatrix::InvertRigid(now);
    const float* p = Projection().m;
    float largest = 0.0f;
    for (float depth : {NearClip, NearClip * 1.01f, 1.0f, 10.0f, 100.0f})
    {
        for (int i = 0; i <= 8; ++i)
        {
            for (int j = 0; j <= 8; ++j)
            {
                // From one edge of the screen to the other.
                const float sx = -1.0f + 0.25f * static_cast<float>(i), sy = -1.0f + 0.25f * static_cast<float>(j);
                const TVector view(sx * depth / p[0], sy * depth / p[5], depth, 1.0f);
                const TVector world = now.TransformPoint(view);
                const std::array<float, 2> a = Screen(viewNow, world), b = Screen(viewBefore, world);
                largest = std::max(largest, std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]));
            }
        }
    }
    return largest;
}

float Bound(const TMatrix& before, const TMatrix& now)
{
    return ScreenMotion::LargestShift(TMatrix::InvertRigid(before), now, Projection(), NearClip, ScreenWidth,
                                      ScreenHeight);
}

// Only the rounding of the view's inverse is left: far below a thousandth
// of a pixel.
TEST(ScreenMotion, AStillCameraMovesNothing)
{
    const TMatrix placement = Placement(TVector(3.0f, 7.0f, -2.0f), -20.0f, 40.0f);
    EXPECT_LT(Bound(placement, placement), 1e-3f);
}

// The bound holds for every point of the view, and for small moves it is
// not far above the largest shift a point really makes.
TEST(ScreenMotion, TheBoundCoversEveryPointOfTheViewAndStaysNearTheLargest)
{
    const TMatrix before = Placement(TVector(3.0f, 7.0f, -2.0f), -20.0f, 40.0f);
    struct TMove
    {
        TVector travel;
        float pitch, yaw;
    };
    const TMove moves[] = {
        {TVector(0.0007f, 0.0f, 0.0f), 0.0f, 0.0f},   {TVector(0.0f, 0.0f, 0.001f), 0.0f, 0.0f},
        {TVector(0.0f, -0.0002f, 0.0f), 0.0f, 0.0f},  {TVector(0.0f, 0.0f, 0.0f), 0.0f, 0.01f},
        {TVector(0.0f, 0.0f, 0.0f), 0.002f, 0.0f},    {TVector(0.0001f, 0.0001f, -0.0001f), 0.001f, -0.001f},
    };
    for (const TMove& move : moves)
    {
        const TVector eye(3.0f + move.travel.x, 7.0f + move.travel.y, -2.0f + move.travel.z);
        const TMatrix now = Placement(eye, -20.0f + move.pitch, 40.0f + move.yaw);
        const float sampled = SampledShift(before, now), bound = Bound(before, now);
        EXPECT_GE(bound, sampled) << move.travel.x << " " << move.travel.z << " " << move.yaw;
        EXPECT_LT(bound, 8.0f * sampled + 1e-3f) << move.travel.x << " " << move.travel.z << " " << move.yaw;
    }
}

TEST(ScreenMotion, NoBoundWithoutAPerspectiveOrPastTheNearPlane)
{
    constexpr float Unbounded = std::numeric_limits<float>::infinity();
    const TMatrix before = Placement(TVector(0.0f, 2.0f, 0.0f), 0.0f, 0.0f);
    TMatrix orthographic(1.0f);
    EXPECT_EQ(ScreenMotion::LargestShift(TMatrix::InvertRigid(before), before, orthographic, NearClip, ScreenWidth,
                                         ScreenHeight),
              Unbounded);
    // A step longer than the near plane's distance may carry a point behind the camera.
    const TMatrix now = Placement(TVector(0.0f, 2.0f, 0.3f), 0.0f, 0.0f);
    EXPECT_EQ(Bound(before, now), Unbounded);
}

} // namespace
