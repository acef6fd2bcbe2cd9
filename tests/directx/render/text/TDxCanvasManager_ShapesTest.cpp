// The canvas's shapes: the vertices each one puts into its line batch.
#include "directx/render/CanvasFixture.h"

#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

// The cases fit half the radius plus six, cut to a whole number and capped at 100: radius 10 gives
// 11, 187 gives 99 from 99.5, and 200 would give 106 but stops at 100. Radius 0 still gets six.
TEST_F(TDxCanvasManagerTest, CircleSegmentsFollowTheRadius)
{
    const struct
    {
        float radius;
        int segments;
    } cases[] = {{200.0f, 100}, {10.0f, 11}, {0.0f, 6}, {187.0f, 99}, {500.0f, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(TDxCanvasManager::CircleSegments(c.radius), c.segments) << c.radius;

    canvas.DrawCircle(50.0f, 60.0f, 10.0f, TColor(0.0f, 1.0f, 0.0f, 1.0f));
    const std::vector<TCanvasVertex> held = Held(TDxCanvasManager::BatchLines2D);
    // Eleven chords for radius 10, two vertices to a chord.
    ASSERT_EQ(held.size(), 22u);
    // Chords run from (x + radius, y) around and back to it.
    EXPECT_FLOAT_EQ(held[0].x, 60.0f);
    EXPECT_FLOAT_EQ(held[0].y, 60.0f);
    // The last point is compared with a tolerance, since it is reached by going round and need not
    // equal the first bit for bit.
    EXPECT_NEAR(held[21].x, 60.0f, 1e-4f);
    EXPECT_NEAR(held[21].y, 60.0f, 1e-4f);
    // Vertices 1 and 2, 3 and 4 and so on are the end of one chord and the start of the next. They
    // must be equal exactly, or the outline would show gaps.
    for (size_t i = 1; i + 1 < held.size(); i += 2)
    {
        EXPECT_EQ(held[i].x, held[i + 1].x);
        EXPECT_NEAR(std::hypot(held[i].x - 50.0f, held[i].y - 60.0f), 10.0f, 1e-4f);
    }
    EXPECT_EQ(held[0].color, 0xFF00FF00u);
    EXPECT_EQ(held[0].z, 0.0f);
}

// The four numbers are two corners, not a corner and a size: the far corner is (3, 4), where a
// size would have put it at (4, 6).
TEST_F(TDxCanvasManagerTest, RectangleEdgesRunTopRightBottomLeft)
{
    canvas.DrawRectangle(1.0f, 2.0f, 3.0f, 4.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    const std::vector<TCanvasVertex> held = Held(TDxCanvasManager::BatchLines2D);
    // Four edges of two points; each corner appears twice because a line list shares no vertices.
    const float expected[8][2] = {{1, 2}, {3, 2}, {3, 2}, {3, 4}, {3, 4}, {1, 4}, {1, 4}, {1, 2}};
    ASSERT_EQ(held.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(held[i].x, expected[i][0]) << i;
        EXPECT_EQ(held[i].y, expected[i][1]) << i;
    }
}

TEST_F(TDxCanvasManagerTest, ThreeDimensionalShapesFillTheLineBatch)
{
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    TMatrix moved(1.0f);
    // Element 12 is the matrix's x translation, so shapes drawn with it move ten to the right.
    moved.m[12] = 10.0f;
    TBox box{};
    box.minimum = TVector(-1.0f, -2.0f, -3.0f);
    box.maximum = TVector(1.0f, 2.0f, 3.0f);
    const struct
    {
        const char* shape;
        std::function<void()> draw;
        size_t vertices;
    } cases[] = {
        {"line", [&] { canvas.DrawLine3D(TVector(0, 0, 0), TVector(1, 1, 1), white); }, 2},
        {"box", [&] { canvas.DrawOrientedBox(moved, box, white); }, 24},
        {"frustum", [&] { canvas.DrawFrustum(moved, 30.0f, 45.0f, 1.0f, 10.0f, white); }, 24},
        {"axes", [&] { canvas.DrawAxesAt(TVector(1, 2, 3), 2.0f); }, 12},
        {"flat arrow", [&] { canvas.DrawFlatArrow(TVector(0, 0, 0), TVector(0, 0, 5), TVector(1, 0, 0), 1.0f, white, 0.5f); }, 6},
        {"arrow", [&] { canvas.DrawArrow(TVector(0, 0, 0), TVector(0, 0, 5), 1.0f, white, 0.5f); }, 14},
        {"sphere", [&] { canvas.DrawSphere(TVector(0, 0, 0), 1.0f, white, 1.0f); }, 128},
    };
    for (const auto& c : cases)
    {
        // The flush empties the batch, so the count that follows belongs to one shape. Box and
        // frustum have twelve edges and so 24 vertices; the axes are six lines, the flat arrow
        // three and the arrow seven.
        canvas.Flush();
        c.draw();
        EXPECT_EQ(Held(TDxCanvasManager::BatchLines3D).size(), c.vertices) << c.shape;
    }

    // The box's edges join corners that differ on one axis, moved by the
    // matrix.
    canvas.Flush();
    canvas.DrawOrientedBox(moved, box, white);
    for (const TCanvasVertex& v : Held(TDxCanvasManager::BatchLines3D))
    {
        // The box reaches from -1 to 1 in x, and the translation of 10 makes that 9 and 11; z is
        // not moved and stays at 3 either way.
        EXPECT_TRUE(v.x == 9.0f || v.x == 11.0f);
        EXPECT_TRUE(std::fabs(v.z) == 3.0f);
    }
    // The far corners of the frustum lie at sin(angle) x distance.
    canvas.Flush();
    // The first angle opens the frustum in y and the second in x. At distance 10 that gives
    // sin(30) * 10 = 5 and sin(90) * 10 = 10; a tangent would have no usable value at 90 degrees.
    canvas.DrawFrustum(TMatrix(1.0f), 30.0f, 90.0f, 1.0f, 10.0f, white);
    float widest = 0.0f, highest = 0.0f;
    for (const TCanvasVertex& v : Held(TDxCanvasManager::BatchLines3D))
    {
        widest = std::max(widest, v.x);
        highest = std::max(highest, v.y);
    }
    EXPECT_NEAR(widest, 10.0f, 1e-4f);
    EXPECT_NEAR(highest, 5.0f, 1e-4f);
    // Axes: grey backwards, then red, green and blue forwards.
    canvas.Flush();
    canvas.DrawAxesAt(TVector(1, 2, 3), 2.0f);
    const std::vector<TCanvasVertex> axes = Held(TDxCanvasManager::BatchLines3D);
    // Odd vertices are the ends of lines. With length 2 from x 1 the grey line ends at -1 and the
    // red one at 3; green ends at y 2 + 2 = 4 and blue at z 3 + 2 = 5.
    EXPECT_EQ(axes[1].color, 0xff808080u);
    EXPECT_EQ(axes[1].x, -1.0f);
    EXPECT_EQ(axes[3].color, 0xffff0000u);
    EXPECT_EQ(axes[3].x, 3.0f);
    EXPECT_EQ(axes[7].color, 0xff00ff00u);
    EXPECT_EQ(axes[7].y, 4.0f);
    EXPECT_EQ(axes[11].color, 0xff0000ffu);
    EXPECT_EQ(axes[11].z, 5.0f);
    // The arrow's head is a cross of lines around the base.
    canvas.Flush();
    canvas.DrawArrow(TVector(0, 0, 0), TVector(0, 0, 5), 1.0f, white, 0.5f);
    const std::vector<TCanvasVertex> arrow = Held(TDxCanvasManager::BatchLines3D);
    for (int i : {3, 5, 6, 7, 9, 11, 12, 13})
    {
        EXPECT_NEAR(arrow[i].z, 4.0f, 1e-5f) << i;
        EXPECT_NEAR(std::hypot(arrow[i].x, arrow[i].y), 0.5f, 1e-5f) << i;
    }
}

// Detail follows the distance counted in scaled radii: 49 give 2, 60 and 499 give 1, 600 gives 0.
// The result -1 means no sphere at all, but smallness alone does not lead there: radius 0.01 at
// distance 100 still gets 0.
TEST_F(TDxCanvasManagerTest, SpheresChooseTheirDetailByDistance)
{
    const struct
    {
        float distance, radius, scale;
        int detail;
    } cases[] = {{10.0f, 1.0f, 1.0f, 2},    {49.0f, 1.0f, 1.0f, 2},   {60.0f, 1.0f, 1.0f, 1},
                 {600.0f, 1.0f, 1.0f, 0},   {1001.0f, 1.0f, 1.0f, -1}, {100.0f, 0.01f, 1.0f, 0},
                 {100.0f, 1.0f, 0.01f, 0},  {4990.0f, 10.0f, 1.0f, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(TDxCanvasManager::SphereDetail(c.distance, c.radius, c.scale), c.detail) << c.distance;

    // With a viewport current, the camera (at the origin here) decides.
    TViewportManager viewports;
    TViewport viewport;
    // The viewport and both managers are locals, so the globals must be restored before the
    // function ends.
    viewports.pCurrentViewport = &viewport;
    TCameraManager cameras;
    TViewportManager* previousViewports = g_ViewportManager;
    TCameraManager* previousCameras = g_CameraManager;
    g_ViewportManager = &viewports;
    g_CameraManager = &cameras;
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    canvas.DrawSphere(TVector(0.0f, 0.0f, 5000.0f), 1.0f, white, 1.0f);
    // At 5000 units a sphere of radius 1 is beyond the last detail and adds no vertices.
    EXPECT_EQ(canvas.GetBatch(TDxCanvasManager::BatchLines3D).count, 0);
    canvas.DrawSphere(TVector(0.0f, 0.0f, 10.0f), 1.0f, white, 1.0f);
    const std::vector<TCanvasVertex> near = Held(TDxCanvasManager::BatchLines3D);
    // Ten radii away the finest detail applies, with four times the vertices the sphere has in the
    // test of all shapes.
    EXPECT_EQ(near.size(), 128u * 4u);
    // Whatever the detail, the vertices stay on the sphere: one unit from its centre at z 10.
    for (const TCanvasVertex& v : near)
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + (v.z - 10.0f) * (v.z - 10.0f)), 1.0f, 1e-5f);
    g_ViewportManager = previousViewports;
    g_CameraManager = previousCameras;
}

} // namespace
