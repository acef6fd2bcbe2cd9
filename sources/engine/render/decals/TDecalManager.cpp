/*
 * Keeps the decal records of cluster images and the run-time pools that hold marks. FindPool hands
 * out one pool per pair of node and decal data, creating it on first use up to a fixed limit. The
 * pools refer to cluster objects, so they are destroyed when a cluster unloads and again when one
 * loads, which also prepares the dynamic mesh they are drawn with. A static instance registers the
 * manager, and a console command empties the pools.
 */
#include "engine/render/decals/TDecalManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/meshes/DynamicBatch.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"

TDecalManager* g_DecalManager = nullptr;

namespace {

// The program's decal manager, registered as ("Decal", "Decal").
struct TDecalManagerInstance
{
    // Declared before registered, whose initialiser passes on the address of a manager that must
    // already be constructed.
    TDecalManager manager;
    int registered;
    TDecalManagerInstance() : registered(g_ManagerManager->RegisterManager("Decal", "Decal", &g_DecalManager, &manager))
    {
    }
    ~TDecalManagerInstance()
    {
        // A pointer to some other manager is left in place.
        if (g_DecalManager == &manager)
            g_DecalManager = nullptr;
    }
};

TDecalManagerInstance s_DecalManager;

// Read by nothing; kept for the settings scripts.
TVariable s_TrackDecalsAmount("effect_trackdecals_amount", "Track decals amount.", 0, TVariableValue::Int(10));

class TCommandeffect_decals_clear : public TCommand
{
public:
    TCommandeffect_decals_clear() : TCommand("effect_decals_clear", "clear decals", "Clear all decals.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        (void)instruction;
        // A resolve call does not clear anything, and the pointer is null once the static instance
        // is gone.
        if (resolve || !g_DecalManager)
            return;
        g_DecalManager->ClearDecals();
    }
};

TCommandeffect_decals_clear s_DecalsClearCommand;

} // namespace

TVariable g_TrackDecals("effect_trackdecals", "Track decals.", 0, TVariableValue::Int(1));

// A reference to this function keeps the object file, and so the static registration, in the
// linked program.
int __DecalManagerLinkAnchor()
{
    return s_DecalManager.registered;
}

TDecalManager::TDecalManager()
{
    TName("TTrackDecal", 1);
    TName("Decals_normal", 1);
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TDecalData::GetDescription());
        g_Cluster->AddManager(this, &TDecal::GetDescription());
        g_Cluster->AddManager(this, &TTrackDecal::GetDescription());
        g_Cluster->AddManager(this, &TStaticDecalPool::GetDescription());
    }
}

TDecalManager::~TDecalManager()
{
    // Pools are deleted here because aPool holds plain pointers that would not free them.
    _DestroyPools();
    TTrackDecal::__FreeWork();
}

void TDecalManager::BeginManager()
{
    // Either global may be absent, so the two registrations are made independently.
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    else
        TManagerManager::CheckUnlocked("TDecalManager::BeginManager");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

int TDecalManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TDecalData::TypeId, decalData, TDecalData::GetDescription()),
        ClusterArray(TDecal::TypeId, decals, TDecal::GetDescription()),
        ClusterArray(TTrackDecal::TypeId, trackDecals, TTrackDecal::GetDescription()),
        ClusterArray(TStaticDecalPool::TypeId, staticPools, TStaticDecalPool::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TDecalManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Without data the count is forced to 0, which leaves the array empty and the loops idle.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TDecalData::TypeId:
        decalData.Attach(static_cast<TDecalData*>(data), count);
        return 0;
    case TDecal::TypeId:
        decals.Attach(static_cast<TDecal*>(data), count);
        return 0;
    case TTrackDecal::TypeId:
        trackDecals.Attach(static_cast<TTrackDecal*>(data), count);
        // Run-time fields saved in the image mean nothing in this run and are reset before use.
        for (int i = 0; i < trackDecals.Count(); ++i)
            trackDecals[i].__ResetRuntime();
        return 0;
    case TStaticDecalPool::TypeId:
        staticPools.Attach(static_cast<TStaticDecalPool*>(data), count);
        // An image's record names no vertex copy of this run; a record that
        // is loaded already keeps its own.
        for (int i = 0; i < staticPools.Count(); ++i)
            if (staticPools[i].state != TResource::StateLoaded)
                staticPools[i].__ResetRuntime();
        return 0;
    default:
        return 1;
    }
}

// Pointers obtained from FindPool are dangling after this. The map must be emptied together with
// the array, or a later lookup would return a deleted pool; clearing poolsExhausted lets the next
// overflow be logged again.
void TDecalManager::_DestroyPools()
{
    for (int i = 0; i < poolCount; ++i)
    {
        delete aPool[i];
        aPool[i] = nullptr;
    }
    poolCount = 0;
    poolMap._SetCount(0);
    poolsExhausted = 0;
}

void TDecalManager::OnClusterUnload()
{
    // The pools name nodes and decal data of the cluster that goes.
    _DestroyPools();
}

void TDecalManager::OnClusterLoad()
{
    // The mesh is created once and reused by later clusters. If creation fails, pMesh stays null,
    // the setup is skipped and the next load tries again.
    if (!pMesh)
        pMesh = CreateDynamicBatch();
    if (pMesh)
    {
        TVertexFormat format;
        MakeDecalVertexFormat(&format);
        FormatDynamicBatch(pMesh, MeshCapacity, 0, &format, nullptr);
        pMesh->pMaterial = nullptr;
        pMesh->Reset();
    }
    meshWritten = 0;
    _DestroyPools();
}

// Pools and their map entries stay, so pointers to them remain valid and they still count towards
// MaxPools.
void TDecalManager::ClearDecals()
{
    for (int i = 0; i < poolCount; ++i)
        aPool[i]->Clear();
}

TDecalPool* TDecalManager::FindPool(TNode* node, TDecal* decal)
{
    // The decal's type index is not part of the key: two decals of the same data on one node share
    // a pool. A null decal is filed under null decal data.
    const TNodeDecalKey key{node, decal ? decal->pDecalData : nullptr};
    const int index = poolMap.Find(key);
    if (index >= 0)
        return poolMap[index].value;
    // Tested after the lookup, so pairs that already have a pool are still served when the table
    // is full. A new pair then gets null, which callers must handle.
    if (poolCount >= MaxPools)
    {
        // Logged once until the pools are destroyed; otherwise each further request for a new pair
        // would add a line.
        if (!poolsExhausted)
            LOG_ERROR("TDecalManager::FindPool(): error: ", "%d decal pools in use; the marks of a further surface "
                      "are dropped", MaxPools);
        poolsExhausted = 1;
        return nullptr;
    }
    TDecalPool* pool = new TDecalPool(node, key.pDecalData);
    // The array owns the pool and the map merely points at it, so both have to be updated
    // together.
    aPool[poolCount++] = pool;
    poolMap.Insert(TMapKey<TNodeDecalKey, TDecalPool*>{key, pool});
    return pool;
}
