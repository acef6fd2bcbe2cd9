/*
 * Two arrays, the viewports and the sets that point to them, are exchanged with the cluster by
 * type id. Counts in loaded data are brought within the fixed arrays they index, and the first
 * loaded set becomes both the current and the game set. Viewports can also be created at run time
 * and appended to the current set.
 */
#include "directx/render/scene/TDxViewportManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DxState.h"
#include "engine/system/managers/TManagerManager.h"

namespace {

TDxViewportManager s_ViewportManager;

const int s_ViewportRegistered =
    g_ManagerManager->RegisterManager("Viewport", "Dx", &g_ViewportManager, &s_ViewportManager);

} // namespace

int __DxViewportManagerLinkAnchor()
{
    return s_ViewportRegistered;
}

TDxViewportManager::TDxViewportManager()
{
    // One manager answers for two types, so it is added once with each description.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TDxViewport::GetDescription());
        g_Cluster->AddManager(this, &GetViewportSetDescription());
    }
}

TDxViewportManager::~TDxViewportManager()
{
    viewports.Clear();
    viewportSets.Clear();
    if (g_ViewportManager == this)
        g_ViewportManager = nullptr;
}

// Each entry pairs a type id with its array and description; AnswerClusterArray picks by typeId.
int TDxViewportManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TViewport::TypeId, viewports, TDxViewport::GetDescription()),
        ClusterArray(TViewportSet::TypeId, viewportSets, GetViewportSetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TDxViewportManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data means an empty array, so a count passed with it is ignored.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TViewport::TypeId:
        viewports.Attach(static_cast<TDxViewport*>(data), count);
        // The count comes from the loaded data and is limited before it can be used to index
        // aRenderScene.
        for (int i = 0; i < viewports.Count(); ++i)
            _CutCount(viewports[i].renderSceneCount, TViewport::MaxRenderScenes, "viewport", viewports[i].name);
        return 0;
    case TViewportSet::TypeId:
        viewportSets.Attach(static_cast<TViewportSet*>(data), count);
        for (int i = 0; i < viewportSets.Count(); ++i)
            _CutCount(viewportSets[i].count, TViewportSet::MaxViewports, "viewport set", viewportSets[i].name);
        if (count > 0)
        {
            // Set only when there is a first element to point to.
            pCurrentSet = &viewportSets[0];
            pGameSet = &viewportSets[0];
        }
        return 0;
    default:
        return 1;
    }
}

// Counts from 0 to the capacity stay as they are. With capacity 8, 8 is kept, 12 becomes 8 and -3
// becomes 0.
void TDxViewportManager::_CutCount(int32_t& count, int32_t capacity, const char* what, TName owner)
{
    if (count >= 0 && count <= capacity)
        return;
    const int32_t cut = count < 0 ? 0 : capacity;
    LOG_ERROR("TDxViewportManager::SetArray(): error: ", "%s '%s' has %d entries; cut to %d", what, owner.asChar(),
              count, cut);
    // Assigned after the log line, which reports the count as loaded.
    count = cut;
}

// The full-set check comes before the Add, so no viewport is appended when it aborts. Without a
// current set, the viewport is created but belongs to none.
TViewport* TDxViewportManager::__CreateViewport(TName name, int addToCurrentSet)
{
    TManagerManager::CheckUnlocked("TDxViewportManager::__CreateViewport");
    // A set holds eight viewports: a ninth would be written past its end.
    if (addToCurrentSet && pCurrentSet && pCurrentSet->count >= TViewportSet::MaxViewports)
        ABORT("TDxViewportManager::__CreateViewport", "count too big");
    viewports.Add(TDxViewport());
    // The set must point at the element in the array, not at the temporary that was added.
    TDxViewport* viewport = &viewports[viewports.Count() - 1];
    viewport->name = name;
    // The old count is the free slot: with 7 viewports the new one goes to index 7 and the count
    // becomes 8.
    if (addToCurrentSet && pCurrentSet)
        pCurrentSet->aViewport[pCurrentSet->count++] = viewport;
    return viewport;
}
