// The renderers on the real back end: the device's own capabilities decide
// their support, a cluster load makes the deferred renderer's targets
// through the render-target manager, and its clears reach their pixels.
#include "DxDeviceFixture.h"
#include "DxHalfTargetPixels.h"

#include "directx/render/renderers/TDxRenderTargetManager.h"
#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/scene/TViewportSet.h"
#include "engine/system/variables/TVariable.h"
#include "engine/render/renderers/TDeferredRendering.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/shadows/TShadowManager.h"
#include "platform/d3d9/D3D9Log.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the deferred renderer's targets, clears and frame steps on the real device, and then the
// support check that runs when the device starts. The first fixture installs its own render-target
// and render managers and uses the program's deferred renderer with shadows off; its tests read
// target pixels back and watch the D3D9 log for errors. The second fixture swaps both global
// renderers for probes that record the capabilities handed to them. Both put back the globals they
// replaced, because those outlive a single test.
constexpr int A16B16G16R16F = 1027;

class TDxDeferredRenderingTest : public DxDeviceTest
{
protected:
    void SetUp() override
    {
        DxDeviceTest::SetUp();
        previousTargets = g_RenderTargetManager;
        targets = std::make_unique<TDxRenderTargetManager>();
        g_RenderTargetManager = targets.get();
        ASSERT_NE(g_DeferredRenderer, nullptr);
        deferred = dynamic_cast<TDeferredRendering*>(g_DeferredRenderer);
        ASSERT_NE(deferred, nullptr);
        // Set before Start(), because the support check made there may turn it back to 0 on a
        // device that falls short.
        deferred->enabled = 1;
        // The renderer alone: the shadows' shaders are not loaded here.
        shadowsWere = g_ShadowManager->enabled;
        g_ShadowManager->enabled = 0;
        Start();
        targets->BeginManager();
        previousRender = g_RenderManager;
        render = TrackedNew<TRenderManager>();
        g_RenderManager = render;
        render->BeginManager();
    }
    void TearDown() override
    {
        // The render manager ends and is deleted while the render-target manager is still running;
        // the targets go after it.
        render->EndManager();
        g_RenderManager = previousRender;
        TrackedDelete(render);
        targets->EndManager();
        resources->FinalizeManager();
        g_RenderTargetManager = previousTargets;
        targets.reset();
        // The program's renderer as it starts.
        deferred->enabled = 1;
        // A refusal by this device would otherwise carry over into the next test, since the
        // renderer object is shared.
        deferred->supported = 1;
        g_ShadowManager->enabled = shadowsWere;
        DxDeviceTest::TearDown();
    }

    // Every pixel of a half-float target as four floats.
    static THalfPixels ReadBack(TDxRenderTarget* target) { return ReadHalfTarget(g_Dx.device, target); }

    // Whether every pixel holds (r, g, b, a) in D3D's channel order.
    static bool AllPixels(const std::vector<std::array<float, 4>>& pixels, std::array<float, 4> expected)
    {
        // An empty read-back counts as a failure; the loop below would otherwise pass without
        // looking at anything.
        if (pixels.empty())
            return false;
        for (const auto& pixel : pixels)
        {
            for (int c = 0; c < 4; ++c)
            {
                // Half floats cannot hold values such as 0x33 / 255 = 0.2 exactly. Near 0.2 their
                // step is about 0.00012, well within this tolerance.
                if (std::abs(pixel[c] - expected[c]) > 1e-3f)
                    return false;
            }
        }
        return true;
    }

    TDxRenderTarget* Target(int index) { return static_cast<TDxRenderTarget*>(deferred->aTarget[index]); }

    std::unique_ptr<TDxRenderTargetManager> targets;
    // The program's own renderer, borrowed from the global and not owned here.
    TDeferredRendering* deferred = nullptr;
    TRenderManager* render = nullptr;
    int32_t shadowsWere = 1;

private:
    TRenderTargetManager* previousTargets = nullptr;
    TRenderManager* previousRender = nullptr;
};

TEST_F(TDxDeferredRenderingTest, AClusterLoadMakesTheTargetsAndClearingReachesTheirPixels)
{
    // Support was already decided during Start(). A refusal is a valid result, but it must have
    // logged its reason and switched the renderer off.
    if (!deferred->supported)
    {
        // The device's own figures refused it: the log says which.
        EXPECT_TRUE(LogHas("TDeferredRendering::CheckSupport(): disabled (device does not support 4 MRT)") ||
                    LogHas("TDeferredRendering::CheckSupport(): disabled (device does not support pixel shader 3)") ||
                    LogHas("TDeferredRendering::CheckSupport(): disabled (device floating point RT capabilities "
                           "are inadequate)"));
        EXPECT_EQ(deferred->enabled, 0);
        return;
    }
    EXPECT_FALSE(LogHas("TDeferredRendering::CheckSupport(): "));

    g_Cluster->__NotifyLoad();
    ASSERT_TRUE(deferred->HasTargets());
    EXPECT_TRUE(LogHas("TDeferredRendering::_CreateRenderTargets(): 320x200"));
    EXPECT_EQ(targets->GetRenderTargetCount(), TDeferredRendering::TargetCount);
    // In the order of the target indices: the loop uses one index for this table, the renderer's
    // slots and the manager's list.
    const char* const names[] = {"Color", "Position", "Normal", "Temp1", "Temp2", "Temp3"};
    for (int i = 0; i < TDeferredRendering::TargetCount; ++i)
    {
        TDxRenderTarget* target = Target(i);
        EXPECT_EQ(target, targets->GetRenderTarget(i)) << names[i];
        EXPECT_STREQ(target->name.asChar(), names[i]);
        EXPECT_EQ(target->width, Width);
        EXPECT_EQ(target->height, Height);
        EXPECT_EQ(target->engineFormat, A16B16G16R16F);
        EXPECT_NE(target->GetSurface(), nullptr) << names[i];
    }

    // Emptied here so that the check after the frame sees only what the frame's own calls
    // reported.
    D3D9Log::ClearRecent();
    // Packed as alpha, red, green, blue: 0x33, 0x66 and 0x99 should read back from "Color" as 0.2,
    // 0.4 and 0.6 with alpha 1.
    const uint32_t background = 0xFF336699u;
    deferred->BeginFrame();
    deferred->ClearFrame(7, &background);
    // The G-buffer step clears "Position" before it draws (no scene here).
    deferred->Render(nullptr, 0);
    manager->EndScene();
    EXPECT_TRUE(D3D9Log::Recent().empty());

    // Red, green, blue, alpha.
    EXPECT_TRUE(AllPixels(ReadBack(Target(TDeferredRendering::Position)), {1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(AllPixels(ReadBack(Target(TDeferredRendering::Normal)), {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(AllPixels(ReadBack(Target(TDeferredRendering::Temp2)), {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(AllPixels(ReadBack(Target(TDeferredRendering::Color)),
                          {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}));

    // Disabled, the targets go back to the manager; enabled, they return.
    deferred->enabled = 0;
    deferred->ReleaseResources();
    EXPECT_FALSE(deferred->HasTargets());
    EXPECT_TRUE(LogHas("TDxRenderTargetManager::DeleteRenderTarget(): delete 'Temp3'"));
    // No second cluster load is sent, so enabling alone has to bring the targets back.
    TRenderer::Enable();
    ASSERT_TRUE(deferred->HasTargets());
    EXPECT_EQ(targets->GetRenderTargetCount(), TDeferredRendering::TargetCount);
    EXPECT_NE(Target(TDeferredRendering::Color)->GetSurface(), nullptr);
}

TEST_F(TDxDeferredRenderingTest, AWholeFrameOfItsStepsRunsOnTheDeviceWithoutAnError)
{
    g_Cluster->__NotifyLoad();
    if (!deferred->supported)
    {
        EXPECT_FALSE(deferred->HasTargets());
        return;
    }
    TViewportManager* previousViewports = g_ViewportManager;
    auto* viewports = TrackedNew<TDxViewportManager>();
    g_ViewportManager = viewports;
    // The viewport manager keeps a pointer to this local set, so the manager is deleted before the
    // test returns.
    TViewportSet set;
    viewports->pCurrentSet = &set;
    TViewport* viewport = viewports->__CreateViewport(TName("Screen"), 1);
    viewport->flags |= TViewport::FlagDrawnByManager;
    // This manager was created after the device started, so it is told about the device by hand.
    viewports->OnDeviceChanged();

    D3D9Log::ClearRecent();
    render->currentStep = 0;
    render->RenderManager();
    EXPECT_EQ(render->pCurrentRenderer, deferred);
    // The order is deliberate and not numeric: steps 20 and 21 run between 1 and 2.
    for (int step : {0, 1, 20, 21, 2})
        viewports->__RenderStep(step);
    // With nothing transparent the transparent steps draw nothing: the frame
    // ends on the opaque combine's "Temp3".
    EXPECT_EQ(render->pActiveTarget, deferred->aTarget[TDeferredRendering::Temp3]);
    render->currentStep = 1;
    render->RenderManager();
    EXPECT_EQ(manager->Present(), D3D_OK);
    // Every scene begun was ended, none twice.
    EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{});
    EXPECT_TRUE(AllPixels(ReadBack(Target(TDeferredRendering::Position)), {1.0f, 1.0f, 1.0f, 0.0f}));

    g_ViewportManager = previousViewports;
    TrackedDelete(viewports);
}

} // namespace

namespace {

// The game's detail level, which this test binary has no other owner of.
TVariable s_DetailLevel("device_detaillevel", "Detail level.", 0, TVariableValue::Int(5));

// Keeps the record it was handed and answers as told.
class TProbeRenderer : public TRenderer
{
public:
    TProbeRenderer(std::vector<std::string>& order, const char* label, int answer)
        : order(order), label(label), answer(answer)
    {
    }
    void CheckSupport(const TRendererCapabilities* capabilities) override
    {
        order.push_back(label);
        // Copied by value, so the record can be compared after the call has returned.
        seen = *capabilities;
        supported = answer;
    }
    std::vector<std::string>& order;
    const char* label;
    int answer;
    TRendererCapabilities seen{-1, -1, -1};
};

class TDxRendererSupportTest : public DxDeviceTest
{
protected:
    void SetUp() override
    {
        DxDeviceTest::SetUp();
        previousForward = g_ForwardRenderer;
        previousDeferred = g_DeferredRenderer;
        // Installed before the test calls Start(), so the support check reaches the probes instead
        // of the program's renderers.
        g_ForwardRenderer = &forward;
        g_DeferredRenderer = &deferred;
    }
    void TearDown() override
    {
        g_ForwardRenderer = previousForward;
        g_DeferredRenderer = previousDeferred;
        DxDeviceTest::TearDown();
    }
    // Declared before the probes because they hold a reference to it: it is built first and
    // destroyed last.
    std::vector<std::string> order;
    TProbeRenderer forward{order, "forward", 1};
    TProbeRenderer deferred{order, "deferred", 0};

private:
    TRenderer* previousForward = nullptr;
    TRenderer* previousDeferred = nullptr;
};

TEST_F(TDxRendererSupportTest, BothRenderersCheckTheProbedRecordAndAnUnsupportedDeferredLowersTheDetailLevel)
{
    // The refused deferred renderer caps the level at 1: 5 drops to 1, 1 stays, and 0 is not
    // raised.
    for (const auto& [level, after] : {std::pair{5, 1}, {1, 1}, {0, 0}})
    {
        s_DetailLevel.SetInt(level);
        order.clear();
        Start();
        EXPECT_EQ(order, (std::vector<std::string>{"forward", "deferred"}));
        const TDxCapabilities& probed = manager->GetCapabilities();
        for (const TProbeRenderer* renderer : {&forward, &deferred})
        {
            EXPECT_EQ(renderer->seen.maxRenderTargets, probed.maxRenderTargets);
            EXPECT_EQ(renderer->seen.pixelShaderVersion, probed.pixelShaderVersion);
            EXPECT_EQ(renderer->seen.floatTargetBlending, probed.floatTargets);
        }
        EXPECT_EQ(s_DetailLevel.GetValue().ToInt(), after) << level;
        // Each round takes the device and its window down again so the next Start() begins afresh.
        // The handle is kept because the device is finalized before its window is destroyed, and
        // draining the messages keeps this window's leftovers out of the next round.
        HWND window = manager->window;
        manager->currentStep = 1;
        manager->FinalizeManager();
        DestroyWindow(window);
        manager->window = nullptr;
        DrainMessages();
    }
}

} // namespace
