/*
 * Keeps the level's flare array and drives its drawing. The cluster hands the array over through
 * SetArray, and the render step then flushes the canvas, swaps the target, passes the flares with
 * the active camera to DrawFlare and flushes the shared batch. Queries are created during drawing
 * and stored in the flare records, so OnClusterUnload must run while the array is still in place.
 */
#include "qgame/effects/TLensFlareManager.h"

#include "core/cluster/TClusterArray.h"
#include "core/cluster/TCluster.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/effects/TLensFlare.h"

TLensFlareManager* g_LensFlareManager = nullptr;

namespace {

TVariable s_LensFlaresEnable("effect_lensflares", "Enable lens flares effect.", 0, TVariableValue::Int(1));

// The program's manager, registered during static initialisation.
struct TLensFlareManagerInstance
{
    TLensFlareManager manager;
    TLensFlareManagerInstance()
    {
        g_ManagerManager->RegisterManager("LensFlare", "LensFlare", &g_LensFlareManager, &manager);
    }
    ~TLensFlareManagerInstance()
    {
        // Cleared only while it still points at this instance, so another manager set in its place
        // stays.
        if (g_LensFlareManager == &manager)
            g_LensFlareManager = nullptr;
    }
};

TLensFlareManagerInstance s_LensFlareManager;

} // namespace

TLensFlareManager::TLensFlareManager()
{
    if (g_Cluster)
        g_Cluster->AddManager(this, &TLensFlare::GetDescription());
}

bool TLensFlareManager::IsEnabled()
{
    return s_LensFlaresEnable.value.ToInt() != 0;
}

TVariable& TLensFlareManager::GetEnableVariable()
{
    return s_LensFlaresEnable;
}

int TLensFlareManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {TLensFlare::TypeId, flares, flareCount, &TLensFlare::GetDescription()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TLensFlareManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TLensFlare::TypeId)
        return 1;
    flares = static_cast<TLensFlare*>(data);
    // Null data or a negative count gives an empty array, so the loops over the flares never index
    // a null pointer.
    flareCount = data && count > 0 ? count : 0;
    // The word in the image is no query of this program.
    for (int32_t i = 0; i < flareCount; ++i)
        flares[i].pQuery = nullptr;
    return 0;
}

void TLensFlareManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

void TLensFlareManager::OnClusterLoad()
{
    batch.SetUp();
    batch.Empty();
}

void TLensFlareManager::OnClusterUnload()
{
    for (int32_t i = 0; i < flareCount; ++i)
    {
        TLensFlare& flare = flares[i];
        if (flare.pQuery && g_DeviceManager)
            g_DeviceManager->DeleteRenderQuery(flare.pQuery);
        // GetFlare can still reach the record after the unload, so the pointer must not outlive
        // the query.
        flare.pQuery = nullptr;
    }
}

void TLensFlareManager::RenderManager()
{
    if (!IsEnabled() || !SceneShown())
        return;
    // Vertices the canvas still holds have to go out before the target is swapped below.
    if (g_CanvasManager)
        g_CanvasManager->Flush();
    if (g_RenderManager)
        g_RenderManager->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth);
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    // Reset for each frame; _DrawSprite sets it, and the loop condition then leaves out the
    // remaining flares.
    lockFailed = false;
    if (camera && camera->pNode)
    {
        for (int32_t i = 0; i < flareCount && !lockFailed; ++i)
            DrawFlare(flares[i], *camera);
    }
    // Runs even after a failed lock, so the sprites gathered before the failure still go out.
    batch.Flush();
}
