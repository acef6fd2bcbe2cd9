/*
 * Checks that the printf-style canvas functions format their arguments and pass text, position and
 * alignment on to the canvas. The fixture's canvas records each draw in texts, with both the
 * pointer it was given and a copy of the characters made at that time. Comparing the two shows
 * when a format buffer is reused. The 3D forms also depend on the global camera manager, which the
 * tests replace and put back.
 */
#include "engine/render/text/CanvasPrintf.h"

#include "TextureFontFixture.h"
#include "core/system/Format.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"

#include <string>

namespace {

using CanvasPrintfTest = TextureFontTest;

TEST_F(CanvasPrintfTest, FormatsIntoTheRotatingBuffersOfFormat)
{
    // The loop runs once more than the ring has buffers. With the 8 buffers the test counts on,
    // the ninth text wraps round to the first.
    for (int i = 0; i <= FormatRingSize; ++i)
        __CanvasPrintf(&canvas, 1.0f, 2.0f, white, "line %d", i);
    ASSERT_EQ(canvas.texts.size(), 9u);
    EXPECT_EQ(canvas.texts[0].copy, "line 0");
    EXPECT_EQ(canvas.texts[0].alignment, 0);
    EXPECT_EQ(canvas.texts[0].rect.left, 1.0f);
    EXPECT_EQ(canvas.texts[0].rect.top, 2.0f);
    for (int i = 1; i < FormatRingSize; ++i)
        EXPECT_NE(canvas.texts[i].text, canvas.texts[0].text);
    // The ninth reuses the first buffer, shared with __Format.
    EXPECT_EQ(canvas.texts[8].text, canvas.texts[0].text);
    EXPECT_STREQ(canvas.texts[0].text, "line 8");
    EXPECT_NE(__Format("next"), canvas.texts[0].text);
}

TEST_F(CanvasPrintfTest, AlignedAndRectangleFormsPassTheirArguments)
{
    __CanvasPrintfAligned(&canvas, 3.0f, 4.0f, white, 2, "%s", "right");
    __CanvasPrintfAt(&canvas, TCanvasRect{10, 20, 300, 44}, white, "^G%d", 5);
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].copy, "right");
    EXPECT_EQ(canvas.texts[0].alignment, 2);
    EXPECT_EQ(canvas.texts[1].copy, "^G5");
    EXPECT_EQ(canvas.texts[1].rect.right, 300.0f);
    EXPECT_EQ(canvas.texts[1].alignment, 0);
}

TEST_F(CanvasPrintfTest, ThreeDimensionalTextIsDrawnOnlyInFrontOfTheCamera)
{
    TCamera camera;
    camera.viewProjection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 100.0f);
    TCameraManager cameras;
    cameras.pActiveCamera = &camera;
    TCameraManager* previous = g_CameraManager;
    g_CameraManager = &cameras;

    const TVector front(2.0f, 1.0f, 10.0f);
    const TVector behind(0.0f, 0.0f, -10.0f);
    // Confirms the premise of the hidden calls: a point behind this camera comes out at depth 1 or
    // more.
    ASSERT_GE(camera.WorldToScreen(behind).z, 1.0f);
    __CanvasPrintf3D(&canvas, behind, white, "hidden");
    __CanvasPrintf3DAligned(&canvas, behind, white, 1, "hidden");
    EXPECT_TRUE(canvas.texts.empty());

    __CanvasPrintf3DAligned(&canvas, front, white, 1, "%s", "tree");
    ASSERT_EQ(canvas.texts.size(), 1u);
    const TVector screen = camera.WorldToScreen(front);
    EXPECT_EQ(canvas.texts[0].copy, "tree");
    // The expected place is the projected point itself, unshifted, because alignment is passed on
    // as a separate argument.
    EXPECT_EQ(canvas.texts[0].rect.left, screen.x);
    EXPECT_EQ(canvas.texts[0].rect.top, screen.y);
    EXPECT_EQ(canvas.texts[0].alignment, 1);

    g_CameraManager = previous;
}

TEST_F(CanvasPrintfTest, WithoutACanvasOrCameraNothingIsDrawn)
{
    __CanvasPrintf(nullptr, 0.0f, 0.0f, white, "x");
    EXPECT_EQ(LogLines("__CanvasPrintf(): error: no canvas manager draws the text").size(), 1u);
    TCameraManager* previous = g_CameraManager;
    // The canvas is valid here, so the missing camera manager alone must stop the draw and log one
    // error.
    g_CameraManager = nullptr;
    __CanvasPrintf3D(&canvas, TVector(0.0f, 0.0f, 1.0f), white, "x");
    g_CameraManager = previous;
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_EQ(LogLines("__CanvasPrintf3D(): error: no camera is being rendered").size(), 1u);
}

} // namespace
