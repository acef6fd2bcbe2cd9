// First inputs of the game chunk target: the "game" chunk of every shipped
// level as game.save writes it, each level loaded headless as the target
// loads tutorial 1 (GameChunkLevel.h). The state file target gets the
// state saved in tutorial 1 with the game logic among the state objects,
// as that target loads it.
#include "FuzzEnvironment.h"
#include "GameChunkLevel.h"

#include "core/stream/TMemoryStream.h"
#include "engine/system/TStateManager.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The state of the loaded level, as the state manager saves it with the
// game logic registered (as its BeginManager would).
void SeedLevelState(const std::filesystem::path& out, const std::string& name)
{
    bool registered = false;
    for (int i = 0; i < g_StateManager->GetMethodCount(); ++i)
        registered = registered || g_StateManager->GetMethod(i) == g_GameLogicManager;
    if (!registered)
        g_StateManager->AddMethod(g_GameLogicManager);
    g_StateManager->SetSaveFolder(FuzzFolder().c_str());
    if (g_StateManager->Save(name.c_str()) != 0)
        return;
    std::ifstream saved(std::filesystem::path(FuzzFolder()) / (name + ".save"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    std::filesystem::create_directories(out / "state_file");
    std::ofstream(out / "state_file" / ("seed-" + name), std::ios::binary).write(bytes.data(), bytes.size());
}

} // namespace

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
    for (const fs::path& path : levels)
    {
        TGameChunkLevel level;
        if (!level.Load(path.string()))
            continue;
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        if (context.RecurseSave(TGameChunk::Game, *g_GameLogicManager) == 0)
            std::ofstream(out / "game_chunk" / ("seed-" + path.stem().string()), std::ios::binary)
                .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
        if (path.stem() == "level_tutorial1")
            SeedLevelState(out, path.stem().string());
        level.Unload();
    }
}
