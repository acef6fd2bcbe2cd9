#include "directx/render/DxMeshFixture.h"
#include "FatalMatcher.h"
#include "RepositoryBuilder.h"
#include "WaitUntil.h"

#include "core/cluster/TCluster.h"
#include "core/math/TMatrix.h"
#include "directx/render/meshes/DxVertexDeclaration.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshDataInstancing.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/resources/TResourceThreadLoad.h"


namespace
{

TEST(DxVertexDeclarationTest, ElementsFollowEachOtherInStreamZeroAndEndWithTheMarker)
{
    // Every engine type with its declaration type and the offset after it.
    const struct
    {
        int type;
        BYTE declaration;
        WORD size;
    } types[] = {{1, D3DDECLTYPE_FLOAT1, 4},    {2, D3DDECLTYPE_FLOAT2, 8},   {3, D3DDECLTYPE_FLOAT3, 12},
                 {4, D3DDECLTYPE_FLOAT4, 16},   {5, D3DDECLTYPE_D3DCOLOR, 4}, {6, D3DDECLTYPE_UBYTE4, 4},
                 {7, D3DDECLTYPE_SHORT2, 4},    {8, D3DDECLTYPE_SHORT4, 8},   {9, D3DDECLTYPE_UBYTE4N, 4},
                 {10, D3DDECLTYPE_SHORT2N, 4},  {11, D3DDECLTYPE_SHORT4N, 8}, {12, D3DDECLTYPE_USHORT2N, 4},
                 {13, D3DDECLTYPE_USHORT4N, 8}, {14, D3DDECLTYPE_DEC3N, 4},   {15, D3DDECLTYPE_FLOAT16_2, 4},
                 {16, D3DDECLTYPE_FLOAT16_4, 8}};
    for (const auto& entry : types)
    {
        // The element under test sits after a position and before a colour.
        const TVertexFormat format = MeshFormat({{1, 3}, {4, entry.type}, {11, 5}});
        D3DVERTEXELEMENT9 elements[TVertexFormat::MaxElements + 1];
        ASSERT_EQ(DxVertexDeclaration::Build(format, elements), 4);
        EXPECT_EQ(elements[1].Type, entry.declaration) << entry.type;
        EXPECT_EQ(elements[1].Offset, 12) << entry.type;
        EXPECT_EQ(elements[1].Usage, D3DDECLUSAGE_NORMAL) << entry.type;
        EXPECT_EQ(elements[1].UsageIndex, 1) << entry.type;
        EXPECT_EQ(elements[2].Offset, 12 + entry.size) << entry.type;
        // The engine's stride leaves room for exactly the declared elements.
        EXPECT_EQ(format.stride, 12 + entry.size + 4) << entry.type;
        EXPECT_EQ(elements[2].Usage, D3DDECLUSAGE_COLOR) << entry.type;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(elements[i].Stream, 0);
            EXPECT_EQ(elements[i].Method, D3DDECLMETHOD_DEFAULT);
        }
        EXPECT_EQ(elements[3].Stream, 0xFF);
        EXPECT_EQ(elements[3].Type, D3DDECLTYPE_UNUSED);
    }
    // A type outside the table is type 0 and takes no room.
    const TVertexFormat stray = MeshFormat({{1, 3}, {3, 40}, {6, 2}});
    D3DVERTEXELEMENT9 elements[TVertexFormat::MaxElements + 1];
    DxVertexDeclaration::Build(stray, elements);
    EXPECT_EQ(elements[1].Type, 0);
    EXPECT_EQ(elements[2].Offset, 12);
}

// Mesh data loaded from a repository file by the resource manager's loader
// and drawn on the shader fixture's device.
class TDxMeshDataTest : public DxMeshTest
{
protected:
    static constexpr int32_t Id = 0x31;

    void SetUp() override
    {
        DxMeshTest::SetUp();
        if (HasFatalFailure())
            return;
        meshes = std::make_unique<TDxMeshManager>();
        meshes->SetDevice(device, filter.get(), &drawCounters);
    }
    void TearDown() override
    {
        // No read may land in a buffer after its mesh data has gone.
        if (resources)
            resources->GetLoader().Shutdown();
        meshes.reset();
        DxMeshTest::TearDown();
    }

    // Writes the byte blocks as the resources of an open repository; their
    // offsets.
    std::vector<uint32_t> Repository(const std::vector<std::vector<uint8_t>>& blocks)
    {
        RepositoryBuilder builder(Id);
        std::vector<uint32_t> offsets;
        for (const std::vector<uint8_t>& bytes : blocks)
            offsets.push_back(builder.AddBytes(bytes));
        builder.Write("meshes.data");
        EXPECT_EQ(resources->LoadRepository("meshes.data", 0), 0);
        resources->BeginManager();
        return offsets;
    }

    // Mesh data over size bytes at offset with the counts and surfaces.
    TDxMeshData* MeshData(const char* name, uint32_t offset, size_t size, int32_t vertices, int32_t indices,
                          const std::vector<TMeshSurface>& surfaces)
    {
        auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName(name, 1)));
        data->SetVertexFormat(&format);
        data->SetGeometry(vertices, indices, surfaces.data(), static_cast<int32_t>(surfaces.size()));
        data->repositoryId = Id;
        data->offset = offset;
        data->size = static_cast<uint32_t>(size);
        return data;
    }

    // Requests the data until the loader has delivered both reads.
    int LoadMesh(TDxMeshData* data)
    {
        if (data->Request() == 0)
            return 0;
        if (data->state == TResource::StateUnloaded)
            return 1;
        if (!WaitUntil([&] { return resources->GetLoader().FinishedCount() >= 2; }))
            return 1;
        resources->UpdateManager(0.0f);
        return data->state == TResource::StateLoaded ? 0 : 1;
    }

    TManagerStatistics drawCounters{};
    std::unique_ptr<TDxMeshManager> meshes;
};

// Bytes of float positions then 16-bit indices.
std::vector<uint8_t> Geometry(const std::vector<float>& positions, const std::vector<uint16_t>& indices)
{
    std::vector<uint8_t> bytes(positions.size() * 4 + indices.size() * 2);
    std::memcpy(bytes.data(), positions.data(), positions.size() * 4);
    std::memcpy(bytes.data() + positions.size() * 4, indices.data(), indices.size() * 2);
    return bytes;
}

// Two rectangles in clip space: x from -1 to 0 over the upper half, and x
// from 0.5 to 1 over the whole height.
const std::vector<float> TwoRectangles = {-1,   1, 0.5f, 0, 1, 0.5f, -1,   0,  0.5f, 0, 0,  0.5f,
                                          0.5f, 1, 0.5f, 1, 1, 0.5f, 0.5f, -1, 0.5f, 1, -1, 0.5f};
const std::vector<uint16_t> RectangleIndices = {0, 1, 2, 1, 3, 2};

TEST_F(TDxMeshDataTest, LoadedSurfacesAreDrawnWithTheShaderAndEmptyOnesSkipped)
{
    // The second surface reaches its rectangle through the base vertex; the
    // third has no primitives and would cover the whole target.
    std::vector<uint16_t> indices = RectangleIndices;
    indices.insert(indices.end(), {0, 7, 6});
    const std::vector<TMeshSurface> surfaces = {
        {0, 0, 4, 0, 2, nullptr}, {0, 4, 4, 0, 2, nullptr}, {0, 0, 8, 6, 0, nullptr}};
    const std::vector<uint8_t> bytes = Geometry(TwoRectangles, indices);
    TDxMeshData* data = MeshData("rectangles", Repository({bytes})[0], bytes.size(), 8, 9, surfaces);
    ASSERT_EQ(LoadMesh(data), 0);
    EXPECT_EQ(meshes->FindMeshData(TName("rectangles")), data);
    EXPECT_EQ(meshes->GetMeshData(0), data);
    EXPECT_EQ(meshes->GetMeshDataCount(), 1);
    EXPECT_EQ(meshes->FindMeshData(TName("missing")), nullptr);

    TDxShader* shader = FlatShader("vec4(1.0, 0.0, 0.0, 1.0)");
    TMatrix world(1);
    world.m[12] = 7.0f;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    data->DrawWithShader(&world, shader, nullptr);
    device->EndScene();
    EXPECT_EQ(meshes->currentObjectMatrix.m[12], 7.0f);

    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
    const auto at = [&](int x, int y) { return pixels[y * width + x]; };
    EXPECT_EQ(at(8, 8), 0xFF0000u);   // first rectangle
    EXPECT_EQ(at(8, 40), 0u);         // below it
    EXPECT_EQ(at(40, 24), 0u);        // between the rectangles
    EXPECT_EQ(at(56, 8), 0xFF0000u);  // second rectangle, upper half
    EXPECT_EQ(at(56, 40), 0xFF0000u); // and lower half

    // Unloading frees the device buffers; a draw then only requests a load.
    data->Release();
    EXPECT_EQ(data->GetVertexBuffer(), nullptr);
    EXPECT_EQ(data->GetIndexBuffer(), nullptr);
    drawCounters = {};
    data->DrawWithShader(&world, shader, nullptr);
    EXPECT_EQ(drawCounters.batches, 0);
    EXPECT_EQ(data->state, TResource::StateLoading);
    EXPECT_EQ(LoadMesh(data), 0);
}

TEST_F(TDxMeshDataTest, FilledByLockingEachSurfaceIsDrawnWithItsOwnMaterial)
{
    // Upper half and lower left quarter, each one rectangle of its own.
    const std::vector<float> positions = {-1, 1, 0.5f, 1, 1, 0.5f, -1, 0,  0.5f, 1, 0,  0.5f,
                                          -1, 0, 0.5f, 0, 0, 0.5f, -1, -1, 0.5f, 0, -1, 0.5f};
    const std::vector<uint16_t> indices = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
    TMaterial red, green;
    red.pShader = FlatShader("vec4(1.0, 0.0, 0.0, 1.0)");
    green.pShader = FlatShader("vec4(0.0, 1.0, 0.0, 1.0)");
    // The third surface has no material and is left out.
    const std::vector<TMeshSurface> surfaces = {
        {0, 0, 4, 0, 2, &red}, {4, 0, 4, 6, 2, &green}, {0, 0, 8, 0, 4, nullptr}};
    auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName("locked", 1)));
    data->SetVertexFormat(&format);
    data->SetGeometry(8, 12, surfaces.data(), 3);
    void* vertices = data->LockVertices();
    ASSERT_NE(vertices, nullptr);
    std::memcpy(vertices, positions.data(), positions.size() * 4);
    data->UnlockVertices();
    void* written = data->LockIndices();
    ASSERT_NE(written, nullptr);
    std::memcpy(written, indices.data(), indices.size() * 2);
    data->UnlockIndices();
    EXPECT_EQ(data->state, TResource::StateLoaded);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    data->Draw(nullptr, nullptr);
    device->EndScene();
    EXPECT_EQ(Quarters(), (std::vector<uint32_t>{0xFF0000u, 0xFF0000u, 0x00FF00u, 0u}));
    EXPECT_EQ(drawCounters.vertices, 8);
    EXPECT_EQ(drawCounters.faces, 4);
    EXPECT_EQ(drawCounters.batches, 2);
    EXPECT_EQ(drawCounters.dynamicBatches, 0);
}

TEST_F(TDxMeshDataTest, InstancesAreDrawnInBatchesWhenTheRecordFillsChangesShaderOrIsFlushed)
{
    // Four copies of the upper half, one per possible instance.
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    for (uint16_t copy = 0; copy < 4; ++copy)
    {
        positions.insert(positions.end(), {-1, 1, 0.5f, 1, 1, 0.5f, -1, 0, 0.5f, 1, 0, 0.5f});
        for (uint16_t index : {0, 1, 2, 1, 3, 2})
            indices.push_back(static_cast<uint16_t>(4 * copy + index));
    }
    TMaterial red;
    red.pShader = FlatShader("vec4(1.0, 0.0, 0.0, 1.0)");
    TDxShader* blue = FlatShader("vec4(0.0, 0.0, 1.0, 1.0)");
    const TMeshSurface surface = {0, 0, 16, 0, 8, &red};
    auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName("instanced", 1)));
    data->SetVertexFormat(&format);
    data->SetGeometry(16, 24, &surface, 1);
    std::memcpy(data->LockVertices(), positions.data(), positions.size() * 4);
    data->UnlockVertices();
    std::memcpy(data->LockIndices(), indices.data(), indices.size() * 2);
    data->UnlockIndices();
    TMeshDataInstancing* record = data->CreateInstancing(4, nullptr);
    ASSERT_EQ(data->pInstancing, record);
    meshes->PrepareInstanceBuffers();
    EXPECT_EQ(record->GetMaxCount(), 4);

    // Instance n (from 1): the instances held after it and the batches drawn
    // so far. The fifth and the ninth flush the four held before them.
    const TMatrix world(1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    const int held[10] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
    const int batches[10] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    for (int n = 0; n < 10; ++n)
    {
        data->Draw(&world, nullptr);
        EXPECT_EQ(record->GetCount(), held[n]) << n + 1;
        EXPECT_EQ(drawCounters.batches, batches[n]) << n + 1;
    }
    TMatrix scrolled(1);
    scrolled.m[12] = 0.25f;
    TMesh::SetTextureMatrixValue(scrolled);
    meshes->FlushInstancing();
    device->EndScene();
    // The batches ran with the identity as the mesh's texture matrix.
    EXPECT_EQ(TMesh::GetTextureMatrixValue().m[12], 0.0f);
    EXPECT_EQ(record->GetCount(), 0);
    EXPECT_EQ(drawCounters.batches, 3);
    EXPECT_EQ(meshes->lastFlushed, record);
    EXPECT_EQ(drawCounters.vertices, 16 + 16 + 8);
    EXPECT_EQ(drawCounters.faces, 8 + 8 + 4);
    EXPECT_EQ(Quarters(), (std::vector<uint32_t>{0xFF0000u, 0xFF0000u, 0u, 0u}));

    // Another shader flushes what the record holds.
    drawCounters = {};
    device->BeginScene();
    data->DrawWithShader(&world, red.pShader, nullptr);
    data->DrawWithShader(&world, blue, nullptr);
    EXPECT_EQ(drawCounters.batches, 1);
    EXPECT_EQ(record->GetCount(), 1);
    meshes->FlushInstancing();
    device->EndScene();
    EXPECT_EQ(drawCounters.batches, 2);
    EXPECT_EQ(Quarters(), (std::vector<uint32_t>{0x0000FFu, 0x0000FFu, 0u, 0u}));

    // A disabled record leaves the mesh data to draw itself.
    record->SetEnabled(0);
    drawCounters = {};
    device->BeginScene();
    data->Draw(&world, nullptr);
    device->EndScene();
    EXPECT_EQ(drawCounters.batches, 1);
    EXPECT_EQ(drawCounters.vertices, 16);
}

TEST_F(TDxMeshDataTest, BytesThatDoNotFitFailTheLoadWithALine)
{
    const std::vector<uint8_t> rectangle =
        Geometry({-1, 1, 0.5f, 0, 1, 0.5f, -1, 0, 0.5f, 0, 0, 0.5f}, RectangleIndices);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t vertices;
        int32_t indices;
        TMeshSurface surface;
        const char* line;
    } cases[] = {
        {"short",
         std::vector<uint8_t>(rectangle.begin(), rectangle.end() - 2),
         4,
         6,
         {0, 0, 4, 0, 2, nullptr},
         "TDxMeshData::OnResourceLoad(): error: mesh data 'short': 60 bytes of "
         "vertices and indices, 58 in the "
         "resource"},
        {"empty",
         rectangle,
         0,
         6,
         {0, 0, 4, 0, 2, nullptr},
         "TDxMeshData::OnResourceLoad(): error: mesh data 'empty': 0 vertices of "
         "12 bytes and 6 indices"},
        {"past indices",
         rectangle,
         4,
         6,
         {0, 0, 4, 3, 2, nullptr},
         "TDxMeshData::OnResourceLoad(): error: mesh data 'past indices': "
         "surface 0 lies outside the 4 vertices "
         "and 6 indices"},
        {"past vertices",
         rectangle,
         4,
         6,
         {0, 1, 4, 0, 2, nullptr},
         "TDxMeshData::OnResourceLoad(): error: mesh data 'past vertices': "
         "surface 0 lies outside the 4 vertices "
         "and 6 indices"},
        {"stray index",
         Geometry({-1, 1, 0.5f, 0, 1, 0.5f, -1, 0, 0.5f, 0, 0, 0.5f}, {0, 1, 2, 1, 3, 4}),
         4,
         6,
         {0, 0, 4, 0, 2, nullptr},
         "TDxMeshData::OnResourceData(): error: mesh data 'stray index': index 5 "
         "lies outside the 4 vertices"},
    };
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& entry : cases)
        blocks.push_back(entry.bytes);
    const std::vector<uint32_t> offsets = Repository(blocks);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& entry = cases[i];
        TDxMeshData* data =
            MeshData(entry.name, offsets[i], entry.bytes.size(), entry.vertices, entry.indices, {entry.surface});
        EXPECT_EQ(LoadMesh(data), 1) << entry.name;
        EXPECT_EQ(data->state, TResource::StateUnloaded) << entry.name;
        EXPECT_EQ(data->GetVertexBuffer(), nullptr) << entry.name;
        EXPECT_EQ(LogLines(entry.line).size(), 1u) << entry.name << "\n" << LogText();
    }
}

TEST_F(TDxMeshDataTest, AFormatTheDeviceTakesNoDeclarationOfFailsTheLoad)
{
    // Two elements of the same usage and index, as a record may bring them.
    const TVertexElement twice[2] = {{TName(), 1, 3, 0}, {TName(), 1, 3, 0}};
    TVertexFormat::Set(&format, 2, twice);
    const std::vector<uint8_t> bytes =
        Geometry({-1, 1, 0.5f, 0, 1, 0.5f, -1, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0}, {0, 1, 2});
    TDxMeshData* data = MeshData("twice", Repository({bytes})[0], bytes.size(), 3, 3, {{0, 0, 3, 0, 1, nullptr}});
    EXPECT_EQ(LoadMesh(data), 1);
    EXPECT_EQ(data->state, TResource::StateUnloaded);
    EXPECT_EQ(data->GetVertexBuffer(), nullptr);
    EXPECT_EQ(resources->GetLoader().PendingCount(), 0);
    EXPECT_EQ(LogLines("TDxMeshData::OnResourceLoad(): error: mesh data 'twice': its vertex format makes no vertex "
                       "declaration")
                  .size(),
              1u)
        << LogText();
}

TEST_F(TDxMeshDataTest, ResourceOutsideItsRepositoryFailsBeforeAnyRead)
{
    const std::vector<uint8_t> bytes = Geometry(TwoRectangles, RectangleIndices);
    // The resource claims more bytes than the repository holds after it.
    TDxMeshData* data =
        MeshData("beyond", Repository({bytes})[0] + 1000, bytes.size(), 8, 6, {{0, 0, 4, 0, 2, nullptr}});
    EXPECT_EQ(LoadMesh(data), 1);
    EXPECT_EQ(resources->GetLoader().PendingCount(), 0);
    EXPECT_EQ(LogLines("mesh data 'beyond': repository 0x0031 does not hold bytes").size(), 1u) << LogText();
}

// The program ends while a level's mesh data still loads: one mesh's bytes
// are copied but not yet delivered, the other's reads still wait in the
// queue. Ending the manager releases their buffers, so no read of either may
// outlive it.
TEST_F(TDxMeshDataTest, EndingTheManagerLeavesNoReadForItsBuffers)
{
    const std::vector<uint8_t> bytes = Geometry(TwoRectangles, RectangleIndices);
    const std::vector<uint32_t> offsets = Repository({bytes, bytes});
    const std::vector<TMeshSurface> surfaces = {{0, 0, 4, 0, 2, nullptr}};
    MeshData("copied", offsets[0], bytes.size(), 8, 6, surfaces);
    MeshData("queued", offsets[1], bytes.size(), 8, 6, surfaces);
    auto* copied = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("copied")));
    auto* queued = static_cast<TDxMeshData*>(meshes->FindMeshData(TName("queued")));
    ASSERT_NE(copied->Request(), 0);
    ASSERT_TRUE(WaitUntil([&] { return resources->GetLoader().FinishedCount() >= 2; }));
    resources->GetLoader().Shutdown();
    ASSERT_NE(queued->Request(), 0);
    ASSERT_EQ(resources->GetLoader().PendingCount(), 2);

    meshes->EndManager();
    EXPECT_EQ(resources->GetLoader().PendingCount(), 0);
    EXPECT_EQ(resources->GetLoader().FinishedCount(), 0);
    for (TDxMeshData* data : {copied, queued})
    {
        EXPECT_EQ(data->state, TResource::StateUnloaded) << data->name.asChar();
        EXPECT_EQ(data->GetVertexBuffer(), nullptr) << data->name.asChar();
    }
}

TEST_F(TDxMeshDataTest, MoreThanSixteenSurfacesAreFatal)
{
    auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName("many", 1)));
    const std::vector<TMeshSurface> surfaces(17);
    EXPECT_FATAL(data->SetGeometry(4, 6, surfaces.data(), 17), "TDxMeshData::SetGeometry", "count too big");
}

} // namespace
