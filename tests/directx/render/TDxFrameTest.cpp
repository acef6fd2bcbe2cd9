// Whole frames through the back end: device_run with the render manager's
// steps around the viewport manager's, read back from the window.
#include "DxDeviceFixture.h"

#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/scene/TViewportSet.h"
#include "engine/system/variables/TVariable.h"

#include <algorithm>

namespace {

// Runs the engine's own device loop over a render manager and a viewport manager made for the
// test, then reads the finished window back. SetUp swaps both into their globals, gives the
// viewport manager one viewport in a private set, and registers the managers in the order a frame
// calls them. TearDown puts each global back before deleting the object it pointed to. The probe's
// render callback counts frames and is what ends the loop.
class TDxFrameTest : public DxDeviceTest
{
protected:
    void SetUp() override
    {
        DxDeviceTest::SetUp();
        Start();
        previousRender = g_RenderManager;
        render = TrackedNew<TRenderManager>();
        g_RenderManager = render;
        render->__RegisterRenderer(g_ForwardRenderer);
        previousViewports = g_ViewportManager;
        viewports = TrackedNew<TDxViewportManager>();
        g_ViewportManager = viewports;

        // One full-screen viewport drawn by the frame, in a set of its own.
        viewports->pCurrentSet = &set;
        viewport = viewports->__CreateViewport(TName("Screen"), 1);
        viewport->flags |= TViewport::FlagDrawnByManager;
        viewports->OnDeviceChanged();

        system->__ActivateSystem(TName("Normal"));
        system->AddRenderManager(render, 0);
        system->AddRenderManager(viewports, 0);
        // The render manager is registered twice, the number telling its opening step from its
        // closing one; the viewport manager must stay between them so that viewports draw inside
        // the frame.
        system->AddRenderManager(render, 1);
        system->AddRenderManager(&probe, 0);
    }
    void TearDown() override
    {
        // Resets the colour first, while the command system used for the lookup is still up.
        SetBackground(0);
        g_ViewportManager = previousViewports;
        TrackedDelete(viewports);
        g_RenderManager = previousRender;
        TrackedDelete(render);
        DxDeviceTest::TearDown();
    }

    void SetBackground(int color)
    {
        const int index = commands->FindVariable(TName("rendermanager.backgroundcolor"));
        ASSERT_GE(index, 0);
        TVariable* variable = commands->GetVariable(index);
        variable->SetInt(color);
        variable->ClearModified();
    }

    TLoopProbe probe{journal};
    TRenderManager* render = nullptr;
    TDxViewportManager* viewports = nullptr;
    TViewportSet set;
    TViewport* viewport = nullptr;

private:
    TRenderManager* previousRender = nullptr;
    TViewportManager* previousViewports = nullptr;
};

TEST_F(TDxFrameTest, DeviceRunDrawsFramesInTheBackgroundColourUntilQuit)
{
    // The fixture sets no edges itself; they must come out equal to the window size in pixels.
    EXPECT_EQ(viewport->right, static_cast<float>(Width));
    EXPECT_EQ(viewport->bottom, static_cast<float>(Height));
    SetBackground(0x00336699);
    int frames = 0;
    probe.onRender = [&]() {
        // The third callback asks to quit, so a count still at 3 afterwards shows that no fourth
        // frame was rendered.
        if (++frames == 3)
            manager->Quit();
    };
    commands->ExecuteString("device.run");
    EXPECT_EQ(frames, 3);
    // Between frames the renderer chain is at rest: no current renderer and an index of -1.
    EXPECT_EQ(render->pCurrentRenderer, nullptr);
    EXPECT_EQ(render->chainIndex, -1);
    EXPECT_EQ(viewports->pCurrentViewport, viewport);

    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(D3D9Control::ReadWindow(g_Dx.device, pixels, width, height));
    ASSERT_EQ(width, Width);
    ASSERT_EQ(height, Height);
    // The colour was set with a zero top byte but reads back with 0xFF there; a count of Width *
    // Height means no pixel differs.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF336699u), Width * Height);
}

} // namespace
