#pragma once
// TDecalManager: the manager "Decal". It owns the cluster arrays of decal
// data (class type 91), decals (92), track decals (93) and static decal pools
// (94), up to 64 dynamic pools that the track decals stamp into (one per
// surface node and decal data, looked up through a map of at most 128 keys),
// and one dynamic mesh of 7,500 decal vertices through which every pool is
// drawn with the material "Decals_normal" at render step 0 of an open frame.
//
// The dynamic pools belong to the loaded cluster: they are emptied when a
// cluster unloads and when one loads. A 65th pool is refused (logged once per
// cluster load) and its vertices are dropped.

#include "core/system/templates/DArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "core/cluster/TClusterMethods.h"
#include "engine/render/decals/TDecal.h"
#include "engine/render/decals/TDecalPool.h"
#include "engine/render/decals/TTrackDecal.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

#include <cstdint>
#include <cstring>

class TDynamicMeshData;
class TMaterial;
class TNode;

class TDecalManager : public TManager, public TResourceMethods, public TClusterMethods
{
public:
    static constexpr int MaxPools = 64;
    static constexpr int MaxKeys = 128;
    static constexpr int MeshCapacity = 7500;

    // A surface node and a decal data, ordered by their bytes.
    struct TNodeDecalKey
    {
        TNode* pNode;
        TDecalData* pDecalData;

        bool operator<(const TNodeDecalKey& other) const { return memcmp(this, &other, sizeof(*this)) < 0; }
    };
    using TPoolMap = SSet<TMapKey<TNodeDecalKey, TDecalPool*>, MaxKeys, TNodeDecalKey, 0>;

    // Registers the four arrays.
    TDecalManager();
    ~TDecalManager() override;

    void BeginManager() override;
    void RenderManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    void OnClusterUnload() override;
    void OnClusterLoad() override;

    // Empties every dynamic pool; the pools and their buffers stay.
    void ClearDecals();
    // The pool of the surface node and the decal's data, made when missing;
    // null when 64 pools exist already.
    TDecalPool* FindPool(TNode* node, TDecal* decal);

    // Whether this frame's render step would draw a decal (into the G-buffer
    // colour, over the scene just drawn).
    bool HasDecalsToDraw() const;

    int GetPoolCount() const { return poolCount; }
    TDecalPool* GetPool(int index) { return aPool[index]; }
    int GetKeyCount() const { return poolMap.Count(); }
    TDynamicMeshData* GetMesh() { return pMesh; }

    DArray<TDecalData, 1> decalData;
    DArray<TDecal, 0> decals;
    DArray<TTrackDecal, 1> trackDecals;
    DArray<TStaticDecalPool, 1> staticPools;

private:
    void _DestroyPools();
    void _DrawPool(TDecalData* data, const TDecalVertex* vertices, int count);
    // Draws what is written and starts the mesh again.
    void _Flush();

    int32_t poolCount = 0;
    TDecalPool* aPool[MaxPools] = {};
    TPoolMap poolMap;
    // Whether the 65th pool was refused since the last cluster load.
    int32_t poolsExhausted = 0;
    TDynamicMeshData* pMesh = nullptr;
    int32_t meshWritten = 0;
    int32_t meshCapacity = MeshCapacity;
    TMaterial* pMaterial = nullptr;
};

// The program's decal manager.
extern TDecalManager* g_DecalManager;
