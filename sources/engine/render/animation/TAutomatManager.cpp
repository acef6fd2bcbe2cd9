/*
 * Runs the update script of each enabled automat's active state and answers the cluster for the
 * arrays of states and automats. A static instance builds the manager, which adds itself to the
 * cluster for both types, and then registers it under its global pointer. The update only reads
 * the automats; a change of state comes from elsewhere, such as the scripts it runs.
 */
#include "engine/render/animation/TAutomatManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/commands/TScript.h"

TAutomatManager* g_AutomatManager = nullptr;

namespace {

// The program's automat manager, registered as ("Automat", "Automat").
struct TAutomatManagerInstance
{
    // Declared before registered so that it is fully built when the registration receives its
    // address.
    TAutomatManager manager;
    int registered;
    TAutomatManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Automat", "Automat", &g_AutomatManager, &manager))
    {
    }
    ~TAutomatManagerInstance()
    {
        // Leaves the global alone if it has come to point at another manager.
        if (g_AutomatManager == &manager)
            g_AutomatManager = nullptr;
    }
};

TAutomatManagerInstance s_AutomatManager;

} // namespace

int __AutomatManagerLinkAnchor()
{
    return s_AutomatManager.registered;
}

TAutomatManager::TAutomatManager()
{
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TAutomatState::GetDescription());
        g_Cluster->AddManager(this, &TAutomat::GetDescription());
    }
}

TAutomatManager::~TAutomatManager() = default;

void TAutomatManager::UpdateManager(float dt)
{
    (void)dt;
    for (int i = 0; i < automats.Count(); ++i)
    {
        // The active state is read when the automat's turn comes, so a script that changes the
        // state of a later automat takes effect in this same step.
        const TAutomat& automat = automats[i];
        if (!automat.enabled || !automat.pActiveState)
            continue;
        TScript* script = automat.pActiveState->pScriptOnUpdate;
        if (!script)
            continue;
        // Each script gets a fresh result, which is then discarded.
        TVariableValue result;
        script->Run(&result);
    }
}

int TAutomatManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TAutomatState::TypeId, states, TAutomatState::GetDescription()),
        ClusterArray(TAutomat::TypeId, automats, TAutomat::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TAutomatManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Null data empties the array whatever count was passed.
    if (!data)
        count = 0;
    switch (typeId)
    {
    case TAutomatState::TypeId:
        states.Attach(static_cast<TAutomatState*>(data), count);
        return 0;
    case TAutomat::TypeId:
        automats.Attach(static_cast<TAutomat*>(data), count);
        return 0;
    default:
        return 1;
    }
}
