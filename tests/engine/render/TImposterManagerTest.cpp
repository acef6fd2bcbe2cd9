/*
 * Checks how the imposter manager batches quads. While a shader is pending, single imposters queue
 * quads and whole clusters of quads are listed; DrawImposters then copies both into one dynamic
 * vertex buffer and draws them in runs. The end of a suitable render queue does the same with the
 * pending shader and then clears it. The recording buffer keeps the drawn quads, and the x of a
 * quad's first vertex serves as its identity. Loading a cluster prepares the buffer and finds the
 * render queue, so a test loads data before it draws.
 */
#include "engine/render/imposters/TImposterManager.h"

#include "ImposterFixture.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/renderers/TForwardRendering.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/resources/TResourceManager.h"
#include "FatalMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class TImposterManagerTest : public ImposterTest
{
protected:
    void SetUp() override
    {
        ImposterTest::SetUp();
        shader = &AddShader("Shader_imposter_test", "Imposter");
        other = &AddShader("Shader_imposter_other", "Other");
    }
    void TearDown() override
    {
        // Attached imposters belong to the test that made them, so the manager drops the array
        // before the fixture is torn down.
        imposters->SetArray(TImposter::TypeId, nullptr, 0);
        ImposterTest::TearDown();
    }
    // The x positions of the quads of one recorded draw.
    static std::vector<int> Xs(const TRecordingVertexBuffer::TDraw& draw)
    {
        // The x of vertex 0 names a quad, which lets a test check both the order and the
        // completeness of a draw.
        std::vector<int> xs;
        for (const TImposterQuad& quad : draw.quads)
            xs.push_back(quad.vertices[0].position[0]);
        return xs;
    }
    static TTestImposterHolder Holder(int count, int firstX)
    {
        TTestImposterHolder holder;
        holder.quads.resize(count);
        for (int i = 0; i < count; ++i)
        {
            // Each quad gets the next x as its mark. Positions are 16-bit, so marks above 32767
            // wrap: 38999 becomes 38999 - 65536 = -26537.
            holder.quads[i] = TImposterQuad{};
            holder.quads[i].vertices[0].position[0] = static_cast<int16_t>(firstX + i);
        }
        return holder;
    }

    TRecordingShader* shader = nullptr;
    TRecordingShader* other = nullptr;
};

TEST_F(TImposterManagerTest, TheProgramsManagersAreRegistered)
{
    // One manager serves both types, the data records and the imposters that refer to them.
    EXPECT_EQ(g_Cluster->GetType(TImposterData::TypeId).manager, static_cast<TClusterManager*>(imposters));
    EXPECT_EQ(g_Cluster->GetType(TImposter::TypeId).manager, static_cast<TClusterManager*>(imposters));
    TImposterManager fresh;
    EXPECT_EQ(fresh.positionScale, 1.0f);
    EXPECT_EQ(fresh.GetQueuedCount(), 0);
    EXPECT_EQ(fresh.GetPendingShader(), nullptr);
    // base and count start with wrong values, so the null and the 0 must have been written by the
    // call.
    void* base = &fresh;
    int32_t count = -1;
    TClassDescription* description = nullptr;
    EXPECT_EQ(fresh.GetArray(TImposterData::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(description->GetName(), "TImposterData");
    EXPECT_EQ(fresh.GetArray(TImposter::TypeId, &base, &count, &description), 0);
    EXPECT_STREQ(description->GetName(), "TImposter");
    EXPECT_EQ(fresh.GetArray(57, &base, &count, &description), 1);
    EXPECT_EQ(fresh.SetArray(57, nullptr, 0), 1);
}

TEST_F(TImposterManagerTest, ClusterLoadCreatesTheBufferOnceAndFindsTheNormalQueue)
{
    // The buffer holds 60000 vertices, which is 10,000 quads of two triangles with 3 vertices
    // each.
    LoadData(1);
    EXPECT_EQ(journal.calls, (Calls{"DynamicMesh.CreateMeshData", "VB.SetFormat(60000,0,16,null)", "VB.Reset"}));
    EXPECT_EQ(Buffer().primitiveKind, TDynamicMeshData::TriangleList);
    EXPECT_EQ(imposters->GetRenderQueue(), &normal);
    journal.Clear();
    // A second load finds the buffer in place and just resets it.
    imposters->OnClusterLoad();
    EXPECT_EQ(journal.calls, (Calls{"VB.Reset"}));
}

TEST_F(TImposterManagerTest, AClusterWithoutANormalQueueIsFatal)
{
    // Renaming the fixture's queue takes away the name the manager looks for. The second half
    // takes away the scenes themselves, which ends in the same error.
    normal.name = TName("Solid");
    EXPECT_FATAL(LoadData(1), "TImposterManager::OnClusterLoad", "'Imposter': undeclared render queue.");
    scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
    EXPECT_FATAL(imposters->OnClusterLoad(), "TImposterManager::OnClusterLoad", "'Imposter': undeclared render queue.");
}

TEST_F(TImposterManagerTest, QuadsBeyondTheBatchOrWithoutPendingShaderAreDropped)
{
    LoadData(1);
    // Without a pending shader no batch is open, and the quads are dropped without an error.
    QueueQuads(3);
    EXPECT_EQ(imposters->GetQueuedCount(), 0);

    imposters->SetPendingShader(shader, 0);
    QueueQuads(TImposterManager::MaxQueuedQuads + 1);
    EXPECT_EQ(imposters->GetQueuedCount(), TImposterManager::MaxQueuedQuads);
    // QueueQuads marks its quads from 1, so the last one kept is 2000 and quad 2001 is the one
    // dropped.
    EXPECT_EQ(imposters->GetQueuedQuad(TImposterManager::MaxQueuedQuads - 1)->vertices[0].position[0], 2000);

    imposters->DrawImposters(shader, 0);
    ASSERT_EQ(Buffer().draws.size(), 1u);
    const std::vector<int> xs = Xs(Buffer().draws[0]);
    ASSERT_EQ(xs.size(), 2000u);
    EXPECT_EQ(xs.front(), 1);
    EXPECT_EQ(xs.back(), 2000);
    EXPECT_EQ(imposters->GetQueuedCount(), 0);
}

TEST_F(TImposterManagerTest, ShowZeroDiscardsTheBatchWithoutCopyOrDraw)
{
    LoadData(1);
    imposters->SetPendingShader(shader, 0);
    QueueQuads(5);
    TTestImposterHolder holder = Holder(4, 100);
    ASSERT_EQ(imposters->AddRenderObject(&holder), 0);
    journal.Clear();
    // The setting outlives the test, so it goes back to 1 right after the draw, before the checks.
    Run("set imposter.show 0");
    imposters->DrawImposters(shader, 0);
    Run("set imposter.show 1");
    EXPECT_TRUE(journal.Matching("VB.").empty());
    // Quads and clusters must both be gone although nothing was drawn; otherwise they would turn
    // up in a later batch.
    EXPECT_EQ(imposters->GetQueuedCount(), 0);
    EXPECT_EQ(imposters->GetRenderObjectCount(), 0);
    EXPECT_TRUE(Buffer().draws.empty());
}

TEST_F(TImposterManagerTest, ListedClustersGoAfterTheQueueInRunsOfTenThousand)
{
    LoadData(1);
    imposters->SetPendingShader(shader, 1);
    QueueQuads(2000);
    std::vector<TTestImposterHolder> holders;
    // The three clusters hold 7,000, 7,000 and 9,000 quads, marked from 10000, 20000 and 30000.
    // The fourth, added after the loop, is empty: it is accepted and contributes nothing.
    for (int i = 0; i < 3; ++i)
        holders.push_back(Holder(7000 + (i == 2 ? 2000 : 0), 10000 * (i + 1)));
    holders.push_back(Holder(0, 0));
    // The holders are listed in a loop of their own, after the vector has stopped growing, because
    // push_back may move the elements whose addresses the manager is given.
    for (TTestImposterHolder& holder : holders)
        ASSERT_EQ(imposters->AddRenderObject(&holder), 0);
    journal.Clear();
    imposters->DrawImposters(shader, 1);

    // 2,000 + 7,000 + 7,000 + 9,000 = 25,000 quads: runs of 10,000, 10,000
    // and 5,000, one lock and one draw each.
    EXPECT_EQ(journal.Matching("VB."),
              (Calls{"VB.LockVertices(60000)", "VB.Draw(60000,0,1)", "VB.LockVertices(60000)", "VB.Draw(60000,0,1)",
                     "VB.LockVertices(60000)", "VB.Draw(30000,0,1)"}));
    // A cluster is split where a run is full. The first run takes the 2,000 queued quads, 7,000 of
    // the first cluster and 1,000 of the second; the next takes the other 6,000 and 4,000 of the
    // third; the last takes the remaining 5,000. At 6 vertices a quad that makes 60000, 60000 and
    // 30000.
    ASSERT_EQ(Buffer().draws.size(), 3u);
    std::vector<int> all;
    for (const auto& draw : Buffer().draws)
    {
        EXPECT_EQ(draw.shader, shader);
        EXPECT_EQ(draw.colorTexture, &colorTexture);
        const std::vector<int> xs = Xs(draw);
        all.insert(all.end(), xs.begin(), xs.end());
    }
    ASSERT_EQ(all.size(), 25000u);
    // The indices sit on the seams: the queued quads end at 1999, the first cluster covers 2000 to
    // 8999, the second 9000 to 15999 and the third the rest. The last mark, 38999, needs the cast
    // because it wrapped in the holder too.
    EXPECT_EQ(all[1999], 2000);
    EXPECT_EQ(all[2000], 10000);
    EXPECT_EQ(all[8999], 16999);
    EXPECT_EQ(all[9000], 20000);
    EXPECT_EQ(all[16000], 30000);
    EXPECT_EQ(all[24999], static_cast<int16_t>(30000 + 8999));
    EXPECT_EQ(imposters->GetRenderObjectCount(), 0);
    // A direct call to DrawImposters keeps the pending shader; it is the end of a render queue
    // that clears it.
    EXPECT_EQ(imposters->GetPendingShader(), shader);
    EXPECT_EQ(TImposterManager::GetCurrentShadowFlag(), 1);
}

TEST_F(TImposterManagerTest, TheListTakesClustersOnlyWhileActiveAndAtMost1024)
{
    LoadData(1);
    TTestImposterHolder holder = Holder(1, 5);
    // With no pending shader the manager is inactive, and it reports the refused cluster with 1.
    EXPECT_EQ(imposters->AddRenderObject(&holder), 1);
    imposters->SetPendingShader(shader, 0);
    EXPECT_TRUE(imposters->IsActive());
    // The same holder is listed over and over: duplicates are not filtered, and its quad is drawn
    // once per entry.
    for (int i = 0; i < TImposterManager::MaxRenderObjects; ++i)
        ASSERT_EQ(imposters->AddRenderObject(&holder), 0) << i;
    EXPECT_EQ(imposters->AddRenderObject(&holder), 1);
    EXPECT_EQ(imposters->GetRenderObjectCount(), TImposterManager::MaxRenderObjects);

    QueueQuads(2);
    imposters->DrawImposters(shader, 0);
    ASSERT_EQ(Buffer().draws.size(), 1u);
    const std::vector<int> xs = Xs(Buffer().draws[0]);
    // The 2 queued quads come first, followed by one quad from each of the 1024 entries.
    ASSERT_EQ(xs.size(), 2u + TImposterManager::MaxRenderObjects);
    EXPECT_EQ(xs[0], 1);
    EXPECT_EQ(xs[1], 2);
    EXPECT_EQ(xs[2], 5);
}

TEST_F(TImposterManagerTest, EveryShaderOrTextureChangeIsItsOwnDraw)
{
    LoadData(1);
    TRecordingTexture second{"Second"};
    second.state = TResource::StateLoaded;
    struct TStep
    {
        TRecordingShader* shader;
        TTexture* texture;
    };
    // The first two steps are equal, the third changes the shader and the fourth the texture. Each
    // step closes its own batch, so even the equal pair gives two draws.
    const TStep steps[] = {{shader, &colorTexture}, {shader, &colorTexture}, {other, &colorTexture}, {other, &second}};
    for (const TStep& step : steps)
    {
        data[0].pTextureColor = step.texture;
        imposters->SetPendingShader(step.shader, 0);
        QueueQuads(2);
        imposters->DrawImposters(step.shader, 0);
    }
    ASSERT_EQ(Buffer().draws.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Buffer().draws[i].shader, steps[i].shader) << i;
        EXPECT_EQ(Buffer().draws[i].colorTexture, steps[i].texture) << i;
        EXPECT_EQ(Buffer().draws[i].quads.size(), 2u) << i;
    }
    // The shaders keep the first data's textures in slots 0 and 2.
    EXPECT_EQ(other->aTexture[0], &second);
    EXPECT_EQ(other->aTexture[2], &normalTexture);
    // Slots 0 and 2 are the bits 1 and 4 of the mask, together 5.
    EXPECT_EQ(other->textureMask & 5u, 5u);
}

TEST_F(TImposterManagerTest, TheRenderQueueEndDrawsOnlyFlaggedQueuesWithPendingShader)
{
    LoadData(1);
    std::vector<TImposter> placed(3);
    std::deque<TNode> nodes(3);
    for (int i = 0; i < 3; ++i)
    {
        nodes[i].SetLocalTransform(At(static_cast<float>(10 * (i + 1)), 0.0f, 0.0f), TName());
        nodes[i].AddObject(&placed[i]);
        placed[i].pImposterData = &data[0];
        placed[i].SetFade(1.0f, 1.0f);
    }
    // This queue has the scene draw flag alone, so reaching its end does not draw the batch.
    TRenderQueue quiet;
    quiet.name = TName("Quiet");
    quiet.flags = TRenderQueue::FlagSceneDraw;
    placed[2].SetRenderQueue(&quiet);

    // Without a pending shader nothing is queued or drawn.
    scenes->DrawQueue(&normal, shader, nullptr, nullptr);
    EXPECT_TRUE(Buffer().draws.empty());

    imposters->SetPendingShader(shader, 0);
    scenes->DrawQueue(&quiet, shader, nullptr, nullptr);
    EXPECT_TRUE(Buffer().draws.empty());
    // The third imposter's quad waits in the batch together with the pending shader, since the
    // quiet queue did not close it.
    EXPECT_EQ(imposters->GetQueuedCount(), 1);
    EXPECT_EQ(imposters->GetPendingShader(), shader);

    scenes->DrawQueue(&normal, shader, nullptr, nullptr);
    ASSERT_EQ(Buffer().draws.size(), 1u);
    // The quad at 30 was queued during the quiet pass and so precedes the two from the normal
    // queue. One draw takes them together, after which the manager is inactive again.
    EXPECT_EQ(Xs(Buffer().draws[0]), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(imposters->GetPendingShader(), nullptr);
    EXPECT_EQ(imposters->GetQueuedCount(), 0);
    // quiet was declared after the imposters and is destroyed before them, so they leave their
    // queues while it still exists.
    for (TImposter& imposter : placed)
        imposter.SetRenderQueue(nullptr);
}

TEST_F(TImposterManagerTest, WithoutImposterDataTheBatchIsOnlyEmptied)
{
    LoadData(0);
    imposters->SetPendingShader(shader, 0);
    TTestImposterHolder holder = Holder(3, 1);
    ASSERT_EQ(imposters->AddRenderObject(&holder), 0);
    journal.Clear();
    // Without a data record there is no texture to draw with, so the list is emptied before the
    // buffer or the shader's textures are touched.
    imposters->DrawImposters(shader, 1);
    EXPECT_TRUE(journal.Matching("VB.").empty());
    EXPECT_EQ(imposters->GetRenderObjectCount(), 0);
    EXPECT_EQ(shader->textureMask, 0u);

    ASSERT_EQ(imposters->AddRenderObject(&holder), 0);
    // The pending shader outlived the direct draw, as the accepted cluster above shows. The end of
    // the queue empties the list again and this time clears the shader too.
    imposters->OnRenderQueueEnd(&normal);
    EXPECT_EQ(imposters->GetRenderObjectCount(), 0);
    EXPECT_EQ(imposters->GetPendingShader(), nullptr);
    EXPECT_TRUE(Buffer().draws.empty());
}

TEST_F(TImposterManagerTest, MoreThanSixteenDataRecordsAreLoggedAndTheirQuadsNotQueued)
{
    LoadData(18);
    // The surplus is reported once per load, not once for each of the two records beyond the
    // limit.
    EXPECT_EQ(LogLines("TImposterManager::OnClusterLoad(): error: 18 imposter data records, the shader table holds "
                       "16: imposters of the others are not drawn")
                  .size(),
              1u);
    imposters->SetPendingShader(shader, 0);
    const float white[4] = {1, 1, 1, 1};
    // Indices 0 and 15 are the two ends of the table, and 16 and 17 fall outside it. stray, queued
    // after them, belongs to no loaded array and so has no index at all.
    for (int index : {0, 15, 16, 17})
        imposters->_QueueImposter(&data[index], white, At(static_cast<float>(index), 0, 0), 1.0f);
    TImposterData stray;
    imposters->_QueueImposter(&stray, white, At(99, 0, 0), 1.0f);
    ASSERT_EQ(imposters->GetQueuedCount(), 2);
    EXPECT_EQ(imposters->GetQueuedQuad(0)->vertices[0].dataIndex, 0);
    EXPECT_EQ(imposters->GetQueuedQuad(1)->vertices[0].dataIndex, 15);
}

TEST_F(TImposterManagerTest, DeviceRestoreForgetsTheLock)
{
    LoadData(1);
    imposters->SetPendingShader(shader, 0);
    QueueQuads(1);
    // The first batch leaves the texture bound, which gives the restore something to forget.
    imposters->DrawImposters(shader, 0);
    journal.Clear();
    imposters->OnDeviceRestore();
    EXPECT_EQ(journal.calls, (Calls{"VB.Reset"}));
    // The texture is bound again for the next batch: it counts as changed.
    imposters->SetPendingShader(shader, 0);
    QueueQuads(1);
    imposters->DrawImposters(shader, 0);
    EXPECT_EQ(journal.Matching("VB."), (Calls{"VB.Reset", "VB.LockVertices(60000)", "VB.Draw(6,0,1)"}));
}

TEST_F(TImposterManagerTest, BeginManagerJoinsTheFourListenerListsAndIsFatalWhileLocked)
{
    TImposterManager fresh;
    // Of the lists joined, the scene manager's is the one counted here.
    const int before = scenes->GetMethodCount();
    fresh.BeginManager();
    EXPECT_EQ(scenes->GetMethodCount(), before + 1);
    // The statement installs a new resource manager and a new manager system, after which joining
    // the listener lists is refused with a fatal error.
    EXPECT_FATAL(
        {
            TResourceManager* resources = TrackedNew<TResourceManager>();
            g_ResourceManager = resources;
            g_ManagerManager = TrackedNew<TManagerManager>();
            fresh.BeginManager();
        },
        "TResourceManager::AddMethod", "manager system 'initialize' is locked");
}

// Collects the vector array a plug-in writes.
class TTableParameter : public TShaderParameter
{
public:
    void SetVectorArray(int newCount, const float* vectors) override
    {
        count = newCount;
        // A vector is four floats, so 160 vectors arrive as 640 values.
        values.assign(vectors, vectors + 4 * newCount);
    }
    int count = 0;
    std::vector<float> values;
};

TEST_F(TImposterManagerTest, TheDataParametersPluginWritesTenVectorsPerRecord)
{
    LoadData(2);
    for (int d = 0; d < 2; ++d)
    {
        // Each vector gets an x of its own: 0 to 7, 50 and 60 in record 0, and 100 more in record
        // 1. A misplaced vector then shows by its first number.
        for (int v = 0; v < TImposterData::ShaderVectorCount; ++v)
            data[d].shaderVectors[v] = TVector(100.0f * d + v, 1, 2, 3);
        data[d].shaderVectors2[0] = TVector(100.0f * d + 50, 5, 6, 7);
        data[d].shaderVectors2[1] = TVector(100.0f * d + 60, 8, 9, 10);
        data[d].dataValue = 40 + d;
    }
    // Drawing with shadow flag 1 sets the flag that the plug-in writes into the table later.
    imposters->SetPendingShader(shader, 1);
    QueueQuads(1);
    imposters->DrawImposters(shader, 1);

    TPluginRegistry* previous = g_PluginRegistry;
    g_PluginRegistry = TrackedNew<TPluginRegistry>();
    TPlugin* plugin = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TImposterDataParameters"));
    ASSERT_NE(plugin, nullptr);
    TTableParameter parameter;
    static_cast<TShaderParameterPlugin*>(plugin)->SetParameter(nullptr, shader, &parameter, nullptr, nullptr);
    // The table has the full 16 records of 10 vectors, however few are loaded.
    ASSERT_EQ(parameter.count, 160);
    // The lambda captures by reference, so it reads the new values after a second SetParameter.
    auto vector = [&](int index) {
        return std::vector<float>(parameter.values.begin() + 4 * index, parameter.values.begin() + 4 * index + 4);
    };
    EXPECT_EQ(vector(0), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(vector(7), (std::vector<float>{7, 1, 2, 3}));
    // The last two vectors of a record have their w replaced: the 7 gives way to the shadow flag,
    // 1, and in the next vector the 10 gives way to dataValue, 40.
    EXPECT_EQ(vector(8), (std::vector<float>{50, 5, 6, 1}));
    EXPECT_EQ(vector(9), (std::vector<float>{60, 8, 9, 40}));
    EXPECT_EQ(vector(10), (std::vector<float>{100, 1, 2, 3}));
    EXPECT_EQ(vector(18), (std::vector<float>{150, 5, 6, 1}));
    EXPECT_EQ(vector(19), (std::vector<float>{160, 8, 9, 41}));
    // The entries behind the two loaded records are zero.
    EXPECT_EQ(vector(20), (std::vector<float>{0, 0, 0, 0}));

    // The batch is empty by now, yet the call still stores its shadow flag, so the 1 in w of
    // vector 8 becomes 0.
    imposters->DrawImposters(shader, 0);
    static_cast<TShaderParameterPlugin*>(plugin)->SetParameter(nullptr, shader, &parameter, nullptr, nullptr);
    EXPECT_EQ(vector(8)[3], 0.0f);
    TrackedDelete(g_PluginRegistry);
    g_PluginRegistry = previous;
}

TEST_F(TImposterManagerTest, TheForwardRendererDrawsImpostersWithItsShaderInEachDirectionalPass)
{
    // Imposters are drawn with a shader of their own, apart from the one registered for the
    // directional light.
    TRecordingShader& imposterShader = AddShader("Shader_imposter_forwardrendering", "ForwardImposter");
    AddShader("Shader_forwardrendering_light_directional", "Directional");
    LoadData(1);
    TImposter placed;
    TNode node;
    node.SetLocalTransform(At(7, 0, 0), TName());
    node.AddObject(&placed);
    placed.pImposterData = &data[0];
    placed.SetFade(1.0f, 0.0f);

    TLightSet active;
    active.flags = TLightSet::FlagActive;
    std::vector<TNode> lightNodes(1);
    std::vector<TLight> lights(1);
    lights[0].kind = TLight::KindDirectional;
    lights[0].pNode = &lightNodes[0];
    lights[0].pLightSet = &active;
    lightManager->SetArray(TLight::TypeId, lights.data(), 1);
    TFrameViewport viewport{journal, "Main"};
    viewport.flags = TViewport::FlagDrawScenes;
    TForwardRendering forward;
    // The pass makes the imposter shader pending and draws the queue, where the imposter queues
    // its quad; the end of the queue then draws the batch. One directional light therefore gives
    // one draw and leaves no shader pending.
    forward.Render(&viewport, 0);

    ASSERT_EQ(Buffer().draws.size(), 1u);
    EXPECT_EQ(Buffer().draws[0].shader, &imposterShader);
    EXPECT_EQ(Xs(Buffer().draws[0]), (std::vector<int>{7}));
    EXPECT_EQ(imposters->GetPendingShader(), nullptr);
    lightManager->SetArray(TLight::TypeId, nullptr, 0);
    // node was declared after placed and is destroyed first, so the links between them are cut
    // while both exist.
    placed.SetRenderQueue(nullptr);
    node.DeleteObject(&placed);
}

TEST_F(TImposterManagerTest, AttachedImpostersStartWithoutLinkedObjects)
{
    std::vector<TImposter> loaded(2);
    // These values play leftover run-time data in a loaded record. The pointer leads nowhere, so
    // SetArray has to clear it before something like SetMeshFade follows it.
    loaded[1].linkedCount = 5;
    loaded[1].aLinked[3] = reinterpret_cast<TRenderObject*>(0x1234);
    imposters->SetArray(TImposter::TypeId, loaded.data(), 2);
    EXPECT_EQ(imposters->GetImposterCount(), 2);
    EXPECT_EQ(imposters->GetImposter(1)->linkedCount, 0);
    EXPECT_EQ(imposters->GetImposter(1)->aLinked[3], nullptr);
    // A mesh fade then touches nothing.
    imposters->GetImposter(1)->SetMeshFade(0.5f);
    imposters->SetArray(TImposter::TypeId, nullptr, 0);
    EXPECT_EQ(imposters->GetImposterCount(), 0);
}

TEST_F(TImposterManagerTest, AnUnloadForgetsTheQueueAndEmptiesTheBatch)
{
    LoadData(1);
    imposters->SetPendingShader(shader, 0);
    QueueQuads(3);
    // The unload discards the three queued quads undrawn, and the next load has to look the render
    // queue up again.
    imposters->OnClusterUnload();
    EXPECT_EQ(imposters->GetRenderQueue(), nullptr);
    EXPECT_EQ(imposters->GetQueuedCount(), 0);
}

} // namespace
