// The render step, the batch's life across cluster loads and device resets,
// and what the render step does before any cluster is loaded.
#include "ParticleDrawFixture.h"

#include <gtest/gtest.h>

namespace {

class TQFXParticleManagerRenderTest : public ParticleDrawTest
{
protected:
    void SetUp() override
    {
        ParticleDrawTest::SetUp();
        Intern({"ChainA", "ChainB", "Renderer"});
        render->captureOn = 1;
        // The renderer's post chain stands on its first target.
        render->pCurrentRenderer = &renderer;
        render->chainA = 1;
        render->chainB = 2;
        render->chainIndex = 1;
        render->aPipeline[1] = &chainA;
        render->aPipeline[2] = &chainB;
    }
    void TearDown() override
    {
        render->pCurrentRenderer = nullptr;
        ParticleDrawTest::TearDown();
    }

    // Two placed systems with a particle each in view, listed by an update.
    void ListTwoSystems()
    {
        TRecordingTexture& smoke = Texture("smoke", 32);
        MakeData("smoke");
        MakeData("spark")->blendMode = 1;
        MakeSystem(Data(0), &smoke);
        MakeSystem(Data(1), &smoke);
        particles->OnClusterLoad();
        Place(System(0), {Particle(TVector(0.0f, 0.0f, 50.0f))});
        Place(System(1), {Particle(TVector(0.0f, 0.0f, 50.0f))});
        particles->UpdateManager(0.0f);
        journal.Clear();
    }

    TFrameRenderer renderer{journal, "Renderer", 0, TRenderer::FlagPostChain};
    TFrameTarget chainA{journal, "ChainA"};
    TFrameTarget chainB{journal, "ChainB"};
};

TEST_F(TQFXParticleManagerRenderTest, TheRenderStepDrawsTheListOnTheNextChainTargetAndRecordsThePass)
{
    ListTwoSystems();
    particles->RenderManager();

    // The chain stays on its target with the depth target (flags 2 and 8);
    // the systems draw in list order, then the canvas flushes.
    EXPECT_EQ(render->activationFlags, TRenderManager::TargetStay | TRenderManager::TargetDepth);
    const int activated = journal.IndexOf("ChainA.Activate(DepthStencil)");
    const int first = journal.IndexOf("Mesh.Draw(6,0,1,alphablend,smoke)");
    const int second = journal.IndexOf("Mesh.Draw(6,0,1,add,smoke)");
    const int canvas = journal.IndexOf("Canvas.Flush");
    ASSERT_GE(activated, 0);
    EXPECT_LT(activated, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, canvas);
    EXPECT_EQ(journal.Matching("Mesh.Draw").size(), 2u);

    ASSERT_EQ(render->GetCaptureCount(), 1);
    const uint32_t* record = render->GetCaptureRecord(0);
    EXPECT_EQ(record[TRenderManager::CapturePass], TName("Particles").Value());
    EXPECT_EQ(record[TRenderManager::CaptureShader], alphaBlend->name.Value());
    // The resolved shaders are cleared by the next unload.
    EXPECT_EQ(g_Cluster->GetPointerCount(), 2);
}

TEST_F(TQFXParticleManagerRenderTest, NothingIsDrawnOrRecordedWhileDisabledOrBeforeAClusterLoad)
{
    // No cluster yet: the shaders cannot be looked up.
    particles->RenderManager();
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_EQ(render->GetCaptureCount(), 0);
    EXPECT_EQ(g_Cluster->GetPointerCount(), 0);

    ListTwoSystems();
    particles->SetEnabled(0);
    particles->RenderManager();
    EXPECT_TRUE(journal.calls.empty());
    EXPECT_EQ(render->GetCaptureCount(), 0);
}

TEST_F(TQFXParticleManagerRenderTest, ClusterLoadsSetTheBatchUpAndDropTheShaders)
{
    particles->OnClusterLoad();
    particles->OnClusterUnload();
    particles->OnClusterLoad();
    // One mesh, emptied at every load; its buffers wait for the first draw.
    EXPECT_EQ(journal.Matching("DynamicMesh."), (std::vector<std::string>{"DynamicMesh.CreateMeshData"}));
    EXPECT_EQ(journal.Matching("Mesh."), (std::vector<std::string>{"Mesh.Reset", "Mesh.Reset"}));

    // The first draw after each load sets it up: 8,000 vertices of 24 bytes,
    // no indices, a triangle list, drawn with the current shader.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        ListTwoSystems();
        particles->RenderManager();
        EXPECT_EQ(journal.Matching("Mesh.SetFormat"), (std::vector<std::string>{"Mesh.SetFormat(8000,0,24,ptr)"}));
        EXPECT_EQ(journal.IndexOf("Mesh.SetFormat(8000,0,24,ptr)") + 1, journal.IndexOf("Mesh.LockVertices(8000)"));
        EXPECT_EQ(Mesh().primitiveKind, TDynamicMeshData::TriangleList);
        TVertexFormat format;
        TVertexFormat::SetPosTexCoordColor(&format);
        EXPECT_EQ(Mesh().format.key, format.key);
        particles->OnClusterUnload();
    }
    EXPECT_EQ(dynamicMeshes.meshes.size(), 1u);

    ListTwoSystems();
    particles->RenderManager();
    ASSERT_EQ(g_Cluster->GetPointerCount(), 2);
    particles->OnClusterUnload();
    particles->OnClusterLoad();
    EXPECT_EQ(g_Cluster->GetPointerCount(), 0);
    EXPECT_EQ(particles->GetBatch().GetShader(), nullptr);
}

TEST_F(TQFXParticleManagerRenderTest, TheRestoreAfterADeviceResetEmptiesTheBatch)
{
    ListTwoSystems();
    System(0)->Draw(particles->GetBatch(), particles->GetBlendShaders(), camera);
    ASSERT_EQ(particles->GetBatch().GetPending(), 6);
    ASSERT_NE(particles->GetBatch().GetTexture(), nullptr);

    particles->OnDeviceRestore();
    EXPECT_EQ(journal.Matching("Mesh."), (std::vector<std::string>{"Mesh.SetFormat(8000,0,24,ptr)",
                                                                     "Mesh.LockVertices(8000)", "Mesh.Reset"}));
    EXPECT_EQ(particles->GetBatch().GetPending(), 0);
    EXPECT_EQ(particles->GetBatch().GetTexture(), nullptr);
    // The vertices reserved before the reset are never drawn: the next
    // frame starts a fresh region.
    journal.Clear();
    particles->RenderManager();
    EXPECT_EQ(journal.Matching("Mesh."),
              (std::vector<std::string>{"Mesh.LockVertices(8000)", "Mesh.Draw(6,0,1,alphablend,smoke)",
                                        "Mesh.LockVertices(8000)", "Mesh.Draw(6,0,1,add,smoke)"}));
}

} // namespace
