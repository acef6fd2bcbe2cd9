/*
 * Collects imposter quads and holders of quads while a pending shader is set, and hands them to
 * DrawImposters when a flagged render queue ends. The manager is a static object that registers
 * itself and, in BeginManager, joins the cluster, resource, device and render-scene managers whose
 * callbacks drive it. SetArray attaches the record arrays, OnClusterLoad prepares the vertex
 * buffer and the render queue, and OnClusterUnload drops the batch. The queue counters, the
 * pending shader and the lock state are shared with the drawing code, which empties the batch once
 * it is drawn.
 */
#include "engine/render/imposters/TImposterManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/meshes/DynamicBatch.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"

TImposterManager* g_ImposterManager = nullptr;

namespace {

constexpr TName NormalQueue{NameHash("Normal")};

// The program's imposter manager, registered as ("Imposter", "Imposter").
struct TImposterManagerInstance
{
    // Declared before registered, so the manager is fully constructed when its address goes to
    // RegisterManager.
    TImposterManager manager;
    int registered;
    TImposterManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Imposter", "Imposter", &g_ImposterManager, &manager))
    {
    }
    ~TImposterManagerInstance()
    {
        // The global pointer may name another manager by now; it is cleared only while it still
        // names this one.
        if (g_ImposterManager == &manager)
            g_ImposterManager = nullptr;
    }
};

TImposterManagerInstance s_ImposterManager;

} // namespace

// A reference to this function makes the linker keep this object file, and with it the static
// whose constructor registers the manager.
int __ImposterManagerLinkAnchor()
{
    return s_ImposterManager.registered;
}

TImposterManager::TImposterManager()
{
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TImposterData::GetDescription());
        g_Cluster->AddManager(this, &TImposter::GetDescription());
    }
}

TImposterManager::~TImposterManager()
{
    imposterData.Attach(nullptr, 0);
    imposters.Attach(nullptr, 0);
}

void TImposterManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_RenderSceneManager)
        g_RenderSceneManager->AddMethod(this);
}

int TImposterManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TImposterData::TypeId, imposterData, TImposterData::GetDescription()),
        ClusterArray(TImposter::TypeId, imposters, TImposter::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TImposterManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Missing data or a negative count becomes an empty array, which also skips the loop below.
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TImposterData::TypeId:
        imposterData.Attach(static_cast<TImposterData*>(data), count);
        return 0;
    case TImposter::TypeId:
        imposters.Attach(static_cast<TImposter*>(data), count);
        // The linked objects are found again by LinkMeshes; an image carries
        // no pointers there.
        for (int i = 0; i < count; ++i)
        {
            imposters[i].linkedCount = 0;
            for (TRenderObject*& linked : imposters[i].aLinked)
                linked = nullptr;
        }
        return 0;
    default:
        return 1;
    }
}

// With pWrite null, the next _AllocVertices locks the buffer anew and starts at vertex 0; vertices
// copied but not yet drawn are dropped.
void TImposterManager::_ForgetLock()
{
    if (pVertexBuffer)
        pVertexBuffer->Reset();
    pWrite = nullptr;
    writtenVertices = 0;
    pLastTexture = nullptr;
}

void TImposterManager::OnClusterLoad()
{
    if (!pVertexBuffer)
    {
        pVertexBuffer = CreateDynamicBatch();
        if (pVertexBuffer)
            FormatDynamicBatch(pVertexBuffer, BufferVertices, 0, &ImposterVertexFormat(), nullptr);
    }
    _ForgetLock();

    pRenderQueue = nullptr;
    if (g_RenderSceneManager && g_RenderSceneManager->GetRenderSceneCount() > 0)
        pRenderQueue = TRenderScene::FindRenderQueue(NormalQueue, g_RenderSceneManager->GetRenderScene(0));
    if (!pRenderQueue)
        ABORT("TImposterManager::OnClusterLoad", "'Imposter': undeclared render queue.");

    if (imposterData.Count() > MaxDataRecords)
    {
        LOG_ERROR("TImposterManager::OnClusterLoad(): error: ",
                  "%d imposter data records, the shader table holds %d: imposters of the others are not drawn",
                  imposterData.Count(), MaxDataRecords);
    }
    queuedCount = 0;
    renderObjectCount = 0;
}

void TImposterManager::OnClusterUnload()
{
    pRenderQueue = nullptr;
    _EmptyBatch();
}

void TImposterManager::OnDeviceRestore()
{
    _ForgetLock();
}

void TImposterManager::OnRenderQueueEnd(TRenderQueue* queue)
{
    if (!queue || !(queue->flags & TRenderQueue::FlagNotify) || !pPendingShader)
        return;
    if (imposterData.Count() > 0)
        DrawImposters(pPendingShader, shadowFlag);
    else
        _EmptyBatch();
    // DrawImposters discards the batch when no shader is pending and sets the pending shader again
    // after drawing, so the clearing has to come last.
    pPendingShader = nullptr;
}

void TImposterManager::SetPendingShader(TShader* shader, int flag)
{
    pPendingShader = shader;
    shadowFlag = flag;
}

void TImposterManager::BeginPass(TShader* shader, int flag)
{
    // Set before drawing, because DrawImposters discards the batch while no shader is pending.
    SetPendingShader(shader, flag);
    DrawImposters(shader, flag);
    SetPendingShader(shader, flag);
}

int TImposterManager::AddRenderObject(TImposterRenderObject* object)
{
    if (!object || !IsActive() || renderObjectCount >= MaxRenderObjects)
        return 1;
    // Only the pointer is kept: the holder must outlive the batch, since its quads are read when
    // the batch is drawn.
    aRenderObject[renderObjectCount++] = object;
    return 0;
}

void TImposterManager::_QueueImposter(TImposterData* data, const float* color, const TMatrix& world, float fade)
{
    if (queuedCount >= MaxQueuedQuads || !pPendingShader || !data)
        return;
    // The record's position in the array is packed into the quad, so data must point into
    // imposterData. The fourth record gives 3; a seventeenth gives 16, which the next test
    // refuses.
    const int64_t index = data - imposterData.Data();
    if (imposterData.Count() == 0 || index < 0 || index >= imposterData.Count() || index >= MaxDataRecords)
        return;
    ImposterQuadPack(&aQuad[queuedCount], color, world, fade, static_cast<int>(index));
    ++queuedCount;
}

void TImposterManager::_EmptyBatch()
{
    queuedCount = 0;
    renderObjectCount = 0;
}
