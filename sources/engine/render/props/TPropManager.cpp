/*
 * Creates and registers the prop manager as a static object, and takes in the arrays of instances,
 * props and pools that clusters hand over. The constructor announces the three class descriptions
 * to the cluster system, and BeginManager hooks the manager into cluster, resource and state
 * events. Each successful SetArray runs a check over instances and pools together, because free
 * indices can only be judged against the instance array.
 */
#include "engine/render/props/TPropManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/render/props/PropDistance.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"

#include <cstring>

TPropManager* g_PropManager = nullptr;

namespace {

// The program's prop manager, registered as ("Prop", "Prop").
struct TPropManagerInstance
{
    // Declared ahead of registered, so the manager is fully constructed before its address goes to
    // RegisterManager.
    TPropManager manager;
    int registered;
    TPropManagerInstance() : registered(g_ManagerManager->RegisterManager("Prop", "Prop", &g_PropManager, &manager))
    {
    }
    ~TPropManagerInstance()
    {
        // Runs before the member manager is destroyed, so code that tests g_PropManager, such as
        // __AllocateInstance, finds null rather than a dead object. A pointer to some other
        // manager is left alone.
        if (g_PropManager == &manager)
            g_PropManager = nullptr;
    }
};

TPropManagerInstance s_PropManager;

} // namespace

// Gives other code a symbol to refer to. With a static library, such a reference makes the linker
// keep this object file, and with it the static object that does the registering.
int __PropManagerLinkAnchor()
{
    return s_PropManager.registered;
}

TPropManager::TPropManager()
{
    tier = TierEveryFrame;
    workerPreference = 3;
    flags &= ~FlagSkipIdle;
    // The constructor runs during static initialization, so the cluster system is tested for
    // before use; without it the three types are not announced here.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TPropData::GetDescription());
        g_Cluster->AddManager(this, &TProp::GetDescription());
        g_Cluster->AddManager(this, &TPropDataPool::GetDescription());
    }
}

TPropManager::~TPropManager()
{
    pools.Clear();
    props.Clear();
    propData.Clear();
}

void TPropManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
    // The variable reference is resolved here, on the main thread, before
    // the worker reads it.
    GetImposterDistance();
}

// Returns 0 on success and 1 for a null listener or when all 16 places are taken. Duplicates are
// not looked for: a listener added twice fills two places.
int TPropManager::AddListener(TPropMethods* listener)
{
    if (!listener || listenerCount >= MaxListeners)
        return 1;
    aListener[listenerCount++] = listener;
    return 0;
}

int TPropManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    // Built anew on each call, so the answer follows the arrays attached at that moment.
    const TClusterArray arrays[] = {
        ClusterArray(TPropData::TypeId, propData, TPropData::GetDescription()),
        ClusterArray(TProp::TypeId, props, TProp::GetDescription()),
        ClusterArray(TPropDataPool::TypeId, pools, TPropDataPool::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TPropManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data counts as an empty array whatever the count says, and a negative count as zero.
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TPropData::TypeId:
        propData.Attach(static_cast<TPropData*>(data), count);
        break;
    case TProp::TypeId:
        props.Attach(static_cast<TProp*>(data), count);
        break;
    case TPropDataPool::TypeId:
        pools.Attach(static_cast<TPropDataPool*>(data), count);
        break;
    default:
        return 1;
    }
    // Checks everything again, not just the new array: pools that came before their instances
    // could not have their indices judged until now. An unknown type has already left with 1.
    _CheckArrays();
    return 0;
}

void TPropManager::_CheckArrays()
{
    const int dataCount = propData.Count();
    for (int i = 0; i < dataCount; ++i)
    {
        TPropData& instance = propData[i];
        if (instance.index != i)
        {
            LOG_ERROR("TPropManager::SetArray(): error: ", "prop instance %d carries the index %d: it is not lent",
                      i, instance.index);
            // The value -1 matches no position, so the pool check below also throws this instance
            // off the free stacks. If element 7 carries the index 9, a free entry 7 fails there
            // because propData[7].index is no longer 7.
            instance.index = -1;
        }
        if (instance.nodeMap.Count() < 0 || instance.nodeMap.Count() > TPropData::MaxNodes)
        {
            LOG_ERROR("TPropManager::SetArray(): error: ", "prop instance %d has %d named nodes: the map is dropped",
                      i, instance.nodeMap.Count());
            // Only the count is overwritten: the pairs stay in memory, but the map now reads as
            // empty.
            const int32_t empty = 0;
            memcpy(reinterpret_cast<char*>(&instance.nodeMap) + TPropData::TNodeMap::CountOffset(), &empty,
                   sizeof(empty));
        }
    }
    // Must follow the instance loop, since it relies on the bad indices having been set to -1.
    for (int p = 0; p < pools.Count(); ++p)
    {
        TPropDataPool& pool = pools[p];
        if (pool.freeCount < 0 || pool.freeCount > TPropDataPool::MaxInstances)
        {
            LOG_ERROR("TPropManager::SetArray(): error: ", "prop pool %d has a free count of %d: the stack is dropped",
                      p, pool.freeCount);
            pool.freeCount = 0;
        }
        // Compacts the stack in place, in order. kept never overtakes f, so no unread entry is
        // overwritten: with 10 valid instances, 4, 99, 6 becomes 4, 6 and a free count of 2.
        int kept = 0;
        for (int f = 0; f < pool.freeCount; ++f)
        {
            const int index = pool.aFree[f];
            // While the instances are not handed over yet the indices wait
            // for the check that comes with them.
            if (dataCount > 0 && (index < 0 || index >= dataCount || propData[index].index != index))
            {
                LOG_ERROR("TPropManager::SetArray(): error: ", "prop pool %d names the free instance %d: dropped", p,
                          index);
                continue;
            }
            pool.aFree[kept++] = index;
        }
        pool.freeCount = kept;
    }
}
