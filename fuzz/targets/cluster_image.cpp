// A cluster image loaded through the cluster registry into the program's
// managers (and the fuzz resources), then one frame of the managers and of
// the dynamics manager, which builds its scene from the image's records and
// settings block (the collision manager adds its meshes' actors), and a
// request and release of every loaded resource.
//
// The costliest part of a load is the particle manager's: every active
// placed system and every system its node systems spawn gets its whole
// particle array, and spawns pre-warm. Both stay small whatever an image
// asks for (the particle bound of a record, one pre-simulation bound for
// the whole load, which counts force areas).
//
// Near 1,000 runs a second on a loaded core: in a profile the load, frame
// and unload were a quarter of a run, the fuzzer's own work per run the rest
// (collecting the features of a load that reaches thousands of edges, and
// copying inputs of up to 227 KB, the front end's image).
#include "FuzzEnvironment.h"
#include "FuzzResource.h"
#include "GameChunkLevel.h"

#include "ageia/TNxCollisionMeshData.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "ux/manager/TUXManager.h"

#include <cstring>
#include <vector>

namespace {

// Whether the start began the dynamics manager (and the collision manager,
// which hears loads after it and makes its meshes' actors in the fresh
// scene).
bool s_DynamicsStarted = false;

// Instance records whose count is neither 0 nor the registered instances'
// stop the program on purpose when they load.
bool HasForeignInstanceCount(const uint8_t* data, size_t size)
{
    constexpr size_t HeaderSize = 20;
    if (size < HeaderSize || !g_UXManager)
        return false;
    uint32_t arrays = 0;
    memcpy(&arrays, data + 12, sizeof(arrays));
    for (uint32_t i = 0; i < arrays && HeaderSize + (i + 1) * 8 <= size; ++i)
    {
        int32_t entry[2];
        memcpy(entry, data + HeaderSize + i * 8, sizeof(entry));
        if (entry[1] == UX::TInstanceObject::TypeId && entry[0] != 0 && entry[0] != g_UXManager->GetInstanceCount())
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_DynamicsStarted = TGameChunkLevel::StartDynamics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    // A loaded image is used in place until it is unloaded, at the end of
    // the run: what the managers made for it goes with it, so the next run
    // starts from the same managers.
    if (HasForeignInstanceCount(data, size))
        return -1;
    static std::vector<uint64_t> image;
    image.assign(size / sizeof(uint64_t) + 1, 0);
    if (size > 0)
        memcpy(image.data(), data, size);
    if (g_Cluster->Load(image.data(), size, TCluster::LoadSilent) != 0)
    {
        g_Cluster->__Unload();
        return 0;
    }
    // Collision mesh data of a type other than 1 or 2 stops the program on
    // purpose when it loads (a geometry or a collision mesh requests it).
    for (int i = 0; g_CollisionManager && i < g_CollisionManager->GetCollisionMeshDataCount(); ++i)
    {
        const auto* meshData = static_cast<TNxCollisionMeshData*>(g_CollisionManager->GetCollisionMeshData(i));
        const int32_t type = meshData->dataType;
        if (type != TCollisionMeshData::TypeConvex && type != TCollisionMeshData::TypeTriangles)
        {
            g_Cluster->__Unload();
            return 0;
        }
    }
    g_Cluster->__NotifyLoad();
    g_ManagerManager->Update(1.0f / 60.0f);
    if (s_DynamicsStarted)
    {
        g_DynamicsManager->ThreadUpdateManager(1.0f / 60.0f);
        g_DynamicsManager->UpdateManager(1.0f / 60.0f);
    }
    for (int i = 0; i < g_FuzzResources.count; ++i)
        g_FuzzResources.items[i].Request();
    for (int i = 0; i < g_FuzzResources.count; ++i)
        g_FuzzResources.items[i].Release();
    g_Cluster->__Unload();
    return 0;
}
