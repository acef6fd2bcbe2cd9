// A game-state file ("TSST") loaded by the state manager into the program's
// state objects, in tutorial 1 loaded headless (GameChunkLevel.h) with the
// game logic among them: a state saved in that level reaches the game
// logic's cluster image and summary passes. Such an input is costly by
// design: the load keeps the level's present state (its whole cluster
// image, megabytes) to put back, in memory the state manager keeps from
// load to load, reads it back through the cluster registry's image buffer,
// also kept from load to load, and its last pass and the load of the start
// state after it each build the level's physics scene again. The target's
// own work is the one input file it rewrites.
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"
#include "GameChunkLevel.h"

#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "game/logic/TGameLogicManager.h"

#include <string>

namespace {

// The game logic as its BeginManager would register it, once.
void AddGameLogicState()
{
    for (int i = 0; i < g_StateManager->GetMethodCount(); ++i)
        if (g_StateManager->GetMethod(i) == g_GameLogicManager)
            return;
    g_StateManager->AddMethod(g_GameLogicManager);
}

// The level, whose image the registry uses in place until the process
// ends, and the state objects as the start left them, saved once: a load
// that took is followed by this one, so the next run starts from the same
// state.
struct TStartState
{
    TGameChunkLevel level;
    std::string path;
};
TStartState* s_Start = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Start = new TStartState;
    if (g_GameLogicManager && s_Start->level.Load(std::string(QUELLARY_DATA_PATH) + "/data/level_tutorial1.data"))
        AddGameLogicState();
    g_StateManager->SetSaveFolder(FuzzFolder().c_str());
    if (g_StateManager->Save("start") != 0)
        abort();
    s_Start->path = FuzzFolder() + "/start.save";
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::string path = FuzzWriteFile("input.save", data, size);
    const int loaded = g_StateManager->Load(path.c_str());
    // A state of another level asks for its repository, and every later
    // load would wait for it: the request is dropped, the level stays.
    if (g_ResourceManager->GetPendingName()[0])
        g_ResourceManager->RequestRepository("");
    if (loaded == 0)
        g_StateManager->Load(s_Start->path.c_str());
    return 0;
}
