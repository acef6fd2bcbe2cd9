/*
 * Creates the program's single trigger manager and connects it to the cluster and state systems. A
 * file-local static object holds the manager: its construction announces three class types to the
 * cluster, then registers the manager under g_TriggerManager. GetArray and SetArray expose and
 * replace the arrays by type id, and the load passes switch the active flag that the movement
 * tests check first.
 */
#include "engine/render/triggers/TTriggerManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/state/TStateManager.h"

TTriggerManager* g_TriggerManager = nullptr;

namespace {

// The program's trigger manager, registered as ("Trigger", "Trigger").
struct TTriggerManagerInstance
{
    TTriggerManager manager;
    // Must stay declared after manager: members are built in declaration order, so the manager is
    // complete before its address is registered.
    int registered;
    TTriggerManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Trigger", "Trigger", &g_TriggerManager, &manager))
    {
    }
    ~TTriggerManagerInstance()
    {
        // Clears the global only while it still points here, so a different manager registered
        // since keeps its place.
        if (g_TriggerManager == &manager)
            g_TriggerManager = nullptr;
    }
};

TTriggerManagerInstance s_TriggerManager;

} // namespace

int __TriggerManagerLinkAnchor()
{
    // Reading the static object ties callers to this object file, so a linker taking it from a
    // static library also brings in the registration above.
    return s_TriggerManager.registered;
}

TTriggerManager::TTriggerManager()
{
    // Without a cluster at construction time the three types stay unannounced; nothing in this
    // class tries again later.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TTriggerGeometry::GetDescription());
        g_Cluster->AddManager(this, &TTriggerGeometryLink::GetDescription());
        g_Cluster->AddManager(this, &TTriggerActor::GetDescription());
    }
}

TTriggerManager::~TTriggerManager() = default;

void TTriggerManager::BeginManager()
{
    if (g_StateManager)
        g_StateManager->AddMethod(this);
}

int TTriggerManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TTriggerGeometry::TypeId, geometries, TTriggerGeometry::GetDescription()),
        ClusterArray(TTriggerGeometryLink::TypeId, links, TTriggerGeometryLink::GetDescription()),
        ClusterArray(TTriggerActor::TypeId, actors, TTriggerActor::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TTriggerManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data detaches an array whatever count came with it.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TTriggerGeometry::TypeId:
        geometries.Attach(static_cast<TTriggerGeometry*>(data), count);
        return 0;
    case TTriggerGeometryLink::TypeId:
        links.Attach(static_cast<TTriggerGeometryLink*>(data), count);
        return 0;
    case TTriggerActor::TypeId:
        actors.Attach(static_cast<TTriggerActor*>(data), count);
        // A mask has 32 bits: another index would name no bit of it.
        for (int i = 0; i < actors.Count(); ++i)
        {
            // A bad index is only reported: the array stays attached, and the movement tests skip
            // that actor.
            if (!actors[i].HasValidIndex())
                LOG_ERROR("TTriggerManager::SetArray(): error: ",
                          "actor %d has index %d outside 0..31 and takes part in no trigger test", i,
                          actors[i].index);
        }
        return 0;
    default:
        return 1;
    }
}

int TTriggerManager::OnSaveState(int pass, TStream* stream)
{
    (void)pass, (void)stream;
    return 0;
}

int TTriggerManager::OnLoadState(int pass, TStream* stream)
{
    (void)stream;
    // Passes 1 to 3 leave the flag as it is, so the tests stay off from pass 0 until pass 4.
    if (pass == 0)
        active = 0;
    else if (pass == 4)
        active = 1;
    return 0;
}
