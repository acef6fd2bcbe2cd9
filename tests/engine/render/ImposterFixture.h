/*
 * Stands in for the vertex buffer that imposters are written to, and shows afterwards what was
 * drawn from it. The imposter manager locks space, writes quads and draws; the recording buffer
 * then copies the quads and the shader's state into its list of draws. Tests load data records
 * first, then queue imposters, run the code and read the list through Buffer().
 */
#pragma once
// The imposter tests' fixture: over the frame fixture, an imposter manager of
// the test's own with a recording dynamic vertex buffer, a first render scene
// with a notifying "Normal" queue, and imposter data records with recording
// textures. The buffer keeps a CPU copy of what was locked and, for every
// draw, the quads drawn and the colour texture bound at that moment.
#include "FrameFixture.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/imposters/TImposterRenderObject.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class TRecordingVertexBuffer : public TDynamicMeshData
{
public:
    // One entry per draw. Texture and variant are copied at that moment because the same shader
    // can be given others before the test looks.
    struct TDraw
    {
        TShader* shader;
        TTexture* colorTexture;
        std::vector<TImposterQuad> quads;
        // The shader's defines at the draw.
        std::string variant;
    };

    explicit TRecordingVertexBuffer(TRenderJournal& journal) : journal(journal) {}

    int IsCreated() override { return 1; }
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* format, TShader* shader) override
    {
        journal.Add("VB", "SetFormat", vertexCapacity, indexCapacity, format->stride, shader);
        capacity = vertexCapacity;
        stride = format->stride;
        // The storage is sized as capacity times stride and zeroed: 8 vertices of 32 bytes take
        // 256 bytes. The count of written vertices is left as it was.
        bytes.assign(static_cast<size_t>(capacity) * stride, 0);
        pShader = shader;
    }
    void* LockVertices(int count) override
    {
        journal.Add("VB", "LockVertices", count);
        // A lock may fill the buffer exactly but not pass its end. With capacity 8 and 6 written,
        // a lock of 2 succeeds, while a lock of 4 returns null and leaves the count at 6.
        if (written + count > capacity)
            return nullptr;
        // Locks are appended: after 4 vertices, the next one starts at byte 4 times stride.
        uint8_t* at = bytes.data() + static_cast<size_t>(written) * stride;
        // The space counts as used from the lock on, so Unlock has nothing left to do.
        written += count;
        return at;
    }
    void Unlock() override {}
    void Reset() override
    {
        journal.Add("VB", "Reset");
        written = 0;
    }
    void Draw(int vertexCount, int indexCount, int reset) override
    {
        journal.Add("VB", "Draw", vertexCount, indexCount, reset);
        TDraw draw{pShader, pShader ? pShader->aTexture[0] : nullptr, {},
                   pShader ? pShader->GetVariantKey().asChar() : ""};
        // The quads come from the vertex count; the index count is only journaled.
        draw.quads.resize(vertexCount / TImposterQuad::VertexCount);
        // Copies from the start of the buffer, not from the last lock. This needs a quad to be its
        // vertices packed at the format's stride, with no gaps.
        memcpy(draw.quads.data(), bytes.data(), draw.quads.size() * sizeof(TImposterQuad));
        draws.push_back(std::move(draw));
        // Only the write position goes back to the start. The recorded draws have their own
        // copies, so later locks cannot alter them.
        if (reset)
            written = 0;
    }

    TRenderJournal& journal;
    int capacity = 0;
    int stride = 0;
    int written = 0;
    std::vector<uint8_t> bytes;
    std::vector<TDraw> draws;
};

class TRecordingDynamicMeshManager : public TDynamicMeshManager
{
public:
    explicit TRecordingDynamicMeshManager(TRenderJournal& journal) : buffer(journal) {}

    // Every call returns the one buffer, whatever the description asks for, and the manager keeps
    // ownership of it.
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription* description) override
    {
        (void)description;
        buffer.journal.Add("DynamicMesh", "CreateMeshData");
        return &buffer;
    }

    TRecordingVertexBuffer buffer;
};

// A vegetation cluster stand-in: a plain array of packed quads.
class TTestImposterHolder : public TImposterRenderObject
{
public:
    int GetImposterCount() override { return static_cast<int>(quads.size()); }
    // The pointer refers to the vector's storage and is valid only until quads are added or
    // removed.
    const TImposterQuad* GetImposterQuads() override { return quads.data(); }

    std::vector<TImposterQuad> quads;
};

class ImposterTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Intern({"Normal", "TImposter"});
        previousImposters = g_ImposterManager;
        imposters = TrackedNew<TImposterManager>();
        g_ImposterManager = imposters;
        previousDynamic = g_DynamicMeshManager;
        dynamic = std::make_unique<TRecordingDynamicMeshManager>(journal);
        g_DynamicMeshManager = dynamic.get();
        normal.name = TName("Normal");
        normal.flags = TRenderQueue::FlagSceneDraw | TRenderQueue::FlagNotify;
        scene.renderQueueCount = 1;
        scene.aRenderQueue[0] = &normal;
        // The scene manager is given the address of a fixture member, so TearDown withdraws it
        // before that member is destroyed.
        scenes->SetArray(TRenderScene::TypeId, &scene, 1);
        scenes->AddMethod(imposters);
        // Marked as loaded by hand, since no resource file is read here.
        colorTexture.state = TResource::StateLoaded;
        normalTexture.state = TResource::StateLoaded;
    }
    void TearDown() override
    {
        scenes->SetArray(TRenderScene::TypeId, nullptr, 0);
        g_DynamicMeshManager = previousDynamic;
        g_ImposterManager = previousImposters;
        TrackedDelete(imposters);
        FrameTest::TearDown();
    }

    // count data records sharing the recording textures; loads the cluster.
    void LoadData(int count)
    {
        // Replaces all records and may move them, so a pointer to an earlier record must not be
        // used after a second call.
        data.assign(count, TImposterData{});
        for (TImposterData& record : data)
        {
            record.pTextureColor = &colorTexture;
            record.pTextureNormal = &normalTexture;
        }
        imposters->SetArray(TImposterData::TypeId, data.data(), count);
        // Runs after SetArray, so the manager has the new records when it handles the load.
        imposters->OnClusterLoad();
    }
    // Queues count quads of data record 0 at x = 1 .. count.
    void QueueQuads(int count)
    {
        // Needs LoadData with at least one record first, because record 0 is used without a check.
        // A count of 3 queues quads at x = 1, 2 and 3, so their order can be told from their
        // positions.
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < count; ++i)
            imposters->_QueueImposter(&data[0], white, At(static_cast<float>(i + 1), 0.0f, 0.0f), 1.0f);
    }
    static TMatrix At(float x, float y, float z)
    {
        // Starts as the identity, so the matrix only moves the quad and does not turn or scale it.
        TMatrix m(1.0f);
        m.SetRow(3, TVector(x, y, z, 1.0f));
        return m;
    }
    TRecordingVertexBuffer& Buffer() { return dynamic->buffer; }

    TImposterManager* imposters = nullptr;
    std::unique_ptr<TRecordingDynamicMeshManager> dynamic;
    TRenderQueue normal;
    TRenderScene scene;
    std::vector<TImposterData> data;
    TRecordingTexture colorTexture{"ImposterColor"};
    TRecordingTexture normalTexture{"ImposterNormal"};

private:
    TImposterManager* previousImposters = nullptr;
    TDynamicMeshManager* previousDynamic = nullptr;
};
