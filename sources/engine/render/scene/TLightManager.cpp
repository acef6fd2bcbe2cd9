/*
 * Holds the light sets and lights that the cluster hands over, and the running totals of enabled
 * lights per kind. The constructor registers both arrays and the memory block with the cluster,
 * which then exchanges them through the array and block methods. Between those exchanges the
 * totals change only by the differences passed to __AddToTotal and __AddToTotals.
 */
#include "engine/render/scene/TLightManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstring>

TLightManager* g_LightManager = nullptr;

namespace {

// The program's light manager, registered as ("Light", "Light").
struct TLightManagerInstance
{
    // Must stay ahead of registered: members are built in order of declaration, and registration
    // passes on this manager's address.
    TLightManager manager;
    int registered;
    TLightManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Light", "Light", &g_LightManager, &manager))
    {
    }
    ~TLightManagerInstance()
    {
        if (g_LightManager == &manager)
            g_LightManager = nullptr;
    }
};

TLightManagerInstance s_LightManager;

} // namespace

// Reading the instance here ties the registration above to this function, so a program that links
// the function gets the manager too.
int __LightManagerLinkAnchor()
{
    return s_LightManager.registered;
}

TLightManager::TLightManager()
{
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TLightSet::GetDescription());
        g_Cluster->AddManager(this, &TLight::GetDescription());
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
}

TLightManager::~TLightManager()
{
    // The cluster may be absent here, as in the constructor, and is then left alone.
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

// A sign of 1 adds a set's counts and -1 takes them off: with a total of 5 and a count of 2, -1
// leaves 3.
void TLightManager::__AddToTotals(const int32_t* counts, int32_t sign)
{
    for (int kind = 0; kind < TLightSet::KindCount; ++kind)
        totals[kind] += sign * counts[kind];
}

int TLightManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TLightSet::TypeId, lightSets, TLightSet::GetDescription()),
        ClusterArray(TLight::TypeId, lights, TLight::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TLightManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TLightSet::TypeId:
        // The array is attached before its first element is taken as the default set, so the
        // default points into the new data.
        lightSets.Attach(static_cast<TLightSet*>(data), count);
        // An empty array has no first set to stand as the default.
        defaultLightSet = count > 0 ? &lightSets[0] : nullptr;
        return 0;
    case TLight::TypeId:
        lights.Attach(static_cast<TLight*>(data), count);
        return 0;
    default:
        return 1;
    }
}

int TLightManager::GetBlock(int index, const void** data, int32_t* size)
{
    // Block 0 is the only one. The caller gets a pointer to the live totals, not a copy.
    if (index != 0)
        return 1;
    *data = totals;
    *size = TotalsSize;
    return 0;
}

int TLightManager::SetBlock(int index, const void* data, int32_t size)
{
    // The size must match exactly, which keeps the copy below within totals.
    if (index != 0 || size != TotalsSize)
    {
        LOG_ERROR("TLightManager::SetBlock(): error: ", "block %d of %d bytes is no block of the %d bytes of totals",
                  index, size, TotalsSize);
        return 1;
    }
    // Replaces the totals rather than adding to them; later changes count on from the loaded
    // values.
    memcpy(totals, data, TotalsSize);
    return 0;
}
