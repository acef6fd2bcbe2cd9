#include "TutorialOneRun.h"

#include "MachineChoiceFixture.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "ageia/TNxDynamicsBody.h"
#include "core/cluster/TCluster.h"
#include "engine/render/TCamera.h"
#include "engine/render/TCameraManager.h"
#include "engine/render/TDeviceManager.h"
#include "engine/system/TManagerManager.h"
#include "engine/system/TResourceManager.h"
#include "engine/system/TTestManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TCutter.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "platform/window/WindowSystem.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/sound/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Wall time after the first frame at which the script gives up and closes
// the window; updates past the load it waits for the start dialog.
constexpr std::chrono::seconds TutorialOneWaitLimit{60};
constexpr int TutorialOneUpdatesAfterLoad = 40;
// Frames the script waits for the window to go to the background before it
// closes it regardless.
constexpr int TutorialOneFramesToBackground = 30;
const char* const TutorialOneStartDialogCall = "ShowLevelStartDialog 21";

// Ann's stored games-started count: her profile file ends with it and the
// highest level. -1 while there is no such file below the folder.
int StoredGamesStartedBelow(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.path().filename() != "ann.profile")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string stored = bytes.str();
        int32_t count = -1;
        if (stored.size() >= 8)
            std::memcpy(&count, stored.data() + stored.size() - 8, 4);
        return count;
    }
    return -1;
}

bool TutorialOneLoaded()
{
    return g_GameLogicManager->FindOrbitCamera(TName("Cutter_Orbit_Camera")) >= 0;
}

std::string TutorialOneNodeName(const TNode* node)
{
    return node ? node->name.asChar() : "";
}

class TTutorialOneScript : public TTestManager
{
public:
    // Called every frame, also while the menu holds the clock: the game
    // logic itself updates in the frames whose step is not zero.
    TTutorialOneScript()
    {
        flags = 0;
        tier = TierEveryFrame;
    }

    void UpdateManager(float dt) override
    {
        if (!run || closed)
            return;
        if (closing)
        {
            // The close waits for the background, where "Inactive" runs;
            // a window that never goes there is closed all the same.
            const TManagerSystem* active = g_ManagerManager->ActiveSystem();
            const bool inBackground = active && active->name == TName("Inactive");
            if (inBackground || ++framesToBackground > TutorialOneFramesToBackground)
                PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
            return;
        }
        if (!g_DeviceManager->IsDeviceReady())
            return;
        if (!started)
        {
            Start();
            return;
        }
        if (!loadNoted)
            NoteLoad();
        if (std::chrono::steady_clock::now() - startTime > TutorialOneWaitLimit)
            Close();
        if (dt <= 0.0f)
            return;
        if (++updatesAfterStart == 1)
            NoteCutter();
        const long calls = std::count(menus.calls.begin(), menus.calls.end(), TutorialOneStartDialogCall);
        if (calls > 0 && run->startDialogUpdate == 0)
            run->startDialogUpdate = updatesAfterStart;
        run->startDialogCalls = static_cast<int>(calls);
        if (updatesAfterStart >= TutorialOneUpdatesAfterLoad)
            Close();
    }

    // Ann made, the recording menus in place and tutorial 1 asked for.
    void Start()
    {
        started = true;
        startTime = std::chrono::steady_clock::now();
        auto* profile = new TFernhollowPlayerProfile(u"Ann");
        if (g_PlayerProfileManager->AddProfile(profile) != 0)
        {
            delete profile;
            Close();
            return;
        }
        run->storedGamesStartedBefore = StoredGamesStartedBelow(folder);
        previousMenus = g_GameMenuMethods;
        g_GameMenuMethods = &menus;
        g_GameLogicManager->StartLevel(profile, 21, 0);
        run->pendingName = g_ResourceManager->GetPendingName();
        run->levelBeforeUpdate = TutorialOneLoaded();
        // As the menu's new game does: the menu goes, and with it the pause,
        // also after the level's rebuild of the UI.
        g_GameMenuManager->showMenuAfterRebuild = 0;
        g_GameMenuManager->ShowMenu(0, 0);
    }

    // The frame after StartLevel: the resource manager has run once.
    void NoteLoad()
    {
        loadNoted = true;
        run->loadedAtNextUpdate = TutorialOneLoaded();
        run->pendingAfterUpdate = g_ResourceManager->GetPendingName();
    }

    // The game logic's first update of the level.
    void NoteCutter()
    {
        run->storedGamesStartedAfter = StoredGamesStartedBelow(folder);
        run->activeMachine = g_GameLogicManager->GetActiveMachine();
        if (TOrbitCamera* orbit = g_GameLogicManager->GetOrbitCamera(
                g_GameLogicManager->FindOrbitCamera(TName("Cutter_Orbit_Camera"))))
            run->orbitCameraIsMain = orbit->pCamera && g_CameraManager->GetMainCamera() == orbit->pCamera;
        const TCutter& cutter = *g_GameLogicManager->GetCutter();
        run->spotLightOn = cutter.pSpotLight && cutter.pSpotLight->IsEnabled();
        run->playerOn = cutter.pPlayer && cutter.pPlayer->IsEnabled();
        run->exhaustOn = cutter.pExhaustParticle && cutter.pExhaustParticle->IsEnabled();
        if (TVehicle* vehicle = g_GameLogicManager->GetMachineVehicle(TGameLogicManager::MachineCutter))
            run->chassisNode = TutorialOneNodeName(static_cast<TNxDynamicsBody*>(vehicle->pBody)->pNode);
        const TSoundHandle& loop = g_SoundPlayerManager->GetHandle(TSoundPlayerManager::HandleCutterEngine);
        run->engineLoopNode = loop.sound ? TutorialOneNodeName(loop.sound->pNode) : "";
    }

    // The window loses its focus, and is closed once in the background.
    void Close()
    {
        closing = true;
        if (previousMenus)
            g_GameMenuMethods = previousMenus;
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    }

    void PushWindowEvent(SDL_WindowEventID windowEvent)
    {
        closed = windowEvent == SDL_WINDOWEVENT_CLOSE;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(windowEvent);
        event.window.windowID = SDL_GetWindowID(__GetSDLWindow(g_DeviceManager->GetWindowHandle()));
        SDL_PushEvent(&event);
    }

    TTutorialOneRun* run = nullptr;
    fs::path folder;
    TTestGameMenus menus;
    TGameMenuMethods* previousMenus = nullptr;
    bool started = false;
    bool closing = false;
    bool closed = false;
    int framesToBackground = 0;
    bool loadNoted = false;
    int updatesAfterStart = 0;
    std::chrono::steady_clock::time_point startTime;
};

TTutorialOneScript s_TutorialOneScript;
[[maybe_unused]] const int s_TutorialOneScriptRegistered =
    g_ManagerManager->RegisterManager("Test", "Test", &g_TestManager, &s_TutorialOneScript);

} // namespace

const TTutorialOneRun& RunTutorialOne()
{
    static TTutorialOneRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial1.data"});
        s_TutorialOneScript.run = &run;
        s_TutorialOneScript.folder = folder.Path();
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder.Path());
        run.result = result.result;
        run.log = result.log;
        s_TutorialOneScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
