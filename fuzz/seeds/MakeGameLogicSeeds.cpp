// First inputs of the cluster image target for the game logic: an image of
// the game logic manager's memory block (the level's parameters), and the
// image of a level repository holding a record of each of the game's 13
// record classes and the parameters, as the game logic's own tests write
// them.
#include "GameRecordImage.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TrackedMemory.h"
#include "game/logic/TGameLogicManager.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The records' image, written over a cluster registry of its own (as the
// tests do), so that the arrays the records point into are the writer's.
std::vector<uint8_t> GameRecordsImage()
{
    TCluster* const program = g_Cluster;
    g_Cluster = TrackedNew<TCluster>();
    TGameLogicManager* logic = TrackedNew<TGameLogicManager>();
    std::vector<uint8_t> repository;
    {
        GameRecordImage::TRecordTargets targets(*g_Cluster);
        repository = GameRecordImage::WriteRepository(*logic, targets);
    }
    TrackedDelete(logic);
    TrackedDelete(g_Cluster);
    g_Cluster = program;
    return GameRecordImage::ClusterImageOf(repository);
}

} // namespace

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

    const std::vector<uint8_t> records = GameRecordsImage();
    if (!records.empty())
        std::ofstream(out / "cluster_image" / "seed-game-records", std::ios::binary)
            .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));
}
