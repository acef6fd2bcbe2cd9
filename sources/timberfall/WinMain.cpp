// The entry of the game program. The program has no start-up list: every
// unit registers its managers, commands, variables, plug-ins and class
// descriptions from its static objects, and WinMain hands control to the
// start-up script "system/system", whose commands set the data folder, build
// and run the manager systems and end them again.
//
// Static initialisation runs in stages, ordered by init_priority (lower
// first; unprioritised objects come after all prioritised ones):
//   101   the manager system, with its worker hand-off
//   1010  this unit's first group: the core singletons, the single-instance
//         mutex, the link anchors of the units linked from outside the engine
//   1040  the random-number generator's seed
//   1050  the command manager
//   1060  the input manager
//   then  every unit's registrations, this unit's second group among them
// Every registration thus finds the manager system, the core and the command
// manager in place, whatever order the units are linked in.
#include "core/cluster/TCluster.h"
#include "core/system/CoreStartup.h"
#include "core/system/TMutex.h"
#include "core/system/TName.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DxState.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/system/commands/ProcessCommandLine.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/managers/TTestManager.h"
#include "network/LinkAnchorNetwork.h"
#include "network/telemetry/TPerformanceMonitor.h"
#include "platform/faultward/Faultward.h"
#include "qfx/LinkAnchorParticles.h"
#include "qgame/LinkAnchorGame.h"
#include "ux/LinkAnchorUX.h"
#include "xaudio2/LinkAnchorSound.h"
#include "ageia/LinkAnchorPhysics.h"

namespace {

// Exit codes: 0 after a normal end.
constexpr int ExitOtherInstance = 1;
constexpr int ExitStartupScriptFailed = 2;

// First group: the core before anything interns a name or logs, the link
// anchors that keep every self-registering unit of the libraries above the
// engine in the program (their results are not read), then the mutex that
// tells whether another instance runs.
struct TMainFirstGroup
{
    int coreStarted;
    int sceneLinked;
    int uxLinked;
    int directXStarted;
    int soundLinked;
    int directXLinked;
    int physicsLinked;
    int particlesLinked;
    intptr_t networkLinked;
    int gameLinked;
    TMutex instance;

    TMainFirstGroup()
        : coreStarted(CoreInitialize()), sceneLinked(__SceneLinkAnchor()), uxLinked(__LinkAnchorUX()),
          directXStarted(InitializeDirectX()),
          soundLinked(__LinkAnchorSound()), directXLinked(__LinkAnchorDirectX()), physicsLinked(__LinkAnchorPhysics()),
          particlesLinked(__LinkAnchorParticles()), networkLinked(__LinkAnchorNetwork()),
          gameLinked(__GameLinkAnchor()),
          instance("Global\\Brenmarsh.Timberfall")
    {
    }
};

TMainFirstGroup s_First __attribute__((init_priority(1010)));

// Second group.
const TName s_StartupScript("system/system");
TTestManager s_TestManager;
[[maybe_unused]] const int s_TestRegistered =
    g_ManagerManager->RegisterManager("Test", "Test", &g_TestManager, &s_TestManager);

} // namespace

// Fatal-error call stacks end at the frame of this name, so it is never
// inlined. The arguments are those of the original entry and are not read.
__attribute__((noinline)) int WinMain(void* instance, void* previousInstance, char* commandLine, int show)
{
    (void)instance;
    (void)previousInstance;
    (void)commandLine;
    (void)show;

    __SetProjectName(TName("timberfall"), TName());
    g_CommandManager->SetSaveEnvironment("timberfall");
    // Nothing is logged: the running instance owns the log file.
    if (s_First.instance.AlreadyExists())
        return ExitOtherInstance;
    InitFaultward(0, 0, 0);
    StartPerformanceMonitor();

    LOG_PRINT("WinMain(): ", "start");
    if (g_Cluster)
        g_Cluster->__BuildTypeTable();

    // Returns when the script has ended: after the main loop and the
    // managers' end.
    const int result = g_CommandManager->__SystemExecute(s_StartupScript);
    // The script cache has logged why; a program that never started must not
    // end as if it had run.
    if (result != 0)
        LOG_ERROR("WinMain(): error: ", "start-up script '%s' not run (%d)", s_StartupScript.asChar(), result);

    StopPerformanceMonitor();
    CoreFinalize();
    // The log outlives the core.
    LOG_PRINT("WinMain(): ", "the end");
    return result != 0 ? ExitStartupScriptFailed : 0;
}

int main(int argc, char** argv)
{
    // Applied only when a script runs the command commandline.
    __SetProcessCommandLine(argc, argv);
    return WinMain(nullptr, nullptr, nullptr, 0);
}
