// The deferred renderer's imposter passes: before each G-buffer pass the
// imposter manager takes the imposter shader, and the imposters the pass
// queues are drawn with it (and its defines) when their queue ends.
#include "engine/render/renderers/TDeferredRendering.h"

#include "DeferredFixture.h"
#include "ImposterFixture.h"
#include "engine/render/imposters/TImposter.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

// Runs the real imposter manager inside a deferred frame, while the dynamic mesh manager is a
// recording one, so each draw can be examined after the pass. All imposters placed by a test share
// the single data record and its one atlas texture.
class DeferredImposterTest : public DeferredTest
{
protected:
    void SetUp() override
    {
        DeferredTest::SetUp();
        Intern({"Normal"});
        previousImposters = g_ImposterManager;
        imposters = TrackedNew<TImposterManager>();
        g_ImposterManager = imposters;
        previousDynamic = g_DynamicMeshManager;
        dynamic = std::make_unique<TRecordingDynamicMeshManager>(journal);
        g_DynamicMeshManager = dynamic.get();
        viewport = &AddViewport("Main", TViewport::FlagDrawScenes);
        Prepare(true);
        normal.name = TName("Normal");
        normal.flags = TRenderQueue::FlagSceneDraw | TRenderQueue::FlagNotify;
        scene.aRenderQueue[scene.renderQueueCount++] = &normal;
        alpha.flags = TRenderQueue::FlagNotify;
        scenes->AddMethod(imposters);
        texture.state = TResource::StateLoaded;
        data.pTextureColor = &texture;
        imposters->SetArray(TImposterData::TypeId, &data, 1);
        // The load call follows SetArray, so the record and its texture are already in place when
        // the manager handles the load.
        imposters->OnClusterLoad();
        deferred.BeginFrame();
        // The tests call the renderer's Render directly, so the current renderer and the
        // open-scene mark are set by hand here.
        render->pCurrentRenderer = &deferred;
        render->sceneOpen = 1;
    }
    void TearDown() override
    {
        // The imposters are fixture members and outlive this function, so they leave their queues
        // now, while the imposter manager still exists.
        for (TImposter& placed : imposterObjects)
            placed.SetRenderQueue(nullptr);
        // Both globals get their former values before the manager is deleted, so neither is left
        // pointing at it.
        g_DynamicMeshManager = previousDynamic;
        g_ImposterManager = previousImposters;
        TrackedDelete(imposters);
        DeferredTest::TearDown();
    }
    // An imposter at x in the queue.
    void Place(TRenderQueue& queue, float x)
    {
        // Both lists are deques because growing one at its end leaves earlier elements where they
        // are. The node keeps a pointer to its imposter, and a vector could move it on the next
        // call.
        nodes.emplace_back();
        TMatrix place(1.0f);
        // Row 3 holds the translation, so x = 3 places the imposter at (3, 0, 0).
        place.SetRow(3, TVector(x, 0.0f, 0.0f, 1.0f));
        nodes.back().SetLocalTransform(place, TName());
        imposterObjects.emplace_back();
        TImposter& placed = imposterObjects.back();
        nodes.back().AddObject(&placed);
        placed.pImposterData = &data;
        placed.fade = 1.0f;
        placed.SetRenderQueue(&queue);
    }
    TRecordingVertexBuffer& Buffer() { return dynamic->buffer; }

    TImposterManager* imposters = nullptr;
    std::unique_ptr<TRecordingDynamicMeshManager> dynamic;
    TFrameViewport* viewport = nullptr;
    TRenderQueue normal;
    TImposterData data;
    TRecordingTexture texture{"Atlas"};
    std::deque<TNode> nodes;
    std::deque<TImposter> imposterObjects;

private:
    TImposterManager* previousImposters = nullptr;
    TDynamicMeshManager* previousDynamic = nullptr;
};

TEST_F(DeferredImposterTest, TheGBufferPassDrawsTheNormalQueuesImpostersWithTheImposterShader)
{
    Place(normal, 3.0f);
    Place(normal, 4.0f);
    deferred.Render(viewport, 0);
    // Two imposters with the same data record are expected to share one draw of two quads, not to
    // make two draws.
    ASSERT_EQ(Buffer().draws.size(), 1u);
    EXPECT_EQ(Buffer().draws[0].shader, imposter);
    EXPECT_EQ(Buffer().draws[0].quads.size(), 2u);
    EXPECT_EQ(Buffer().draws[0].colorTexture, &texture);
    EXPECT_EQ(imposters->GetPendingShader(), nullptr);
}

TEST_F(DeferredImposterTest, TheABufferDrawsAlphaImpostersUnderTheAlphaPassDefine)
{
    Place(alpha, 5.0f);
    deferred.Render(viewport, 1);
    ASSERT_EQ(Buffer().draws.size(), 1u);
    EXPECT_EQ(Buffer().draws[0].shader, imposter);
    // The variant was copied at the moment of the draw, while defineCount is read after Render has
    // returned. Together they show that the define was set for the draw and removed afterwards.
    EXPECT_EQ(Buffer().draws[0].variant, "DAlphaBlendAlphaPass=1|");
    EXPECT_EQ(imposter->defineCount, 0);

    // The second G-buffer's imposters mark the stencil too.
    deferred.Render(viewport, 20);
    // The buffer's draw list is not cleared between passes, so this pass adds entry 1. The
    // imposter was placed only once and stays in its queue for both passes.
    ASSERT_EQ(Buffer().draws.size(), 2u);
    EXPECT_EQ(Buffer().draws[1].shader, imposter);
    EXPECT_EQ(Buffer().draws[1].variant, "DTransparent=1|");
    EXPECT_EQ(imposter->defineCount, 0);
}

} // namespace
