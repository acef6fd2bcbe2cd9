/*
 * Registers one static manager as "Hud" during static initialization, which needs g_ManagerManager
 * to exist by then, and on BeginManager hooks it into the cluster and resource managers, each only
 * if it is there.
 */
#include "game/frontend/THudManager.h"

#include "core/cluster/TCluster.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"

THudManager* g_HudManager = nullptr;

namespace {

struct THudManagerInstance
{
    THudManager manager;
    int registered;
    THudManagerInstance() : registered(g_ManagerManager->RegisterManager("Hud", "Hud", &g_HudManager, &manager)) {}
    ~THudManagerInstance()
    {
        if (g_HudManager == &manager)
            g_HudManager = nullptr;
    }
};

THudManagerInstance s_HudManager;

} // namespace

void THudManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
}
