#pragma once
// TImposterManager: the manager "Imposter". It owns the cluster arrays of
// imposter data (class type 44) and imposters (type 45) and draws imposters
// in batches: while render queues are drawn, every visible imposter packs
// one quad into a queue of at most 2,000 quads, and vegetation clusters add
// themselves to a list of at most 1,024 holders of packed quads. After each
// render queue that carries the listener flag (8) the batch is copied into
// one dynamic vertex buffer of 60,000 vertices, in runs of at most 10,000
// quads, and drawn with one call per run.
//
// Quads are taken only while the manager is active, that is while a pending
// shader is set: a renderer or the shadow manager names the shader before it
// draws render queues that hold imposters (SetPendingShader or BeginPass),
// and the render-scene hook clears it after the batch is drawn. All imposters
// share the first data record's textures. Main thread only.

#include "core/cluster/TClusterMethods.h"
#include "core/system/templates/DArray.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/render/imposters/TImposter.h"
#include "engine/render/imposters/TImposterData.h"
#include "engine/renderinterfaces/TRenderSceneMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

#include <cstdint>

class TDynamicMeshData;
class TImposterRenderObject;
class TMatrix;
class TShader;
class TTexture;
struct TRenderQueue;

class TImposterManager : public TManager,
                         public TResourceMethods,
                         public TClusterMethods,
                         public TDeviceMethods,
                         public TRenderSceneMethods
{
public:
    static constexpr int MaxQueuedQuads = 2000;
    static constexpr int MaxRenderObjects = 1024;
    static constexpr int BufferVertices = 60000;
    static constexpr int RunQuads = BufferVertices / TImposterQuad::VertexCount;
    // Data records the shader-parameter table has room for; quads of later
    // records are not queued.
    static constexpr int MaxDataRecords = 16;
    static constexpr int ColorSlot = 0;
    static constexpr int NormalSlot = 2;

    TImposterManager();
    ~TImposterManager() override;

    void BeginManager() override;
    int InitializeManager() override { return 0; }
    void FinalizeManager() override {}
    void EndManager() override {}
    void RenderManager() override {}
    void ThreadUpdateManager(float dt) override { (void)dt; }
    void UpdateManager(float dt) override { (void)dt; }

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // Creates the vertex buffer once, forgets its lock, finds the first
    // scene's "Normal" queue (fatal when there is none) and empties the queue.
    void OnClusterLoad() override;
    // The unloaded cluster took the render queue and the data with it: the
    // queue is forgotten and the batch emptied.
    void OnClusterUnload() override;
    // Forgets the vertex buffer's lock, write position and last texture.
    void OnDeviceRestore() override;
    // Draws the batch with the pending shader after a flagged queue.
    void OnRenderQueueEnd(TRenderQueue* queue) override;

    // Quads queued from here on are drawn with the shader; the flag tells the
    // shaders whether they draw into a shadow map.
    void SetPendingShader(TShader* shader, int shadowFlag);
    TShader* GetPendingShader() const { return pPendingShader; }
    // A renderer's imposter pass: draws what is queued with the shader, then
    // makes it the pending shader for the render queues drawn next.
    void BeginPass(TShader* shader, int shadowFlag);
    // Quads are taken while a pending shader is set.
    bool IsActive() const { return pPendingShader != nullptr; }

    // Packs one quad into the queue; dropped beyond 2,000 quads, without a
    // pending shader, or for data outside the first 16 records.
    void _QueueImposter(TImposterData* data, const float* color, const TMatrix& world, float fade);
    // Draws the queued quads and the listed holders' quads with the shader
    // and empties both; with no imposter data it only empties them.
    void DrawImposters(TShader* shader, int shadowFlag);
    // Lists a holder of packed quads for the next batch; 1 (refused) when
    // the manager is not active or the list is full.
    int AddRenderObject(TImposterRenderObject* object);

    TRenderQueue* GetRenderQueue() const { return pRenderQueue; }
    int GetQueuedCount() const { return queuedCount; }
    const TImposterQuad* GetQueuedQuad(int index) const { return &aQuad[index]; }
    int GetRenderObjectCount() const { return renderObjectCount; }
    int GetImposterDataCount() const { return imposterData.Count(); }
    TImposterData* GetImposterData(int index) { return &imposterData[index]; }
    int GetImposterCount() const { return imposters.Count(); }
    TImposter* GetImposter(int index) { return &imposters[index]; }
    TDynamicMeshData* GetVertexBuffer() const { return pVertexBuffer; }
    // The shadow flag TImposterDataParameters gives the shaders.
    static int GetCurrentShadowFlag();

    // Packed positions are divided by it; the vegetation manager stores it
    // from its cluster block.
    float positionScale = 1.0f;

private:
    void _ForgetLock();
    void _EmptyBatch();
    // The write position of n more vertices, flushing and locking again when
    // the current lock has no room.
    uint8_t* _AllocVertices(int count);
    void _Flush();
    void _CopyQuads(const TImposterQuad* quads, int count);

    DArray<TImposterData, 0> imposterData;
    DArray<TImposter, 1> imposters;
    TShader* pPendingShader = nullptr;
    int32_t shadowFlag = 0;
    TRenderQueue* pRenderQueue = nullptr;
    int32_t queuedCount = 0;
    TImposterQuad aQuad[MaxQueuedQuads];

    int32_t renderObjectCount = 0;
    TImposterRenderObject* aRenderObject[MaxRenderObjects] = {};

    TDynamicMeshData* pVertexBuffer = nullptr;
    int32_t writtenVertices = 0;
    uint8_t* pWrite = nullptr;
    TTexture* pLastTexture = nullptr;
};

// The program's imposter manager.
extern TImposterManager* g_ImposterManager;
