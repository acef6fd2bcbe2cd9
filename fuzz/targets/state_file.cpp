// A game-state file ("TSST") loaded by the state manager into the program's
// state objects.
#include "FuzzEnvironment.h"

#include "engine/system/TResourceManager.h"
#include "engine/system/TStateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::string path = FuzzWriteFile("input.save", data, size);
    g_StateManager->Load(path.c_str());
    // A state of another level asks for its repository, and every later
    // load would wait for it.
    g_ResourceManager->CloseAll();
    return 0;
}
