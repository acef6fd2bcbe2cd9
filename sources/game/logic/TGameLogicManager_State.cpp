// The game's part of the engine's game-state files: in pass 2 one cluster
// image of the game's objects and of the managers whose objects they point
// at (vehicles, bodies), in pass 3 the parameters' summary. After a load
// the props settle once and the controlled machine is entered again.
#include "game/logic/TGameLogicManager.h"

#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/render/props/TPropManager.h"
#include "game/logic/TCraneManager.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <iterator>
#include <span>

namespace {

constexpr int ImagePass = 2;
constexpr int SummaryPass = 3;
constexpr int SettlePass = 4;

} // namespace

int TGameLogicManager::OnSaveState(int pass, TStream* stream)
{
    if (pass == ImagePass)
    {
        if (!g_Cluster)
            return 1;
        // In image order; a manager this program lacks is left out. Three
        // stay out that cannot be copied back into a running level: the
        // nodes, which link to parents at run time in child arrays of
        // their own that no image can hold (their places follow the bodies
        // again); the sounds, whose records hold this run's voices; and the
        // sound player, whose handles name places in that sound pool (the
        // audio starts again at pass 4, and the machine entered again
        // starts its sounds).
        TClusterManager* const listed[] = {this, g_VehicleManager, g_CraneManager, g_DynamicsManager};
        TClusterManager* managers[std::size(listed)] = {};
        size_t count = 0;
        for (TClusterManager* manager : listed)
            if (manager)
                managers[count++] = manager;
        return g_Cluster->__SaveManagers(stream, std::span<TClusterManager* const>(managers, count));
    }
    if (pass == SummaryPass)
        return parameters.WriteSummary(stream);
    return 0;
}

int TGameLogicManager::OnLoadState(int pass, TStream* stream)
{
    if (pass == ImagePass)
        return g_Cluster ? g_Cluster->LoadFromStream(stream) : 1;
    if (pass == SummaryPass)
        return parameters.ReadSummary(stream);
    if (pass == SettlePass)
    {
        if (g_PropManager)
        {
            g_PropManager->ThreadUpdateManager(0.0f);
            g_PropManager->UpdateManager(0.0f);
        }
        SwitchMachine(parameters.machine, 0);
    }
    return 0;
}
