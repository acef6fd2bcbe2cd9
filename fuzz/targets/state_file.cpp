// A game-state file ("TSST") loaded by the state manager into the program's
// state objects.
#include "FuzzEnvironment.h"

#include "engine/system/TResourceManager.h"
#include "engine/system/TStateManager.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    // The state objects as the start left them, saved once: a load that took
    // is followed by this one, so the next run starts from the same state.
    static const std::string start = [] {
        g_StateManager->SetSaveFolder(FuzzFolder().c_str());
        if (g_StateManager->Save("start") != 0)
            abort();
        return FuzzFolder() + "/start.save";
    }();
    const std::string path = FuzzWriteFile("input.save", data, size);
    const int loaded = g_StateManager->Load(path.c_str());
    // A state of another level asks for its repository, and every later
    // load would wait for it.
    g_ResourceManager->CloseAll();
    if (loaded == 0)
        g_StateManager->Load(start.c_str());
    return 0;
}
