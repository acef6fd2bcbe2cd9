// engine-data CONTENT OUTPUT
// Builds the engine's own repository (README.md beside this file) from the
// content folder: the global effect and table, the shaders, the mesh data,
// the camera and the viewport set, saved with the engine's cluster writer.
// Errors go to standard error as "FILE(LINE): error: TEXT"; the exit code is
// then 1 and no output is left. It opens no window and needs no display.
#include "tools/content/OutputFile.h"
#include "core/cluster/TCluster.h"
#include "core/math/TRandom.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/resources/TResourceLink.h"
#include "tools/content/EngineContent.h"
#include "tools/content/SoundPlayerContent.h"
#include "tools/CoreFirst.h"


#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: engine-data CONTENT OUTPUT\n");
        return 2;
    }
    const std::string folder = argv[1], output = argv[2];
    if (!ClearOutput(output))
        return 1;

    g_Cluster->__BuildTypeTable();
    // Records are made as between the managers' start and end.
    // The same bytes at every build: whatever draws from the shared generator
    // while the data is made (a parked prop's place, say) draws the same numbers.
    g_Random.Seed(1);
    g_ManagerManager->CreateSystem(TName("engine-data", 1));
    g_ManagerManager->Initialize();

    TEngineContent content;
    TContentError error;
    // The sound player's sounds stand in every repository the program
    // loads, this one among them: its menu plays them.
    TSoundContent sounds;
    AddSoundPlayerSounds(sounds);
    int result = 0;
    if (!BuildEngineContent(folder, content, error))
    {
        std::fprintf(stderr, "%s\n", error.Format().c_str());
        result = 1;
    }
    else if (!InstallSounds(sounds, content.repository))
    {
        std::fprintf(stderr, "%s(0): error: the program has no sound manager\n", folder.c_str());
        result = 1;
    }
    else if (!WriteEngineRepository(content, output,
                                    {g_SoundManager, g_Cluster->GetType(TResourceLink::TypeId).manager}))
    {
        std::fprintf(stderr, "%s(0): error: unable to write the repository\n", output.c_str());
        result = 1;
    }
    for (const std::string& warning : content.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    // The managers' arrays refer to the content's storage: they let go of it
    // before it goes.
    g_Cluster->__ClearStaticArrays();
    g_ManagerManager->Finalize();
    return result;
}
