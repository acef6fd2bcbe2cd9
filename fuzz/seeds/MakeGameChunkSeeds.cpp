// First inputs of the game chunk target: the "game" chunk of every shipped
// level as game.save writes it, each level loaded headless as the target
// loads level 11 (GameChunkLevel.h); level 11's also with its puller's lock
// on.
#include "GameChunkLevel.h"

#include "core/stream/TMemoryStream.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

void WriteGameChunkSeeds(const std::filesystem::path& out)
{
    namespace fs = std::filesystem;
    if (!g_GameLogicManager)
        return;
    std::vector<fs::path> levels;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUELLARY_DATA_PATH) / "data"))
        if (entry.path().extension() == ".data" && entry.path().stem().string().rfind("level", 0) == 0)
            levels.push_back(entry.path());
    std::sort(levels.begin(), levels.end());
    fs::create_directories(out / "game_chunk");
    const auto write = [&](const std::string& name) {
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        if (context.RecurseSave(TGameChunk::Game, *g_GameLogicManager) == 0)
            std::ofstream(out / "game_chunk" / ("seed-" + name), std::ios::binary)
                .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
    };
    for (const fs::path& path : levels)
    {
        TGameChunkLevel level;
        if (!level.Load(path.string()))
            continue;
        write(path.stem().string());
        TPuller& puller = *g_GameLogicManager->GetPuller();
        if (path.stem() == "level11" && puller.IsInitialized())
        {
            puller.SetJointLock(*g_GameLogicManager, 1);
            write("level11-locked");
        }
        level.Unload();
    }
}
