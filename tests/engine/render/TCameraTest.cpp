/*
 * Checks the camera against separate reference maths: orthographic and perspective projections,
 * the view and view-projection taken from the node, and the conversions between world points,
 * screen points and rays. Matrices act on row vectors, with the position in row 3 and the viewing
 * direction in row 2. UpdateProjection has to come before UpdateMatrices, which multiplies the
 * view by the projection as it then stands.
 */
#include "engine/render/scene/TCamera.h"

#include "SceneFixture.h"
#include "core/cluster/ClassNames.h"
#include "core/math/MathReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using TCameraTest = SceneTest;

// A 4 x 4 matrix given row by row, for expected values.
TRef4x4 Rows(std::initializer_list<double> values)
{
    // Starts at zero, so a short list leaves the rest zero; more than 16 values would run past the
    // end. The value at index 14 lands in row 3, column 2.
    TRef4x4 r{};
    int i = 0;
    for (double value : values)
    {
        r[i / 4][i % 4] = value;
        ++i;
    }
    return r;
}

// A camera node turned about an axis and placed at a position.
TMatrix Pose(const TRef3& axis, double degrees, float x, float y, float z)
{
    const TRef4x4 r = RefRotation(axis, degrees * g_Pi / 180.0);
    TMatrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(r[i / 4][i % 4]);
    // Set after the loop, which writes all 16 entries and would overwrite the position.
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

TEST_F(TCameraTest, ANewCameraIsNamedAndEmpty)
{
    const TCamera camera;
    EXPECT_EQ(camera.typeName, ClassNames::TCamera);
    EXPECT_EQ(camera.pNode, nullptr);
    EXPECT_EQ(camera.flags, 0u);
    EXPECT_EQ(camera.focalLength, 0.0f);
    // Until UpdateProjection is called the projection is all zeros, not the identity.
    ExpectMatrixNear(camera.projection, TRef4x4{}, 0.0);
    ExpectMatrixNear(camera.viewProjection, TRef4x4{}, 0.0);
}

TEST_F(TCameraTest, OrthographicProjectionIgnoresTheViewport)
{
    TCamera camera;
    camera.flags = TCamera::FlagOrthographic;
    // A half size of 4 scales x and y by 1/4 = 0.25. Depth is scaled by -1/8 = -0.125 and shifted
    // by 0.5, so z = 4 gives 0 and z = -4 gives 1.
    camera.orthographicHalfSize = 4.0f;
    for (const auto& [width, height] : {std::pair{800, 600}, {64, 1024}})
    {
        camera.UpdateProjection(width, height);
        ExpectMatrixNear(camera.projection,
                         Rows({0.25, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, -0.125, 0, 0, 0, 0.5, 1}), 1e-7);
    }
    // Depth runs from 0 at +c to 1 at -c.
    EXPECT_NEAR(camera.projection.TransformPoint(TVector(0.0f, 0.0f, 4.0f)).z, 0.0f, 1e-7f);
    EXPECT_NEAR(camera.projection.TransformPoint(TVector(0.0f, 0.0f, -4.0f)).z, 1.0f, 1e-7f);
}

// Perspective entries for each fit mode, against the closed forms of the
// film's angles (tan(H/2) = half aperture width / focal length in inches).
TEST_F(TCameraTest, PerspectiveProjectionsOfTheFitModes)
{
    struct TCase
    {
        const char* name;
        int32_t mode;
        float focal;
        float horizontal;
        float vertical;
        // Which closed form the case has: 1 film width across the viewport,
        // 2 the viewport's shape angle, 3 the stored angles.
        int form;
    };
    const float apertureWidth = 1.417f;
    const float apertureHeight = 0.945f;
    const int width = 800;
    const int height = 600;
    const double nearClip = 0.5, farClip = 2000.0;
    // Cases with stored angles leave the focal length at 0, and the film cases leave the angles at
    // 0. Mode 0 appears twice because the lens decides its form: 35 gives form 1 and 10 gives form
    // 2.
    const TCase cases[] = {
        {"mode 3 uses the stored angles", TCamera::FitAngles, 0.0f, 90.0f, 60.0f, 3},
        {"mode 3 with narrow angles", TCamera::FitAngles, 0.0f, 20.0f, 10.0f, 3},
        {"mode 1: the film's width fills the viewport", TCamera::FitHorizontal, 35.0f, 0.0f, 0.0f, 1},
        {"mode 0 with an ordinary lens behaves as mode 1", TCamera::FitFilm, 35.0f, 0.0f, 0.0f, 1},
        {"mode 2 takes the viewport's shape angle", TCamera::FitVertical, 35.0f, 0.0f, 0.0f, 2},
        {"mode 0 with a very wide lens takes the shape angle", TCamera::FitFilm, 10.0f, 0.0f, 0.0f, 2},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TCamera camera;
        camera.fitMode = c.mode;
        camera.focalLength = c.focal;
        camera.apertureWidth = apertureWidth;
        camera.apertureHeight = apertureHeight;
        camera.horizontalAngle = c.horizontal;
        camera.verticalAngle = c.vertical;
        camera.nearClip = static_cast<float>(nearClip);
        camera.farClip = static_cast<float>(farClip);
        camera.UpdateProjection(width, height);

        double m00, m11;
        if (c.form == 3)
        {
            // Dividing by 360 halves the angle while turning it into radians. For 90 and 60
            // degrees the entries are -1 and about 1.732, whatever the viewport's shape.
            m00 = -1.0 / std::tan(c.horizontal * g_Pi / 360.0);
            m11 = 1.0 / std::tan(c.vertical * g_Pi / 360.0);
        }
        else
        {
            // The focal length is converted to inches to match the aperture: 35 becomes about
            // 1.378, so tanH is 0.7085 / 1.378, about 0.514.
            const double f = c.focal * 0.03937;
            const double tanH = apertureWidth / 2.0 / f;
            const double tanV = apertureHeight / 2.0 / f;
            // In the film modes UpdateProjection also writes both full angles back to the camera
            // in degrees, about 54.4 horizontally for the 35 lens.
            EXPECT_NEAR(camera.horizontalAngle, 2.0 * std::atan(tanH) * 180.0 / g_Pi, 1e-4);
            EXPECT_NEAR(camera.verticalAngle, 2.0 * std::atan(tanV) * 180.0 / g_Pi, 1e-4);
            if (c.form == 1)
            {
                // The width is fitted and the height follows the viewport: at 800 x 600 a tanH of
                // 0.514 gives about -1.945 across and 2.593 down.
                m00 = -1.0 / tanH;
                m11 = 1.0 / (tanH * height / width);
            }
            else
            {
                m00 = -tanH * height / width;
                m11 = 1.0 / tanV;
            }
        }
        // After the divide by w, nearClip maps to depth 0 and farClip to 1. Here m22 is about
        // 1.00025, so z = 2000 gives 2000.5 - 0.5 = 2000, and w is 2000 as well.
        const double m22 = farClip / (farClip - nearClip);
        ExpectMatrixNear(camera.projection,
                         Rows({m00, 0, 0, 0, 0, m11, 0, 0, 0, 0, m22, 1, 0, 0, -nearClip * m22, 0}), 1e-4);
    }
}

// The view is the rigid inverse of the node's world matrix; the
// view-projection is view x projection.
TEST_F(TCameraTest, UpdateMatricesFollowsTheNode)
{
    TNode node;
    TCamera camera;
    node.AddObject(&camera);
    node.SetWorldTransform(Pose({1.0, 2.0, -0.5}, 35.0, 10.0f, -3.0f, 7.0f), TName());
    camera.fitMode = TCamera::FitAngles;
    camera.horizontalAngle = 70.0f;
    camera.verticalAngle = 50.0f;
    camera.nearClip = 1.0f;
    camera.farClip = 500.0f;
    camera.UpdateProjection(800, 600);

    camera.UpdateMatrices();

    // The world matrix must equal the node's exactly, hence the zero tolerance; the inverse and
    // the product are rounded and get a margin.
    ExpectMatrixNear(camera.world, RefFromMatrix(node.worldMatrix), 0.0);
    ExpectMatrixNear(camera.view, RefInverse(RefFromMatrix(node.worldMatrix)), 1e-5);
    ExpectMatrixNear(camera.viewProjection,
                     RefMultiply(RefInverse(RefFromMatrix(node.worldMatrix)), RefFromMatrix(camera.projection)),
                     1e-4);
}

class TCameraScreenTest : public TCameraTest
{
protected:
    void SetUp() override
    {
        TCameraTest::SetUp();
        node.AddObject(&camera);
        node.SetWorldTransform(Pose({0.2, 1.0, 0.1}, -50.0, 3.0f, 4.0f, -20.0f), TName());
        camera.fitMode = TCamera::FitAngles;
        camera.horizontalAngle = 80.0f;
        camera.verticalAngle = 62.0f;
        camera.nearClip = 0.5f;
        camera.farClip = 1000.0f;
        camera.UpdateProjection(device->width, device->height);
        camera.UpdateMatrices();
    }

    // Gives the point at a signed distance along the line of sight; a negative one lies behind the
    // camera. The distance is true only while row 2 has length 1, as in a pose without scale.
    TVector Along(float distance) const
    {
        const TVector forward = node.worldMatrix.GetRow(2);
        const TVector position = node.worldMatrix.GetRow(3);
        return TVector(position.x + distance * forward.x, position.y + distance * forward.y,
                       position.z + distance * forward.z);
    }

    TNode node;
    TCamera camera;
};

TEST_F(TCameraScreenTest, TheLookAtPointIsTheScreenCentreAndAPointBehindIsBeyondDepthOne)
{
    for (const auto& [width, height] : {std::pair{800, 600}, {801, 601}})
    {
        // Only the device size changes and the projection is not updated, so this tests the
        // scaling to pixels alone.
        device->width = width;
        device->height = height;
        const TVector centre = camera.WorldToScreen(Along(30.0f));
        // Integer division puts the centre on a whole pixel: 801 / 2 is 400, not 400.5.
        EXPECT_NEAR(centre.x, width / 2, 1e-3f);
        EXPECT_NEAR(centre.y, height / 2, 1e-3f);
        EXPECT_GT(centre.z, 0.0f);
        EXPECT_LT(centre.z, 1.0f);
        EXPECT_NEAR(centre.w, 30.0f, 1e-3f);
        // With clip distances 0.5 and 1000, a plain divide by w gives about 1.017 at -30 and
        // 1.0002 at 1500. A depth of 1 or more therefore marks points behind the camera as well as
        // those past the far plane.
        EXPECT_GE(camera.WorldToScreen(Along(-30.0f)).z, 1.0f);
        EXPECT_GE(camera.WorldToScreen(Along(1500.0f)).z, 1.0f);
    }
}

TEST_F(TCameraScreenTest, ScreenToRayAtTheCentreIsTheThirdRowFromTheNode)
{
    const TRay ray = camera.ScreenToRay(400.0f, 300.0f);
    const TVector forward = TVector::Normalized(node.worldMatrix.GetRow(2));
    ExpectVectorNear(ray.origin, TVector(3.0f, 4.0f, -20.0f, 1.0f), 1e-6f);
    EXPECT_NEAR(ray.direction.x, forward.x, 1e-6f);
    EXPECT_NEAR(ray.direction.y, forward.y, 1e-6f);
    EXPECT_NEAR(ray.direction.z, forward.z, 1e-6f);
    EXPECT_NEAR(TVector::Length(ray.direction), 1.0f, 1e-6f);
    // The ray's length is the camera's far clip distance.
    EXPECT_EQ(ray.length, 1000.0f);
}

// A point on the ray through a pixel shows at that pixel again.
TEST_F(TCameraScreenTest, RaysAndScreenPointsAgree)
{
    // Two opposite corners and two inner points show a swapped axis or a flipped sign, which the
    // centre alone would hide.
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {800.0f, 600.0f}, {123.0f, 456.0f}, {700.0f, 10.0f}})
    {
        const TRay ray = camera.ScreenToRay(x, y);
        // Points in front along one ray share a pixel, so the 50 is free to change within the clip
        // range.
        const TVector point(ray.origin.x + 50.0f * ray.direction.x, ray.origin.y + 50.0f * ray.direction.y,
                            ray.origin.z + 50.0f * ray.direction.z);
        const TVector screen = camera.WorldToScreen(point);
        EXPECT_NEAR(screen.x, x, 1e-2f);
        EXPECT_NEAR(screen.y, y, 1e-2f);
    }
}

} // namespace
