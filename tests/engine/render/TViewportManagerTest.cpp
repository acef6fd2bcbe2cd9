// The viewport manager's engine code: drawing the flagged viewports, the
// renderer steps, the overlays and the listener hooks.
#include "engine/render/scene/TViewportManagerBase.h"

#include "FrameFixture.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Registers a forward and a deferred renderer that write their calls into the journal. The
// deferred one starts disabled, so a viewport without a renderer of its own falls to the forward
// one until a test enables the other.
class TViewportManagerTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"Forward", "Deferred", "Own", "Main", "Hidden", "Side"});
        render->__RegisterRenderer(&forward);
        render->__RegisterRenderer(&deferred);
        deferred.enabled = 0;
    }

    // The step number chooses the work of RenderManager: 0 draws the viewports, 2 draws the
    // overlays, and 1, 10, 20 and 21 are passed on to the current renderer.
    void Step(int step)
    {
        viewports->currentStep = step;
        viewports->RenderManager();
    }

    // The queue is returned by value, and scenes hold pointers to queues, so a caller must keep
    // the result in a variable that outlives its use by the scene.
    TRenderQueue MakeQueue(const char* queueName)
    {
        TRenderQueue queue;
        queue.name = TName(queueName);
        queue.flags = TRenderQueue::FlagSceneDraw;
        return queue;
    }

    TFrameRenderer forward{journal, "Forward", TRenderer::IndexForward, 0};
    TFrameRenderer deferred{journal, "Deferred", TRenderer::IndexDeferred, 3};
};

TEST_F(TViewportManagerTest, StepZeroDrawsTheFlaggedViewportsAndEndsOnTheFirst)
{
    // This renderer is never registered; it is reached only through the viewport's own pRenderer.
    TFrameRenderer own(journal, "Own", TRenderer::IndexForward, 0);
    TFrameViewport& hidden = AddViewport("Hidden", TViewport::FlagDrawScenes);
    AddViewport("Main", TViewport::FlagDrawnByManager);
    TFrameViewport& side = AddViewport("Side", TViewport::FlagDrawnByManager);
    side.pRenderer = &own;
    // Hidden lacks FlagDrawnByManager, so it causes no calls at all. Main has no renderer and
    // takes the forward one, Side uses its own.
    Step(0);
    EXPECT_EQ(journal.calls, (Calls{"Viewport.Activate(Main)", "Forward.BeginFrame", "Forward.Render(Main,0)",
                                    "Viewport.Activate(Side)", "Own.BeginFrame", "Own.Render(Side,0)"}));
    // After the drawing the current viewport is the first of the set, even though that one was not
    // drawn. The current renderer is not reset in the same way: it stays the one used last.
    EXPECT_EQ(viewports->pCurrentViewport, &hidden);
    EXPECT_EQ(render->pCurrentRenderer, &own);

    // An empty set leaves no current viewport.
    set.count = 0;
    // The previous step left Hidden as the current viewport, so null here shows that it is cleared
    // and not merely left alone.
    Step(0);
    EXPECT_EQ(viewports->pCurrentViewport, nullptr);
}

TEST_F(TViewportManagerTest, AViewportWithoutRendererTakesTheEnabledDeferredOne)
{
    AddViewport("Main", TViewport::FlagDrawnByManager);
    // Both renderers are now enabled, and the deferred one is preferred.
    deferred.enabled = 1;
    Step(0);
    EXPECT_EQ(journal.Matching("Deferred"), (Calls{"Deferred.BeginFrame", "Deferred.Render(Main,0)"}));
}

TEST_F(TViewportManagerTest, LaterStepsGoToTheCurrentRenderer)
{
    AddViewport("Main", TViewport::FlagDrawnByManager);
    // Without a current renderer the steps do nothing.
    for (int step : {1, 10, 20, 21})
        Step(step);
    EXPECT_TRUE(journal.calls.empty());

    // The renderer is still disabled here, yet it receives the steps: they follow pCurrentRenderer
    // and do not look at the enabled flag. Only step 10 is handed a viewport, the others get null.
    render->pCurrentRenderer = &deferred;
    for (int step : {1, 10, 20, 21})
        Step(step);
    EXPECT_EQ(journal.calls, (Calls{"Deferred.Render(null,1)", "Deferred.Render(Main,10)",
                                    "Deferred.Render(null,20)", "Deferred.Render(null,21)"}));

    // Step 10 needs a current set.
    viewports->pCurrentSet = nullptr;
    // The renderer is still current, so the missing set alone stops step 10.
    journal.Clear();
    Step(10);
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(TViewportManagerTest, OnlyTheNonEmptyOverlaysDrawAfterOneChainStep)
{
    TRecordingShader& mul = AddShader("Shader_overlaymul", "MulShader");
    AddShader("Shader_overlayadd", "AddShader");
    // Both overlays have a queue and a shader; they differ only in that the object below joins the
    // second queue.
    TRenderQueue queues[2] = {MakeQueue("Overlay add"), MakeQueue("Overlay mul")};
    TRenderScene scene;
    scene.renderQueueCount = 2;
    scene.aRenderQueue[0] = &queues[0];
    scene.aRenderQueue[1] = &queues[1];
    ASSERT_EQ(scenes->SetArray(TRenderScene::TypeId, &scene, 1), 0);
    TNode node;
    TTestRenderObject object(journal, "Dial");
    node.AddObject(&object);
    object.SetRenderQueue(&queues[1]);
    render->SetCapture(1);

    Step(2);
    // The back buffer is activated once for the whole step, and before the overlay draws.
    EXPECT_EQ(journal.Matching("Device.ActivateBackBuffer"), Calls{"Device.ActivateBackBuffer(1)"});
    EXPECT_EQ(journal.Matching("Dial"), Calls{"Dial.Render"});
    EXPECT_GT(journal.IndexOf("Dial.Render"), journal.IndexOf("Device.ActivateBackBuffer(1)"));
    // A single captured draw means the empty "Overlay add" queue issued none; the record's pass
    // and shader show that it came from the mul overlay.
    ASSERT_EQ(render->GetCaptureCount(), 1);
    EXPECT_STREQ(TName(render->GetCaptureRecord(0)[TRenderManager::CapturePass]).asChar(), "overlay mul");
    EXPECT_EQ(render->GetCaptureRecord(0)[TRenderManager::CaptureShader], mul.name.Value());

    // The scene and its queues are locals, so the object leaves its queue and the scene array is
    // withdrawn before they go out of scope.
    object.SetRenderQueue(nullptr);
    scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
}

TEST_F(TViewportManagerTest, WithoutScenesThereAreNoOverlays)
{
    // Not even the back buffer is activated when there is no scene.
    Step(2);
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(TViewportManagerTest, FollowingViewportsTakeTheScreenOnDeviceChangeAndClusterLoad)
{
    TFrameViewport& follows = AddViewport("Main", TViewport::FlagFollowScreen);
    TFrameViewport& fixed = AddViewport("Side", 0);
    // The rectangle differs from the screen on all four sides, so a side that was not replaced
    // would show.
    follows.SetRect(1, 2, 3, 4);
    fixed.SetRect(10, 20, 110, 220);
    device->width = 1024;
    device->height = 768;
    viewports->OnDeviceChanged();
    EXPECT_EQ(follows.right, 1024.0f);
    EXPECT_EQ(follows.bottom, 768.0f);
    EXPECT_EQ(follows.deviceViewport.width, 1024);
    EXPECT_EQ(fixed.left, 10.0f);
    // The device viewport's height is the difference of the sides, 220 - 20 = 200, and does not
    // depend on the screen.
    EXPECT_EQ(fixed.deviceViewport.height, 200);

    device->width = 640;
    device->height = 480;
    // The new size is picked up by the cluster load alone; no device change is reported in
    // between.
    viewports->OnClusterLoad();
    EXPECT_EQ(follows.left, 0.0f);
    EXPECT_EQ(follows.right, 640.0f);
    EXPECT_EQ(follows.bottom, 480.0f);
    EXPECT_EQ(fixed.right, 110.0f);
}

TEST_F(TViewportManagerTest, UnloadForgetsTheSetTheViewportAndTheOverlayShaders)
{
    AddShader("Shader_overlayblend", "BlendShader");
    AddViewport("Main", TViewport::FlagDrawnByManager);
    viewports->pCurrentViewport = &viewportList.front();
    // Resolves the reference before the unload, so that there is a found shader to forget.
    ASSERT_NE(viewports->overlayBlendShader.Get(), nullptr);
    viewports->OnClusterUnload();
    EXPECT_EQ(viewports->pCurrentSet, nullptr);
    EXPECT_EQ(viewports->pCurrentViewport, nullptr);
    // The reference resolves again on next use.
    g_Cluster->AddUserId(TName("Shader_overlayblend"), TClusterHandle());
    // A pointer kept from before the unload would still give the shader; null shows that the name
    // was looked up again and led to the empty handle.
    EXPECT_EQ(viewports->overlayBlendShader.Get(), nullptr);
}

TEST_F(TViewportManagerTest, BeginRegistersTheDeviceAndClusterListener)
{
    viewports->BeginManager();
    ASSERT_EQ(device->GetMethodCount(), 1);
    // The list holds base pointers, so the manager is cast to TDeviceMethods to compare the same
    // part of the object.
    EXPECT_EQ(device->GetMethod(0), static_cast<TDeviceMethods*>(viewports));
    device->RemoveMethod(viewports);
    AddViewport("Main", TViewport::FlagFollowScreen);
    // The manager is off the device's list by now, so this call reaches it through the cluster.
    g_Cluster->__Unload();
    EXPECT_EQ(viewports->pCurrentSet, nullptr);
}

TEST_F(TViewportManagerTest, ScenesAreDrawnOnlyWithTheFlag)
{
    // Both queues bear the same name, so only the scene they belong to tells them apart.
    TRenderQueue queues[2] = {MakeQueue("Solid"), MakeQueue("Solid")};
    TRenderScene sceneArray[2];
    for (int i = 0; i < 2; ++i)
    {
        sceneArray[i].renderQueueCount = 1;
        sceneArray[i].aRenderQueue[0] = &queues[i];
    }
    ASSERT_EQ(scenes->SetArray(TRenderScene::TypeId, sceneArray, 2), 0);
    TNode nodes[2];
    TTestRenderObject first(journal, "First"), second(journal, "Second");
    nodes[0].AddObject(&first);
    nodes[1].AddObject(&second);
    first.SetRenderQueue(&queues[0]);
    second.SetRenderQueue(&queues[1]);
    TRecordingShader shader(journal, "Light");

    TFrameViewport& viewport = AddViewport("Main", 0);
    TViewportManager::DrawViewportScenes(&viewport, &shader);
    EXPECT_TRUE(journal.Matching("First").empty());

    // With the flag and no scene list of its own, the viewport draws every scene of the manager.
    viewport.flags = TViewport::FlagDrawScenes;
    TViewportManager::DrawViewportScenes(&viewport, &shader);
    EXPECT_EQ(journal.Matching("First"), Calls{"First.Render"});
    EXPECT_EQ(journal.Matching("Second"), Calls{"Second.Render"});

    journal.Clear();
    // A list of its own replaces that default: only the second scene is drawn now.
    viewport.renderSceneCount = 1;
    viewport.aRenderScene[0] = &sceneArray[1];
    TViewportManager::DrawViewportScenes(&viewport, &shader);
    EXPECT_TRUE(journal.Matching("First").empty());
    EXPECT_EQ(journal.Matching("Second"), Calls{"Second.Render"});

    first.SetRenderQueue(nullptr);
    second.SetRenderQueue(nullptr);
    scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
}

} // namespace
