#include "directx/render/DxMeshFixture.h"
#include "FatalMatcher.h"

#include "directx/render/meshes/TDxDynamicMeshData.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstring>
#include <memory>

namespace
{

// Dynamic meshes of a manager of the test's own, drawn on the shader
// fixture's device with a red shader.
class TDxDynamicMeshTest : public DxMeshTest
{
protected:
    void SetUp() override
    {
        DxMeshTest::SetUp();
        if (HasFatalFailure())
            return;
        meshes = std::make_unique<TDxDynamicMeshManager>();
        meshes->SetDevice(device, filter.get(), &drawCounters);
        red = FlatShader("vec4(1.0, 0.0, 0.0, 1.0)");
    }
    void TearDown() override
    {
        meshes.reset();
        DxMeshTest::TearDown();
    }

    // A dynamic mesh of float3 positions drawn red.
    TDxDynamicMeshData* Mesh(int vertexCapacity, int indexCapacity, int kind = TDynamicMeshData::TriangleList)
    {
        auto* data = static_cast<TDxDynamicMeshData*>(meshes->CreateMeshData(nullptr));
        data->SetFormat(vertexCapacity, indexCapacity, &format, red);
        data->primitiveKind = kind;
        return data;
    }

    // Writes the 2-D points (z 0.5) after what the mesh holds; false when the
    // lock failed.
    static bool Write(TDxDynamicMeshData* data, const std::vector<float>& xy)
    {
        const int count = static_cast<int>(xy.size() / 2);
        auto* at = static_cast<float*>(data->LockVertices(count));
        if (!at)
            return false;
        for (int i = 0; i < count; ++i)
        {
            at[3 * i] = xy[2 * i];
            at[3 * i + 1] = xy[2 * i + 1];
            at[3 * i + 2] = 0.5f;
        }
        return true;
    }

    std::vector<uint32_t> DrawFrame(TDxDynamicMeshData* data, int vertices, int indices, int reset)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        data->Draw(vertices, indices, reset);
        device->EndScene();
        return Quarters();
    }

    TManagerStatistics drawCounters{};
    std::unique_ptr<TDxDynamicMeshManager> meshes;
    TDxShader* red = nullptr;
};

// Triangles that cover the centre of one quarter each, away from their
// edges, wound as the device draws them.
const std::vector<float> UpperLeft = {-1, 1, 0.5f, 1, -1, -0.5f};
const std::vector<float> LowerRight = {-0.5f, 0, 1, 0, 1, -1.5f};
constexpr uint32_t Red = 0xFF0000u;

TEST(TDxDynamicMeshManagerTest, TheProgramsManagerIsRegisteredAsDynamicMeshDx)
{
    ASSERT_NE(g_ManagerManager, nullptr);
    TManager* registered = g_ManagerManager->FindManager(TName("DynamicMesh"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("Dx"));
    EXPECT_NE(dynamic_cast<TDxDynamicMeshManager*>(registered), nullptr);
}

TEST_F(TDxDynamicMeshTest, BothCountsZeroDrawEverythingWrittenSinceTheReset)
{
    TDxDynamicMeshData* data = Mesh(12, 0);
    EXPECT_EQ(data->state, TResource::StateLoaded);
    EXPECT_EQ(data->IsCreated(), 1);
    ASSERT_TRUE(Write(data, UpperLeft));
    ASSERT_TRUE(Write(data, LowerRight));
    EXPECT_EQ(data->writtenVertices, 6);
    EXPECT_EQ(data->vertexPosition, 6 * 12);
    EXPECT_EQ(data->lockFlags, TDxDynamicMeshData::LockedVertices);

    EXPECT_EQ(DrawFrame(data, 0, 0, 1), (std::vector<uint32_t>{Red, 0u, 0u, Red}));
    EXPECT_EQ(data->lockFlags, 0);
    EXPECT_EQ(drawCounters.dynamicBatches, 1);
    EXPECT_EQ(drawCounters.dynamicVertices, 6);
    EXPECT_EQ(drawCounters.dynamicFaces, 2);
    EXPECT_EQ(drawCounters.batches, 0);
    // The reset emptied the mesh: the next draw has nothing.
    EXPECT_EQ(data->writtenVertices, 0);
    EXPECT_EQ(DrawFrame(data, 0, 0, 0), (std::vector<uint32_t>{0u, 0u, 0u, 0u}));
    EXPECT_EQ(drawCounters.dynamicBatches, 1);

    // A count draws that many from the start; without the reset flag the
    // vertices stay for the next draw.
    ASSERT_TRUE(Write(data, UpperLeft));
    ASSERT_TRUE(Write(data, LowerRight));
    EXPECT_EQ(DrawFrame(data, 3, 0, 0), (std::vector<uint32_t>{Red, 0u, 0u, 0u}));
    EXPECT_EQ(data->writtenVertices, 6);
    data->Reset();
    EXPECT_EQ(data->writtenVertices, 0);
    EXPECT_EQ(data->vertexPosition, 0);
}

TEST_F(TDxDynamicMeshTest, IndexedDrawsTakeTheWrittenIndices)
{
    TDxDynamicMeshData* data = Mesh(8, 12);
    // A rectangle over the left half of the target.
    ASSERT_TRUE(Write(data, {-1, 1, 0, 1, -1, -1, 0, -1}));
    auto* indices = static_cast<uint16_t*>(data->LockIndices(6));
    ASSERT_NE(indices, nullptr);
    const uint16_t rectangle[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(indices, rectangle, sizeof(rectangle));
    EXPECT_EQ(data->lockFlags, TDxDynamicMeshData::LockedVertices | TDxDynamicMeshData::LockedIndices);
    EXPECT_EQ(data->indexPosition, 12);

    EXPECT_EQ(DrawFrame(data, 0, 0, 1), (std::vector<uint32_t>{Red, 0u, Red, 0u}));
    EXPECT_EQ(drawCounters.dynamicFaces, 6);
    EXPECT_EQ(drawCounters.dynamicVertices, 4);
    EXPECT_EQ(data->writtenIndices, 0);
    EXPECT_EQ(data->indexPosition, 0);
}

TEST_F(TDxDynamicMeshTest, EachKindDrawsItsCountOfPrimitives)
{
    const struct
    {
        int kind;
        int n;
        int primitives;
    } counts[] = {{0, 5, 5}, {1, 5, 2}, {2, 5, 4}, {3, 5, 1}, {4, 5, 3}, {5, 5, 3}, {2, 1, 0}, {5, 1, 0}, {9, 5, 0}};
    for (const auto& entry : counts)
        EXPECT_EQ(TDxDynamicMeshData::PrimitiveCount(entry.kind, entry.n), entry.primitives) << entry.kind;

    // A fan of five vertices around the centre: three triangles over three
    // quarters; a fourth would close the upper left.
    TDxDynamicMeshData* fan = Mesh(5, 0, 5);
    ASSERT_TRUE(Write(fan, {0, 0, 0, 2, 2, 0, 0, -2, -2, 0}));
    EXPECT_EQ(DrawFrame(fan, 0, 0, 1), (std::vector<uint32_t>{0u, Red, Red, Red}));
    EXPECT_EQ(drawCounters.dynamicFaces, 1);

    // A strip of five points along one row: four lines, one in each quarter
    // of the width; a list of the same points draws the first and the third.
    const std::vector<float> row = {-0.9f, 0.02f, -0.45f, 0.02f, 0.0f, 0.02f, 0.45f, 0.02f, 0.9f, 0.02f};
    const auto litColumns = [&](TDxDynamicMeshData* data) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        data->Draw(0, 0, 1);
        device->EndScene();
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
        std::vector<int> lit;
        for (int x : {10, 25, 39, 54})
        {
            bool found = false;
            for (int y = 0; y < height; ++y)
                found = found || pixels[y * width + x] == Red;
            lit.push_back(found ? 1 : 0);
        }
        return lit;
    };
    TDxDynamicMeshData* strip = Mesh(5, 0, 2);
    ASSERT_TRUE(Write(strip, row));
    EXPECT_EQ(litColumns(strip), (std::vector<int>{1, 1, 1, 1}));
    TDxDynamicMeshData* list = Mesh(5, 0, 1);
    ASSERT_TRUE(Write(list, row));
    EXPECT_EQ(litColumns(list), (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(TDxDynamicMeshTest, AFailedLockReleasesTheBuffersUntilTheFormatIsSetAgain)
{
    TDxDynamicMeshData* data = Mesh(4, 6);
    ASSERT_TRUE(Write(data, UpperLeft));
    // Three more vertices do not fit the four.
    EXPECT_FALSE(Write(data, LowerRight));
    EXPECT_EQ(data->IsCreated(), 0);
    EXPECT_EQ(data->GetIndexBuffer(), nullptr);
    EXPECT_EQ(data->lockFlags, 0);
    EXPECT_EQ(data->LockIndices(3), nullptr);
    EXPECT_EQ(DrawFrame(data, 0, 0, 1), (std::vector<uint32_t>{0u, 0u, 0u, 0u}));
    EXPECT_EQ(drawCounters.dynamicBatches, 0);

    data->SetFormat(4, 6, &format, red);
    EXPECT_EQ(data->IsCreated(), 1);
    EXPECT_EQ(data->writtenVertices, 0);
    ASSERT_TRUE(Write(data, LowerRight));
    EXPECT_EQ(DrawFrame(data, 0, 0, 1), (std::vector<uint32_t>{0u, 0u, 0u, Red}));
}

TEST_F(TDxDynamicMeshTest, ALostDeviceTakesTheBuffersAndItsResetMakesThemAgain)
{
    TDxDynamicMeshData* data = Mesh(6, 6);
    ASSERT_TRUE(Write(data, UpperLeft));
    ASSERT_NE(data->LockIndices(3), nullptr);
    // Lost while locked: the buffers are unlocked before they go.
    resources->OnDeviceLost();
    EXPECT_EQ(data->IsCreated(), 0);
    EXPECT_EQ(data->GetIndexBuffer(), nullptr);
    EXPECT_EQ(data->lockFlags, 0);
    EXPECT_EQ(data->LockVertices(3), nullptr);

    resources->OnDeviceReset();
    EXPECT_EQ(data->IsCreated(), 1);
    EXPECT_NE(data->GetIndexBuffer(), nullptr);
    EXPECT_EQ(data->writtenVertices, 0);
    EXPECT_EQ(data->writtenIndices, 0);
    ASSERT_TRUE(Write(data, LowerRight));
    EXPECT_EQ(DrawFrame(data, 0, 0, 1), (std::vector<uint32_t>{0u, 0u, 0u, Red}));

    // Unloading frees them as well.
    meshes->DeleteMeshData(data);
    EXPECT_EQ(data->state, TResource::StateUnloaded);
    EXPECT_EQ(data->IsCreated(), 0);
    EXPECT_EQ(meshes->GetDynamicMeshDataCount(), 1);
    EXPECT_EQ(meshes->GetDynamicMeshData(0), data);
    EXPECT_EQ(meshes->GetDynamicMeshData(1), nullptr);

    // Ending the manager unloads every dynamic mesh before the device goes.
    TDxDynamicMeshData* second = Mesh(3, 0);
    EXPECT_EQ(second->IsCreated(), 1);
    meshes->EndManager();
    EXPECT_EQ(second->state, TResource::StateUnloaded);
    EXPECT_EQ(second->IsCreated(), 0);
}

// A cluster unload releases every resource, the meshes their owners set up
// once among them: the next lock loads a mesh again, vertices and indices
// alike, while a deleted mesh or one of an ended manager stays unloaded.
TEST_F(TDxDynamicMeshTest, AMeshReleasedByAClusterUnloadLoadsAgainAtItsNextLock)
{
    TDxDynamicMeshData* data = Mesh(8, 12);
    TDxDynamicMeshData* deleted = Mesh(3, 0);
    ASSERT_TRUE(Write(data, UpperLeft));
    resources->OnClusterUnload();
    EXPECT_EQ(data->state, TResource::StateUnloaded);
    EXPECT_EQ(data->IsCreated(), 0);
    EXPECT_EQ(data->lockFlags, 0);
    EXPECT_EQ(resources->GetResourceCount(), 0);

    ASSERT_TRUE(Write(data, LowerRight));
    EXPECT_EQ(data->state, TResource::StateLoaded);
    EXPECT_EQ(resources->GetResourceCount(), 1);
    EXPECT_EQ(data->writtenVertices, 3);
    EXPECT_EQ(DrawFrame(data, 0, 0, 1), (std::vector<uint32_t>{0u, 0u, 0u, Red}));

    resources->OnClusterUnload();
    auto* indices = static_cast<uint16_t*>(data->LockIndices(3));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(data->state, TResource::StateLoaded);
    const uint16_t triangle[3] = {0, 1, 2};
    std::memcpy(indices, triangle, sizeof(triangle));
    ASSERT_TRUE(Write(data, UpperLeft));
    EXPECT_EQ(DrawFrame(data, 0, 0, 1), (std::vector<uint32_t>{Red, 0u, 0u, 0u}));

    meshes->DeleteMeshData(deleted);
    EXPECT_FALSE(Write(deleted, UpperLeft));
    EXPECT_EQ(deleted->state, TResource::StateUnloaded);
    meshes->EndManager();
    EXPECT_FALSE(Write(data, UpperLeft));
    EXPECT_EQ(data->LockIndices(3), nullptr);
    EXPECT_EQ(data->state, TResource::StateUnloaded);
    EXPECT_EQ(data->IsCreated(), 0);

    // Setting the format again takes the mesh back.
    data->SetFormat(8, 12, &format, red);
    resources->OnClusterUnload();
    EXPECT_TRUE(Write(data, UpperLeft));
}

TEST_F(TDxDynamicMeshTest, TheTableHoldsThirtyTwoAndTheLockedSystemRefusesChanges)
{
    for (int i = 0; i < TDxDynamicMeshManager::MaxMeshes; ++i)
        ASSERT_NE(meshes->CreateMeshData(nullptr), nullptr);
    EXPECT_EQ(meshes->GetDynamicMeshDataCount(), 32);
    EXPECT_FATAL(meshes->CreateMeshData(nullptr), "TDxDynamicMeshManager::CreateMeshData", "count too big");

    TDynamicMeshData* first = meshes->GetDynamicMeshData(0);
    const auto lockSystem = [] { g_ManagerManager = TrackedNew<TManagerManager>(); };
    EXPECT_FATAL((lockSystem(), meshes->CreateMeshData(nullptr)), "TDxDynamicMeshManager::CreateMeshData",
                 "manager system 'initialize' is locked");
    EXPECT_FATAL((lockSystem(), meshes->DeleteMeshData(first)), "TDxDynamicMeshManager::DeleteMeshData",
                 "manager system 'initialize' is locked");
}

} // namespace
