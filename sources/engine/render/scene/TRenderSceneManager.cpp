/*
 * Sets up and feeds the render scene manager. A static instance registers it with the manager
 * system, its constructor announces the queue and scene types to the cluster registry, and
 * SetArray then receives their arrays and corrects scene queue counts before anything draws from
 * them. Listeners gather through AddMethod until FinalizeManager empties the list.
 */
#include "engine/render/scene/TRenderSceneManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/renderinterfaces/TRenderSceneMethods.h"
#include "engine/system/managers/TManagerManager.h"

TRenderSceneManager* g_RenderSceneManager = nullptr;

namespace {

// The program's render scene manager, registered as ("RenderScene",
// "RenderScene").
struct TRenderSceneManagerInstance
{
    // Declared before registered, because members are built in declaration order and the manager
    // must be constructed before its address is handed over.
    TRenderSceneManager manager;
    int registered;
    TRenderSceneManagerInstance()
        : registered(g_ManagerManager->RegisterManager("RenderScene", "RenderScene", &g_RenderSceneManager, &manager))
    {
    }
    ~TRenderSceneManagerInstance()
    {
        // Clears the global only while it still names this instance, so another manager put in its
        // place is left alone.
        if (g_RenderSceneManager == &manager)
            g_RenderSceneManager = nullptr;
    }
};

TRenderSceneManagerInstance s_RenderSceneManager;

// The comma expression runs InternNames during static initialisation and yields 0 for the
// constant.
[[maybe_unused]] const int s_NamesInterned = (TRenderSceneManager::InternNames(), 0);

} // namespace

int __RenderSceneManagerLinkAnchor()
{
    // A reference to this function makes the linker take this object file from a static library,
    // and with it the static manager that registers itself.
    return s_RenderSceneManager.registered;
}

void TRenderSceneManager::InternNames()
{
    for (const char* text : {"1", "Feather blend", "DFeatherBlend", "DAlphaBlend"})
        TName(text, 1);
}

TRenderSceneManager::TRenderSceneManager()
{
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TRenderQueue::GetDescription());
        g_Cluster->AddManager(this, &TRenderScene::GetDescription());
    }
}

TRenderSceneManager::~TRenderSceneManager() = default;

int TRenderSceneManager::InitializeManager()
{
    InternNames();
    if (g_ManagerManager)
        g_ManagerManager->__SetDrawCounters(&counters, &frameCounters);
    return 0;
}

void TRenderSceneManager::FinalizeManager()
{
    for (int i = 0; i < methodCount; ++i)
        aMethod[i] = nullptr;
    methodCount = 0;
    // Withdraws the pointers to the counter members handed over by InitializeManager.
    if (g_ManagerManager)
        g_ManagerManager->__SetDrawCounters(nullptr, nullptr);
}

void TRenderSceneManager::AddMethod(TRenderSceneMethods* listener)
{
    TManagerManager::CheckUnlocked("TRenderSceneManager::AddMethod");
    // Duplicates are looked for before the limit is checked, so adding a known listener again is
    // harmless even when all 32 slots are taken.
    for (int i = 0; i < methodCount; ++i)
    {
        if (aMethod[i] == listener)
            return;
    }
    if (methodCount == MaxMethods)
        ABORT("TRenderSceneManager::AddMethod", "count too big");
    aMethod[methodCount++] = listener;
}

int TRenderSceneManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TRenderQueue::TypeId, renderQueues, TRenderQueue::GetDescription()),
        ClusterArray(TRenderScene::TypeId, renderScenes, TRenderScene::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TRenderSceneManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // A null array counts as empty whatever count came with it, so the scene loop below has
    // nothing to visit.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TRenderQueue::TypeId:
        renderQueues.Attach(static_cast<TRenderQueue*>(data), count);
        return 0;
    case TRenderScene::TypeId:
        renderScenes.Attach(static_cast<TRenderScene*>(data), count);
        // The queue array holds 16 pointers; a larger count would be walked
        // past it.
        for (int i = 0; i < renderScenes.Count(); ++i)
        {
            TRenderScene& scene = renderScenes[i];
            // The two differ only when the stored count is out of range: 20 is logged and becomes
            // 16, -1 becomes 0.
            if (scene.renderQueueCount == scene.QueueCount())
                continue;
            LOG_ERROR("TRenderSceneManager::SetArray(): error: ", "scene '%s' has %d queues; cut to %d",
                      scene.name.asChar(), scene.renderQueueCount, scene.QueueCount());
            scene.renderQueueCount = scene.QueueCount();
        }
        return 0;
    default:
        return 1;
    }
}
