/*
 * Holds the environment array and picks the textures and blend factor for a world point. Building
 * the static instance registers the manager, and its constructor announces the array to the
 * cluster. From then on the array is read and replaced through GetArray and SetArray, and
 * FindEnvironment works on whatever is attached at the time.
 */
#include "engine/render/scene/TEnvironmentManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/math/TVector.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>

TEnvironmentManager* g_EnvironmentManager = nullptr;

namespace {

// The program's environment manager, registered as ("Environment",
// "Environment").
struct TEnvironmentManagerInstance
{
    // Declared before registered, so the manager is fully built when its address is handed to
    // RegisterManager.
    TEnvironmentManager manager;
    int registered;
    TEnvironmentManagerInstance()
        : registered(
              g_ManagerManager->RegisterManager("Environment", "Environment", &g_EnvironmentManager, &manager))
    {
    }
    ~TEnvironmentManagerInstance()
    {
        // Clears the global only if it still points here, leaving another registered manager in
        // place.
        if (g_EnvironmentManager == &manager)
            g_EnvironmentManager = nullptr;
    }
};

TEnvironmentManagerInstance s_EnvironmentManager;

} // namespace

int __EnvironmentManagerLinkAnchor()
{
    return s_EnvironmentManager.registered;
}

TEnvironmentManager::TEnvironmentManager()
{
    environments.Attach(&defaultEnvironment, 1);
    if (g_Cluster)
        g_Cluster->AddManager(this, &TEnvironment::GetDescription());
}

TEnvironmentManager::~TEnvironmentManager()
{
    // Lets go of the attached memory, which may be the defaultEnvironment member, before the
    // members are destroyed.
    environments.Attach(nullptr, 0);
}

int TEnvironmentManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TEnvironment::TypeId, environments, TEnvironment::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TEnvironmentManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TEnvironment::TypeId)
        return 1;
    // Null data or a negative count both mean an empty array.
    if (!data || count < 0)
        count = 0;
    environments.Attach(static_cast<TEnvironment*>(data), count);
    return 0;
}

void TEnvironmentManager::FindEnvironment(const TVector& point, TTexture** texture, TTexture** second, float* blend)
{
    *texture = nullptr;
    *second = nullptr;
    *blend = 0.0f;
    // An empty array (after an unload) has no global entry to fall back on.
    if (environments.Count() == 0)
        return;
    TTexture* global = environments[0].pTexture;

    const TEnvironment* winner = nullptr;
    float nearest = FarDistance;
    for (int i = 1; i < environments.Count(); ++i)
    {
        const TEnvironment& candidate = environments[i];
        const TVector centre = candidate.GetNodeOrRoot()->worldMatrix.GetRow(3);
        // Distance to the sphere's surface, 0 for a point inside it.
        const float distance = std::max(0.0f, TVector::Distance(centre, point) - candidate.GetRadius());
        // Inside two overlapping spheres both distances are 0, and the later entry wins through
        // <=. A reach of 0 never passes the first test, so the division by reach at the end is
        // never by zero.
        if (distance < candidate.reach && distance <= nearest)
        {
            nearest = distance;
            winner = &candidate;
        }
    }

    if (!winner)
    {
        *texture = global;
        *blend = global ? 1.0f : 0.0f;
        return;
    }
    *texture = winner->pTexture;
    // Inside the sphere the winner stands alone. Outside, the blend is the used share of its
    // reach: with radius 5 and reach 2, a point 6 from the centre has distance 1 and blend 0.5.
    if (nearest <= 0.0f)
    {
        *blend = 1.0f;
        return;
    }
    *second = global;
    *blend = nearest / winner->reach;
}
