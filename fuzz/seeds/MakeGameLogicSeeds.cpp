// First inputs of the cluster image target for the game logic: an image of
// the game logic manager's memory block (the level's parameters), as the
// game logic's own tests write it.
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "game/logic/TGameLogicManager.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

void WriteGameLogicSeeds(const std::filesystem::path& out)
{
    TGameLogicManager* logic = g_GameLogicManager;
    if (!logic || !g_Cluster)
        return;
    const TGameParameters before = logic->parameters;
    logic->parameters.gametype = 6;
    logic->parameters.targetlogs = 12;
    logic->parameters.timelimit = 900.0f;
    logic->parameters.truckcranelightsset = 1;
    TMemoryStream stream;
    const std::vector<TClusterManager*> managers = {logic};
    const int saved = g_Cluster->__SaveManagers(&stream, managers);
    logic->parameters = before;
    if (saved != 0)
        return;
    std::filesystem::create_directories(out / "cluster_image");
    std::ofstream(out / "cluster_image" / "seed-game-parameters", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}
