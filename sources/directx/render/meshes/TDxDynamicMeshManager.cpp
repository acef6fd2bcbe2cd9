/*
 * Hands out dynamic mesh records and gives them their device, state filter and draw counters. One
 * static instance registers itself during static initialisation. GetDevice, GetFilter and
 * CountBatch look up their fallbacks at each call, so nothing has to be set beforehand. A record
 * keeps its address and index once created; deleting it or ending the manager only releases its
 * resources and stops it from loading again at a lock.
 */
#include "directx/render/meshes/TDxDynamicMeshManager.h"

#include "core/system/Abort.h"
#include "directx/render/device/DxState.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/system/managers/TManagerManager.h"

namespace {

TDxDynamicMeshManager s_DynamicMeshManager;

// Statics in one source file are initialised in order of definition, so the manager above is
// constructed before its address is registered here.
const int s_DynamicMeshRegistered =
    g_ManagerManager->RegisterManager("DynamicMesh", "Dx", &g_DynamicMeshManager, &s_DynamicMeshManager);

} // namespace

// A reference to this function from elsewhere makes the linker keep this object file, and the
// registration with it, when it sits in a static library.
int __DxDynamicMeshManagerLinkAnchor()
{
    return s_DynamicMeshRegistered;
}

TDxDynamicMeshManager::TDxDynamicMeshManager() = default;

TDxDynamicMeshManager::~TDxDynamicMeshManager()
{
    // The records go first, while this manager and the global pointer to it are still in place.
    for (std::optional<TDxDynamicMeshData>& record : table)
        record.reset();
    if (g_DynamicMeshManager == this)
        g_DynamicMeshManager = nullptr;
}

void TDxDynamicMeshManager::EndManager()
{
    for (int i = 0; i < count; ++i)
    {
        // Cleared before the release, so a lock that comes later cannot bring the buffers back.
        table[i]->reloadOnLock = false;
        if (table[i]->state != TResource::StateUnloaded)
            table[i]->Release();
    }
}

TDynamicMeshData* TDxDynamicMeshManager::GetDynamicMeshData(int index)
{
    // Deleted records still count, so an index below count can name an unloaded mesh.
    if (index < 0 || index >= count)
        return nullptr;
    return &*table[index];
}

TDynamicMeshData* TDxDynamicMeshManager::CreateMeshData(const TDynamicMeshDescription* /*description*/)
{
    TManagerManager::CheckUnlocked("TDxDynamicMeshManager::CreateMeshData");
    // The table is fixed: a 33rd record would lie past it.
    if (count >= MaxMeshes)
        ABORT("TDxDynamicMeshManager::CreateMeshData", "count too big");
    // The slots are part of the manager and never move, so the pointer handed out stays good while
    // other meshes are created.
    return &table[count++].emplace(this);
}

void TDxDynamicMeshManager::DeleteMeshData(TDynamicMeshData* data)
{
    TManagerManager::CheckUnlocked("TDxDynamicMeshManager::DeleteMeshData");
    // Null is accepted, but only after the lock check above has run.
    if (!data)
        return;
    if (auto* mine = dynamic_cast<TDxDynamicMeshData*>(data))
        mine->reloadOnLock = false;
    if (data->state != TResource::StateUnloaded)
        data->Release();
}

void TDxDynamicMeshManager::SetDevice(IDirect3DDevice9* newDevice, TDxEffectStateFilter* newFilter,
                                      TManagerStatistics* newCounters)
{
    device = newDevice;
    filter = newFilter;
    counters = newCounters;
}

IDirect3DDevice9* TDxDynamicMeshManager::GetDevice() const
{
    // Read anew at each call, so a change of g_Dx.device is followed without another SetDevice.
    return device ? device : g_Dx.device;
}

TDxEffectStateFilter* TDxDynamicMeshManager::GetFilter() const
{
    return filter ? filter : DxEffectStateFilter();
}

void TDxDynamicMeshManager::CountBatch(int32_t vertices, int32_t faces)
{
    // Counters given to SetDevice win over the scene manager's; with neither, the batch goes
    // uncounted.
    TManagerStatistics* target = counters;
    if (!target && g_RenderSceneManager)
        target = &g_RenderSceneManager->counters;
    if (!target)
        return;
    target->dynamicVertices += vertices;
    target->dynamicFaces += faces;
    target->dynamicBatches += 1;
}
