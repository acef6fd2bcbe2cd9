/*
 * Checks that the mesh manager keeps its mesh data, mesh and instancing records linked, counted
 * and drawable while their arrays grow, are handed over, saved or released. The fixture builds a
 * manager on the shader fixture's device and zeroes the global device memory counters, so tests
 * can compare exact byte totals. UpperHalf supplies a loaded rectangle without a file read. An
 * added instance goes into its record's slice of the instance buffers and puts the record in the
 * flush queue; FlushInstancing, or a record arriving at a full queue, turns the queue into batches
 * counted in drawCounters.
 */
#include "directx/render/DxMeshFixture.h"
#include "FatalMatcher.h"

#include "directx/render/device/DxState.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshDataInstancing.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The mesh manager's records on the shader fixture's device.
class TDxMeshManagerTest : public DxMeshTest
{
protected:
    void SetUp() override
    {
        DxMeshTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the manager would be built on a device that may not exist.
        if (HasFatalFailure())
            return;
        meshes = std::make_unique<TDxMeshManager>();
        meshes->SetDevice(device, filter.get(), &drawCounters);
        // Saved and cleared after the base SetUp, so whatever the fixture itself counted stays out
        // of the totals the tests compare.
        savedMemory = g_Dx.memory;
        g_Dx.memory = {};
    }
    void TearDown() override
    {
        // The manager goes first: anything its end takes off the counters must hit the test's
        // record and not the restored one, and its buffers must not outlive the device.
        meshes.reset();
        g_Dx.memory = savedMemory;
        DxMeshTest::TearDown();
    }

    // Mesh data named name holding the upper half of the target as one
    // rectangle, filled through the locks.
    TDxMeshData* UpperHalf(const char* name, TMaterial* material)
    {
        // Four vertices of x, y and z: x from -1 to 1 and y from 1 down to 0 in clip space. A draw
        // therefore colours the first two values of Quarters() and leaves the last two black.
        const float positions[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, 0, 0.5f, 1, 0, 0.5f};
        const uint16_t indices[] = {0, 1, 2, 1, 3, 2};
        // Lowest vertex 0, base vertex 0, 4 vertices, first index 0 and 2 triangles, which use up
        // the 6 indices.
        const TMeshSurface surface = {0, 0, 4, 0, 2, material};
        auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName(name, 1)));
        data->SetVertexFormat(&format);
        // Format and counts come before the locks because the buffer sizes follow from them: 4
        // vertices of 12 bytes and 6 indices of 2 bytes.
        data->SetGeometry(4, 6, &surface, 1);
        std::memcpy(data->LockVertices(), positions, sizeof(positions));
        data->UnlockVertices();
        std::memcpy(data->LockIndices(), indices, sizeof(indices));
        data->UnlockIndices();
        return data;
    }

    // The manager counts into this through the pointer given to SetDevice. Being declared before
    // the manager, it is also destroyed after it.
    TManagerStatistics drawCounters{};
    std::unique_ptr<TDxMeshManager> meshes;
    TDeviceMemory savedMemory{};
};

TEST(TDxMeshManagerRegistrationTest, TheProgramsManagerIsRegisteredAsMeshDx)
{
    ASSERT_NE(g_ManagerManager, nullptr);
    TManager* registered = g_ManagerManager->FindManager(TName("Mesh"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("Dx"));
    // The names are only labels on the registered object; the cast proves its actual class.
    EXPECT_NE(dynamic_cast<TDxMeshManager*>(registered), nullptr);
}

TEST_F(TDxMeshManagerTest, ArraysAnswerTheirTypesAndGrowingKeepsWhatPointsAtTheRecords)
{
    TMaterial red;
    red.pShader = FlatShader("vec4(1.0, 0.0, 0.0, 1.0)");
    TDxMeshData* first = UpperHalf("first", &red);
    first->CreateInstancing(2, nullptr);
    // Filled through the locks, it is loaded without a request; listed as a
    // requested one would be.
    ASSERT_EQ(first->state, TResource::StateLoaded);
    resources->__ResourceAdd(first);
    TNode node;
    node.name = TName("tree", 1);
    meshes->CreateMesh(&node)->pMeshData = first;
    TRenderQueue queue;
    // With a single mesh in the queue, both its first and last pointers refer to that mesh, so a
    // move has to correct both ends.
    meshes->GetMesh(0)->SetRenderQueue(&queue);

    // Enough records to move every array a few times.
    for (int i = 0; i < 9; ++i)
    {
        meshes->CreateMeshData(TName("filler", 1));
        meshes->CreateMesh(nullptr);
        meshes->CreateInstancing(first, 1, {});
    }
    // Looked up by name again, since growing the array may have put the record at another address.
    // The checks that follow compare each link with this new address.
    auto* moved = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("first")));
    ASSERT_EQ(moved, meshes->GetMeshData(0));
    // The resource list refers back to the record, so its entry has to follow the move too.
    EXPECT_EQ(resources->GetResource(moved->listIndex), moved);
    auto* record = static_cast<TDxMeshDataInstancing*>(moved->pInstancing);
    EXPECT_EQ(record, meshes->GetInstancing(0));
    EXPECT_EQ(record->pMeshData, moved);
    TMesh* mesh = meshes->FindMeshByNode(TName("tree"));
    ASSERT_EQ(mesh, meshes->GetMesh(0));
    EXPECT_EQ(node.FindObject(TName("TRenderObject")), mesh);
    EXPECT_EQ(mesh->pNode, &node);
    EXPECT_EQ(mesh->pMeshData, moved);
    EXPECT_EQ(queue.lObject.pFirst, mesh);
    EXPECT_EQ(queue.lObject.pLast, mesh);
    // The mesh is found by the name of its mesh data here, while FindMeshByNode above went by the
    // name of its node.
    EXPECT_EQ(meshes->FindMesh(TName("first")), mesh);
    EXPECT_EQ(meshes->FindMesh(TName("missing")), nullptr);
    EXPECT_EQ(meshes->FindMeshByNode(TName("missing")), nullptr);

    // The moved record kept its buffers: it still draws.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // With the record enabled, Draw would merely collect an instance and nothing would reach the
    // target before a flush.
    record->SetEnabled(0);
    moved->Draw(nullptr, nullptr);
    device->EndScene();
    EXPECT_EQ(Quarters(), (std::vector<uint32_t>{0xFF0000u, 0xFF0000u, 0u, 0u}));

    const struct
    {
        // Each count is the one record made at the start plus the nine from the loop.
        uint32_t type;
        int count;
        const char* name;
    } arrays[] = {{41, 10, "TMeshDataInstancing"}, {42, 10, "TMeshData"}, {43, 10, "TMesh"}};
    for (const auto& entry : arrays)
    {
        void* base = nullptr;
        int32_t count = 0;
        TClassDescription* description = nullptr;
        ASSERT_EQ(meshes->GetArray(entry.type, &base, &count, &description), 0) << entry.type;
        EXPECT_EQ(count, entry.count) << entry.type;
        EXPECT_STREQ(description->GetName(), entry.name);
        EXPECT_EQ(description->GetTypeId(), entry.type);
    }
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    // 40 and 44 lie just outside the manager's types 41 to 43, and both calls answer 1 for a type
    // they do not handle.
    EXPECT_EQ(meshes->GetArray(40, &base, &count, &description), 1);
    EXPECT_EQ(meshes->SetArray(44, nullptr, 0), 1);
}

TEST_F(TDxMeshManagerTest, AdoptedInstancingRecordsGetTheirSlicesOfTheInstanceBuffers)
{
    TDxMeshData* data = UpperHalf("adopted", nullptr);
    // Records as a loaded cluster hands them over; the third asks for more
    // instances than the buffers give one record.
    std::vector<TDxMeshDataInstancing> records(3);
    for (TDxMeshDataInstancing& record : records)
    {
        record.maxCount = 3;
        record.pMeshData = data;
    }
    // 1 << 30 is the 1073741824 that the expected log line names.
    records[2].maxCount = 1 << 30;
    // Without slices a record holds nothing.
    const TMatrix world(1);
    const float colour[4] = {1, 1, 1, 1};
    EXPECT_EQ(records[1].AddInstance(&world, nullptr, colour), 1);
    ASSERT_EQ(meshes->SetArray(TMeshDataInstancing::TypeId, records.data(), 3), 0);
    EXPECT_EQ(meshes->GetInstancingCount(), 3);
    // The hand-over as a whole succeeds and counts three records, yet the oversized one gets no
    // slices and goes on refusing instances. The manager works on the caller's own records, which
    // is why the vector can be used to see this.
    EXPECT_EQ(records[2].AddInstance(&world, nullptr, colour), 1);
    EXPECT_EQ(LogLines("TDxMeshManager::PrepareInstanceBuffers(): error: instancing record 2 of 'adopted': "
                       "1073741824 instances exceed the instance buffers")
                  .size(),
              1u)
        << LogText();
    // The refusal of record 2 does not cost its neighbour the slices: the call that returned 1
    // before the hand-over now returns 0.
    EXPECT_EQ(records[1].AddInstance(&world, nullptr, colour), 0);
    EXPECT_EQ(records[1].GetCount(), 1);
    EXPECT_EQ(meshes->GetFlushQueueCount(), 1);
    // Giving the array back leaves nothing queued that could go.
    ASSERT_EQ(meshes->SetArray(TMeshDataInstancing::TypeId, nullptr, 0), 0);
    EXPECT_EQ(meshes->GetInstancingCount(), 0);
    // The vector ends with the test body, before TearDown resets the manager, so a record left in
    // the queue would be a dangling pointer.
    EXPECT_EQ(meshes->GetFlushQueueCount(), 0);
}

TEST_F(TDxMeshManagerTest, AFullFlushQueueIsDrawnBeforeItTakesAnotherRecord)
{
    TMaterial red;
    red.pShader = FlatShader("vec4(1.0, 0.0, 0.0, 1.0)");
    TDxMeshData* data = UpperHalf("queued", &red);
    // One record more than the queue holds, each with room for a single instance, so the last one
    // has to force the flush.
    const int records = TDxMeshManager::FlushQueueSize + 1;
    for (int i = 0; i < records; ++i)
        meshes->CreateInstancing(data, 1, {});
    // Needed before the first AddInstance, as a record without slices answers 1 and takes nothing.
    meshes->PrepareInstanceBuffers();
    const TMatrix world(1);
    const float colour[4] = {1, 1, 1, 1};
    // The scene is opened before instances are added because AddInstance can itself draw when the
    // queue is full.
    device->BeginScene();
    for (int i = 0; i < TDxMeshManager::FlushQueueSize; ++i)
        ASSERT_EQ(meshes->GetInstancing(i)->AddInstance(&world, red.pShader, colour), 0);
    EXPECT_EQ(meshes->GetFlushQueueCount(), TDxMeshManager::FlushQueueSize);
    EXPECT_EQ(drawCounters.batches, 0);
    // The full queue is drawn first, one batch per record, and emptied; then the new record enters
    // as its sole entry. Its own instance is not drawn until the explicit flush below, which
    // brings the batches up to the number of records.
    EXPECT_EQ(meshes->GetInstancing(records - 1)->AddInstance(&world, red.pShader, colour), 0);
    EXPECT_EQ(drawCounters.batches, TDxMeshManager::FlushQueueSize);
    EXPECT_EQ(meshes->GetFlushQueueCount(), 1);
    EXPECT_EQ(meshes->GetInstancing(0)->GetCount(), 0);
    meshes->FlushInstancing();
    device->EndScene();
    EXPECT_EQ(drawCounters.batches, records);
}

TEST_F(TDxMeshManagerTest, BufferSizesCountInTheDeviceMemoryRecordWhileTheBuffersExist)
{
    TDxMeshData* data = UpperHalf("counted", nullptr);
    EXPECT_EQ(g_Dx.memory.vertexBuffers, 4u * 12u);
    EXPECT_EQ(g_Dx.memory.indexBuffers, 6u * 2u);
    meshes->CreateMeshData(TName("other", 1));
    // Creating the second mesh data may have moved the first, so the earlier pointer is replaced.
    data = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("counted")));
    auto* other = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("other")));
    other->SetVertexFormat(&format);
    const TMeshSurface surface = {0, 0, 8, 0, 4, nullptr};
    other->SetGeometry(8, 12, &surface, 1);
    // Locking is enough to create the buffers, so nothing is written. They add 8 * 12 = 96 and 12
    // * 2 = 24 bytes, making 144 and 36 in total.
    other->LockVertices();
    other->UnlockVertices();
    other->LockIndices();
    other->UnlockIndices();
    EXPECT_EQ(g_Dx.memory.vertexBuffers, 4u * 12u + 8u * 12u);
    EXPECT_EQ(g_Dx.memory.indexBuffers, 6u * 2u + 12u * 2u);
    // Takes off just this record's 48 and 12 bytes, leaving 96 and 24.
    data->Release();
    EXPECT_EQ(g_Dx.memory.vertexBuffers, 8u * 12u);
    EXPECT_EQ(g_Dx.memory.indexBuffers, 12u * 2u);
    // Ending the manager unloads the rest before the device goes.
    meshes->EndManager();
    EXPECT_EQ(other->state, TResource::StateUnloaded);
    EXPECT_EQ(other->GetVertexBuffer(), nullptr);
    EXPECT_EQ(g_Dx.memory.vertexBuffers, 0u);
    EXPECT_EQ(g_Dx.memory.indexBuffers, 0u);
}

TEST_F(TDxMeshManagerTest, CreatingAMeshWhileTheSystemIsLockedIsFatal)
{
    // A newly built TManagerManager is still locked, as the expected message shows. The comma
    // expression below makes the swap part of the tested statement, right before CreateMesh.
    const auto lockSystem = [] { g_ManagerManager = TrackedNew<TManagerManager>(); };
    EXPECT_FATAL((lockSystem(), meshes->CreateMesh(nullptr)), "TDxMeshManager::CreateMesh",
                 "manager system 'initialize' is locked");
}

TEST_F(TDxMeshManagerTest, FormatsThatCannotBeDrawnAreRefusedWithALine)
{
    TVertexFormat tooMany = format;
    tooMany.count = TVertexFormat::MaxElements + 1;
    // Two elements of three floats need 12 + 12 = 24 bytes, so the stride of 16 set next is too
    // small for them.
    TVertexFormat tooWide = MeshFormat({{1, 3}, {3, 3}});
    tooWide.stride = 16;
    const struct
    {
        const TVertexFormat* format;
        const char* line;
    } cases[] = {
        {&tooMany, "TDxMeshData::SetVertexFormat(): error: mesh data 'kept': 17 vertex elements, at most 16 fit; "
                   "the format is refused"},
        {&tooWide, "TDxMeshData::SetVertexFormat(): error: mesh data 'kept': vertex elements of 24 bytes in a "
                   "stride of 16; the format is refused"},
    };
    auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName("kept", 1)));
    data->SetVertexFormat(&format);
    for (const auto& entry : cases)
    {
        data->SetVertexFormat(entry.format);
        // A refused format leaves the previous one in place: one element with a stride of 12.
        EXPECT_EQ(data->vertexFormat.count, 1);
        EXPECT_EQ(data->vertexFormat.stride, 12);
        EXPECT_EQ(LogLines(entry.line).size(), 1u) << LogText();
    }
    // A record handed over with such a format does not load.
    data->vertexFormat = tooMany;
    // The direct assignment above went past the check in SetVertexFormat, so the bad count has to
    // be caught on the way through Adopt and Request.
    data->Adopt(meshes.get());
    const TMeshSurface surface = {0, 0, 4, 0, 2, nullptr};
    data->SetGeometry(4, 6, &surface, 1);
    EXPECT_EQ(data->Request(), 1);
    EXPECT_EQ(data->state, TResource::StateUnloaded);
    // This shorter text also matches the line logged in the loop, so two matches mean that the
    // adopted record added exactly one.
    EXPECT_EQ(LogLines("mesh data 'kept': 17 vertex elements, at most 16 fit").size(), 2u) << LogText();
}

TEST_F(TDxMeshManagerTest, RecordsSavedInAClusterComeBackLinkedAndWithoutDeviceObjects)
{
    TDxMeshData* data = UpperHalf("saved", nullptr);
    data->CreateInstancing(3, nullptr);
    meshes->CreateMesh(nullptr);
    data = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("saved")));
    meshes->GetMesh(0)->pMeshData = data;
    ASSERT_NE(data->GetVertexBuffer(), nullptr);

    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {meshes.get()}), 0);
    // 64-bit words keep the image aligned to 8 bytes, and the extra word covers the remainder of
    // the division: 20 bytes give 2 + 1 words, or 24 bytes.
    std::vector<uint64_t> image(stream.GetSize() / sizeof(uint64_t) + 1);
    std::memcpy(image.data(), stream.GetBuffer(0), stream.GetSize());
    // Emptying the three arrays ensures that whatever is found after the load came from the image.
    // It also frees the buffers of the saved mesh data, hence the zero below.
    for (uint32_t type : {43u, 42u, 41u})
        meshes->SetArray(type, nullptr, 0);
    EXPECT_EQ(g_Dx.memory.vertexBuffers, 0u);
    ASSERT_EQ(g_Cluster->Load(image.data(), stream.GetSize(), 0), 0);

    auto* loaded = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("saved")));
    ASSERT_NE(loaded, nullptr);
    // The record was loaded and had a vertex buffer when it was saved, so this shows that neither
    // the state nor the buffer pointer is carried over from the image.
    EXPECT_EQ(loaded->state, TResource::StateUnloaded);
    EXPECT_EQ(loaded->GetVertexBuffer(), nullptr);
    EXPECT_EQ(loaded->vertexCount, 4);
    EXPECT_EQ(loaded->GetDeclarationElements()[0].Type, D3DDECLTYPE_FLOAT3);
    ASSERT_EQ(meshes->GetInstancingCount(), 1);
    TDxMeshDataInstancing* record = meshes->GetInstancing(0);
    EXPECT_EQ(loaded->pInstancing, record);
    EXPECT_EQ(record->pMeshData, loaded);
    EXPECT_EQ(meshes->GetMesh(0)->pMeshData, loaded);
    // The adopted record got its slices.
    const TMatrix world(1);
    const float colour[4] = {1, 1, 1, 1};
    // An answer of 0 proves the slices, since a record without them returns 1.
    EXPECT_EQ(record->AddInstance(&world, nullptr, colour), 0);
    meshes->FlushInstancing();
    // Buffers made for a record of the image go with the image.
    ASSERT_NE(loaded->LockVertices(), nullptr);
    loaded->UnlockVertices();
    g_Cluster->__Unload();
    EXPECT_EQ(meshes->GetMeshDataCount(), 0);
    EXPECT_EQ(g_Dx.memory.vertexBuffers, 0u);
}

} // namespace
