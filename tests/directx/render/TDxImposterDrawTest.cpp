// The imposter batch on the real back end: the packed quads land byte for
// byte in the dynamic vertex buffer of the imposter vertex format and go out
// in one draw of six vertices a quad.
#include "DxMeshFixture.h"

#include "directx/render/meshes/TDxDynamicMeshData.h"
#include "core/math/TMatrix.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Queues imposter quads through a real imposter manager and checks what reaches the device, by the
// vertex buffer's bytes and by the batch counters. SetUp installs a dynamic mesh manager and an
// imposter manager, then hands over a scene with one queue and a single imposter type. The tests
// follow one path: OnClusterLoad provides the buffer, SetPendingShader names the shader,
// _QueueImposter packs quads and DrawImposters sends them out between BeginScene and EndScene. The
// scene, queue and imposter data are fixture members, so TearDown withdraws the arrays before
// those members go.
class TDxImposterDrawTest : public DxMeshTest
{
protected:
    void SetUp() override
    {
        DxMeshTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure())
            return;
        format = ImposterVertexFormat();
        meshes = std::make_unique<TDxDynamicMeshManager>();
        // Draws made through this manager are counted in drawCounters, which the tests read back.
        meshes->SetDevice(device, filter.get(), &drawCounters);
        shader = FlatShader("vec4(1.0, 1.0, 1.0, 1.0)");
        previousDynamic = g_DynamicMeshManager;
        g_DynamicMeshManager = meshes.get();
        previousImposters = g_ImposterManager;
        imposters = TrackedNew<TImposterManager>();
        g_ImposterManager = imposters;
        TName("Normal", 1);
        normal.name = TName("Normal");
        normal.flags = TRenderQueue::FlagSceneDraw | TRenderQueue::FlagNotify;
        scene.renderQueueCount = 1;
        scene.aRenderQueue[0] = &normal;
        ASSERT_NE(g_RenderSceneManager, nullptr);
        g_RenderSceneManager->SetArray(TRenderScene::TypeId, &scene, 1);
        imposters->SetArray(TImposterData::TypeId, &data, 1);
    }
    void TearDown() override
    {
        // Still null when SetUp stopped at the base fixture's failure; no global had been replaced
        // by then, so there is nothing to put back.
        if (imposters)
        {
            g_RenderSceneManager->SetArray(TRenderScene::TypeId, nullptr, 0);
            imposters->SetArray(TImposterData::TypeId, nullptr, 0);
            g_ImposterManager = previousImposters;
            TrackedDelete(imposters);
            g_DynamicMeshManager = previousDynamic;
        }
        // The manager was given the base fixture's device and filter, so it goes before the base
        // TearDown.
        meshes.reset();
        DxMeshTest::TearDown();
    }

    TManagerStatistics drawCounters{};
    std::unique_ptr<TDxDynamicMeshManager> meshes;
    TDxShader* shader = nullptr;
    TImposterManager* imposters = nullptr;
    TRenderQueue normal;
    TRenderScene scene;
    TImposterData data;

private:
    TDynamicMeshManager* previousDynamic = nullptr;
    TImposterManager* previousImposters = nullptr;
};

TEST_F(TDxImposterDrawTest, TheQueuedQuadsReachTheVertexBufferAndOneDraw)
{
    imposters->OnClusterLoad();
    auto* buffer = static_cast<TDxDynamicMeshData*>(imposters->GetVertexBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->IsCreated(), 1);
    EXPECT_EQ(buffer->primitiveKind, TDynamicMeshData::TriangleList);

    imposters->SetPendingShader(shader, 0);
    const float color[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        TMatrix world(1.0f);
        // Row 3 holds the translation. The x values 0, 10 and 20 tell the three quads apart in the
        // buffer.
        world.SetRow(3, TVector(10.0f * i, 2.0f, -3.0f, 1.0f));
        imposters->_QueueImposter(&data, color, world, 0.5f);
    }
    ASSERT_EQ(imposters->GetQueuedCount(), 3);
    // Copied before the draw, because DrawImposters empties the queue.
    std::vector<TImposterQuad> queued(3);
    memcpy(queued.data(), imposters->GetQueuedQuad(0), 3 * sizeof(TImposterQuad));

    device->BeginScene();
    imposters->DrawImposters(shader, 0);
    device->EndScene();
    // Three quads of six vertices make 18 vertices, and two triangles a quad make 6 faces, all in
    // one batch.
    EXPECT_EQ(drawCounters.dynamicBatches, 1);
    EXPECT_EQ(drawCounters.dynamicVertices, 18);
    EXPECT_EQ(drawCounters.dynamicFaces, 6);
    EXPECT_EQ(imposters->GetQueuedCount(), 0);

    void* bytes = nullptr;
    ASSERT_EQ(buffer->GetVertexBuffer()->Lock(0, 3 * sizeof(TImposterQuad), &bytes, 0), D3D_OK);
    EXPECT_EQ(memcmp(bytes, queued.data(), 3 * sizeof(TImposterQuad)), 0);
    buffer->GetVertexBuffer()->Unlock();
    // The last vertex of the third quad: x is 10 * 2 = 20, the corner index runs from 0 to 5, and
    // 0.5 * 255 = 127.5 is stored as 127.
    EXPECT_EQ(queued[2].vertices[5].position[0], 20);
    EXPECT_EQ(queued[2].vertices[5].corner, 5);
    EXPECT_EQ(queued[2].vertices[5].color[3], 127);
}

// The buffer is made at the first cluster load only; the next load's unload
// releases it with every other resource, and the imposters still draw.
TEST_F(TDxImposterDrawTest, TheBufferDrawsAgainAfterTheNextClusterLoad)
{
    imposters->OnClusterLoad();
    auto* buffer = static_cast<TDxDynamicMeshData*>(imposters->GetVertexBuffer());
    ASSERT_NE(buffer, nullptr);
    // The resource manager unloads first and takes the buffer's device side with it, while the
    // imposter manager keeps the same buffer object.
    resources->OnClusterUnload();
    imposters->OnClusterUnload();
    imposters->OnClusterLoad();
    EXPECT_EQ(imposters->GetVertexBuffer(), buffer);
    // Loading the cluster again does not restore the buffer; it is still unloaded here, and is
    // found loaded only after the draw below.
    EXPECT_EQ(buffer->state, TResource::StateUnloaded);

    imposters->SetPendingShader(shader, 0);
    const float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
        imposters->_QueueImposter(&data, color, TMatrix(1.0f), 0.5f);
    device->BeginScene();
    imposters->DrawImposters(shader, 0);
    device->EndScene();
    EXPECT_EQ(buffer->state, TResource::StateLoaded);
    EXPECT_EQ(drawCounters.dynamicBatches, 1);
    // Two quads of six vertices each.
    EXPECT_EQ(drawCounters.dynamicVertices, 12);
}

} // namespace
