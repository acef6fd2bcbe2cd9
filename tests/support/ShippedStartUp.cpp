/*
 * Brings up the core and the libraries while static objects are still being constructed, then lets
 * a test run the start-up script against a copied data folder. CopyData fills the folder first;
 * Run then redirects the environment into it, prepares the global command manager and cluster,
 * executes the script and collects its result and log. Run relies on the core having been started
 * by the static object here.
 */
#include "ShippedStartUp.h"

#include "EnvironmentOverride.h"
#include "TemporaryFolder.h"
#include "ageia/LinkAnchorPhysics.h"
#include "core/cluster/TCluster.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemFolders.h"
#include "core/system/TName.h"
#include "directx/render/device/DxState.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/system/commands/TCommandManager.h"
#include "network/LinkAnchorNetwork.h"
#include "qfx/LinkAnchorParticles.h"
#include "qgame/LinkAnchorGame.h"
#include "ux/LinkAnchorUX.h"
#include "xaudio2/LinkAnchorSound.h"

namespace {

namespace fs = std::filesystem;

// The program's first stage of static initialisation: the core, then the
// link anchors of the libraries above the engine.
struct TShippedStartUpFirstGroup
{
    TShippedStartUpFirstGroup()
    {
        CoreInitialize();
        // Naming a function of a static library makes the linker keep the object file that defines
        // it, together with that file's static objects.
        __SceneLinkAnchor();
        __LinkAnchorUX();
        InitializeDirectX();
        __LinkAnchorSound();
        __LinkAnchorDirectX();
        __LinkAnchorPhysics();
        __LinkAnchorParticles();
        __LinkAnchorNetwork();
        __GameLinkAnchor();
    }
};

// Lower priorities are constructed first, and objects without a priority come after all that have
// one, so ordinary static objects find the core started.
TShippedStartUpFirstGroup s_ShippedStartUpFirstGroup __attribute__((init_priority(1010)));

} // namespace

namespace ShippedStartUp {

// The folder must exist and hold none of these files yet, since the copies throw on an existing
// target.
void CopyData(const fs::path& folder, std::initializer_list<const char*> levels)
{
    const fs::path shipped(QUELLARY_DATA_PATH);
    fs::copy(shipped / "system", folder / "system", fs::copy_options::recursive);
    for (const char* data : {"ui.data", "menu.data", "intro.data"})
        fs::copy_file(shipped / data, folder / data);
    // Made before the levels are copied, because copy_file does not create the "data" folder that
    // a name like "data/level1.data" needs.
    for (const char* sub : {"tmp", "config", "documents", "data"})
        fs::create_directory(folder / sub);
    for (const char* level : levels)
        fs::copy_file(shipped / level, folder / level);
}

// Does not change the current directory itself; the caller must already be in the folder.
TResult Run(const fs::path& folder)
{
    TResult done;
    EnvironmentOverride video("SDL_VIDEODRIVER", "offscreen");
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    // The run's own temporary folder, so that runs of the program in
    // parallel processes keep their compiled-script caches apart.
    EnvironmentOverride temporary("TMPDIR", (folder / "tmp").string());
    __ForgetTempPath();
    EnvironmentOverride configuration("XDG_CONFIG_HOME", (folder / "config").string());
    EnvironmentOverride documents("XDG_DOCUMENTS_DIR", (folder / "documents").string());

    __SetProjectName(TName("timberfall"), TName());
    g_CommandManager->SetSaveEnvironment("timberfall");
    g_Cluster->__BuildTypeTable();
    done.result = g_CommandManager->__SystemExecute(TName("system/system"));
    // A log that cannot be opened reads as an empty string.
    done.log = ReadWholeFile(folder / "system.log.js");
    __ForgetTempPath();
    return done;
}

} // namespace ShippedStartUp
