#include "InProcessRun.h"

#include "EnvironmentOverride.h"
#include "TemporaryFolder.h"
#include "ageia/LinkAnchorPhysics.h"
#include "core/cluster/TCluster.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemFolders.h"
#include "directx/render/DxState.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/TDeviceManager.h"
#include "engine/system/TCommandManager.h"
#include "network/LinkAnchorNetwork.h"
#include "platform/window/WindowSystem.h"
#include "qfx/LinkAnchorParticles.h"
#include "qgame/LinkAnchorGame.h"
#include "ux/LinkAnchorUX.h"
#include "xaudio2/LinkAnchorSound.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's first stage of static initialisation: the core, then the
// link anchors of the libraries above the engine.
struct TProgramStart
{
    TProgramStart()
    {
        CoreInitialize();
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

TProgramStart s_Start __attribute__((init_priority(1010)));

Uint32 WindowId()
{
    return SDL_GetWindowID(__GetSDLWindow(g_DeviceManager->GetWindowHandle()));
}

void Push(SDL_Event& event)
{
    SDL_PushEvent(&event);
}

} // namespace

const TInProcessRun& RunProgram()
{
    static const TInProcessRun run = [] {
        TInProcessRun done;
        TemporaryFolder folder;
        fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", folder.Path() / "system", fs::copy_options::recursive);
        for (const char* data : {"ui.data", "menu.data", "intro.data"})
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, folder.Path() / data);
        // The first level, which the menu's user starts, and the level the
        // script loads from the console.
        for (const char* sub : {"tmp", "config", "documents", "data"})
            fs::create_directory(folder.Path() / sub);
        for (const char* level : {"data/level1.data", "data/level_tutorial1.data"})
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / level, folder.Path() / level);
        EnvironmentOverride video("SDL_VIDEODRIVER", "offscreen");
        EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
        // The run's own temporary folder, so that runs of this program in
        // parallel processes keep their compiled-script caches apart.
        EnvironmentOverride temporary("TMPDIR", (folder.Path() / "tmp").string());
        __ForgetTempPath();
        EnvironmentOverride configuration("XDG_CONFIG_HOME", (folder.Path() / "config").string());
        EnvironmentOverride documents("XDG_DOCUMENTS_DIR", (folder.Path() / "documents").string());

        __SetProjectName(TName("timberfall"), TName());
        g_Cluster->__BuildTypeTable();
        done.result = g_CommandManager->__SystemExecute(TName("system/system"));
        done.log = ReadWholeFile(folder.Path() / "system.log.js");
        __ForgetTempPath();
        return done;
    }();
    return run;
}

std::vector<std::string> LogTexts(const TInProcessRun& run, const std::string& part)
{
    std::vector<std::string> texts;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t start = line.find(", \"");
        const size_t end = line.rfind("\" );");
        if (start == std::string::npos || end == std::string::npos || end <= start)
            continue;
        std::string text = line.substr(start + 3, end - start - 3);
        if (text.find(part) != std::string::npos)
            texts.push_back(std::move(text));
    }
    return texts;
}

namespace UserInput {

void Key(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    Push(event);
}

void Text(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId();
    snprintf(event.text.text, sizeof(event.text.text), "%s", text);
    Push(event);
}

void Tap(SDL_Scancode scancode, const char* text)
{
    Key(scancode, true);
    if (text)
        Text(text);
    Key(scancode, false);
}

void Button(Uint8 button, bool down)
{
    ButtonAt(button, down, 100, 100);
}

void Move(int x, int y)
{
    SDL_Event event{};
    event.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, WindowId(), 0, 0, x, y, 0, 0};
    Push(event);
}

void ButtonAt(Uint8 button, bool down, int x, int y)
{
    SDL_Event event{};
    const Uint32 type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button = SDL_MouseButtonEvent{type, 0, WindowId(), 0, button, static_cast<Uint8>(down), 1, 0, x, y};
    Push(event);
}

void Window(SDL_WindowEventID windowEvent)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId();
    event.window.event = static_cast<Uint8>(windowEvent);
    Push(event);
}

} // namespace UserInput
