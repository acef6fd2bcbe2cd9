// The console command intro_load: the intro's repository, then the game's
// main one, with the slide show played while the main one is read.
#include "core/cluster/TCluster.h"
#include "core/system/templates/SString.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/resources/TResourceManager.h"
#include "qgame/loading/TIntroLoading.h"
#include "qgame/loading/TLoading.h"
#include "qgame/loading/TLoadingManager.h"

#include <unistd.h>

namespace {

// The main thread's pause between two intro frames.
constexpr useconds_t FrameSleepMicroseconds = 10000;

class TCommandintro_load : public TCommand
{
public:
    TCommandintro_load() : TCommand("intro_load", "", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !SystemCommands::CheckCount(instruction, 2) || !g_DeviceManager || !g_ResourceManager)
            return;
        // The window must not deactivate the device during the long load;
        // the application is interactive from its end on.
        g_DeviceManager->SetInteractive(0);
        _Load(instruction);
        g_DeviceManager->SetInteractive(1);
    }

private:
    static void _Load(const TCommandInstruction& instruction)
    {
        // Copies: a load may move the name store the parameters' texts lie in.
        const SString<128> first(instruction.parameters[0].asChar());
        g_IntroLoading.SetRepository(instruction.parameters[1].asChar());
        const char* second = g_IntroLoading.GetRepository();
        // Inactive, the loads below start no LOADING screen.
        g_DeviceManager->SetActive(0);
        g_ResourceManager->LoadRepository(first.Text(), TResourceManager::LoadSilent);
        if (!g_LoadingManager || g_LoadingManager->GetIntroCount() == 0)
        {
            g_DeviceManager->SetActive(1);
            g_ResourceManager->LoadRepository(second, 0);
            return;
        }
        g_IntroLoading.Initialize();
        g_IntroLoading.Start();
        while (g_IntroLoading.Frame() == 1)
        {
            g_DeviceManager->ProcessMessages();
            usleep(FrameSleepMicroseconds);
        }
        g_IntroLoading.Release();
        const TPixelBlock empty{0, 0, 0, 0, nullptr};
        g_DeviceManager->CopyToBackBuffer(&empty);
        g_IntroLoading.Stop();
        // The thread only warmed the file: the repository loads here, on the
        // main thread, under the LOADING screen, and its cluster load is
        // announced once it is in, which uploads under the screen and ends it.
        g_DeviceManager->SetActive(1);
        g_ResourceManager->LoadRepository(second, TResourceManager::LoadSilent);
        // The load's start set the screen up already (the application is
        // active again); this only makes sure of it.
        g_Loading.Start();
        if (g_Cluster)
            g_Cluster->__NotifyLoad();
    }
};

TCommandintro_load s_IntroLoadCommand;

} // namespace
