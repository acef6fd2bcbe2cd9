/*
 * Plays one scripted run of the program's start-up with tutorial 1 and gathers what it sees into a
 * single record. A test manager registered during static initialisation is stepped by the
 * program's own frames: it waits for the device, starts the level, notes the load and the cutter,
 * and watches for the start dialog. After that it takes one step per game-logic update through a
 * state save and load, a cut, a save in mid-cut and a join. It ends by sending the window to the
 * background and closing it, which lets the start-up call return. The runner and the script share
 * the record through a pointer that is set only for the length of the run.
 */
#include "TutorialOneRun.h"

#include "MachineChoiceFixture.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "ageia/TNxDynamicsBody.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "engine/system/managers/TTestManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TCutter.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TTree.h"
#include "engine/render/animation/TAnimation.h"
#include "qgame/player/PlayerPaths.h"
#include "qgame/player/TPlayerSavedGame.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "platform/window/WindowSystem.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include "WaitUntil.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Updates past the load the script waits for the start dialog.
constexpr int TutorialOneUpdatesAfterLoad = 40;
// Updates of the cut's animation before the save: mid-cut.
constexpr int TutorialOneCutUpdates = 10;
// Frames the script waits for the window to go to the background before it
// closes it regardless.
constexpr int TutorialOneFramesToBackground = 30;
// The level number in this text is the one Start passes to StartLevel; the two must change
// together or no call is counted.
const char* const TutorialOneStartDialogCall = "ShowLevelStartDialog 21";

// Ann's stored games-started count: her profile file ends with it and the
// highest level. -1 while there is no such file below the folder.
int StoredGamesStartedBelow(const fs::path& folder)
{
    // The first match ends the search, so the folder is expected to hold one such file.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.path().filename() != "ann.profile")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string stored = bytes.str();
        int32_t count = -1;
        // The count is the first of the last two 4-byte values: in a 40-byte file it is read from
        // bytes 32 to 35. A file shorter than 8 bytes leaves -1, the same answer as no file.
        if (stored.size() >= 8)
            std::memcpy(&count, stored.data() + stored.size() - 8, 4);
        return count;
    }
    return -1;
}

// The level counts as loaded once its orbit camera can be found by name.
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
        // The script stays registered for the life of the process, so without a run to fill it
        // must do nothing; after the close event it has nothing left to do either.
        if (!run || closed)
            return;
        if (closing)
        {
            // The close waits for the background, where "Inactive" runs;
            // a window that never goes there is closed all the same.
            const TManagerSystem* active = g_ManagerManager->ActiveSystem();
            const bool inBackground = active && active->name == TName("Inactive");
            // The counter only moves in frames spent outside the background. With a limit of 30,
            // the 31st such frame pushes the close.
            if (inBackground || ++framesToBackground > TutorialOneFramesToBackground)
                PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
            return;
        }
        // Nothing is marked as started here, so the next frame simply tries again.
        if (!g_DeviceManager->IsDeviceReady())
            return;
        if (!started)
        {
            // Returning here leaves NoteLoad to a later frame, after the resource manager has had
            // its turn.
            Start();
            return;
        }
        if (!loadNoted)
            NoteLoad();
        // Checked ahead of the step test, so time also runs out while a menu holds the clock and
        // no game update comes.
        if (std::chrono::steady_clock::now() - startTime > ProgramStateBound)
            Close();
        if (dt <= 0.0f)
            return;
        if (++updatesAfterStart == 1)
            NoteCutter();
        // Updates 1 to 40 watch for the dialog; update 41 takes the first save step.
        if (updatesAfterStart > TutorialOneUpdatesAfterLoad)
        {
            StepSavePhase();
            return;
        }
        const long calls = std::count(menus.calls.begin(), menus.calls.end(), TutorialOneStartDialogCall);
        // Updates are numbered from 1, so 0 can stand for "not seen yet" and only the first
        // sighting is kept.
        if (calls > 0 && run->startDialogUpdate == 0)
            run->startDialogUpdate = updatesAfterStart;
        run->startDialogCalls = static_cast<int>(calls);
    }

    // One step a game-logic update: the game state, then the cut, the save
    // mid-cut and the join.
    void StepSavePhase()
    {
        TGameLogicManager& logic = *g_GameLogicManager;
        switch (savePhase)
        {
        case SavePhaseState:
            SaveAndLoadState(logic);
            savePhase = SavePhaseCut;
            break;
        case SavePhaseCut:
            StartCut(logic);
            // A cut that did not start leaves nothing to save in mid-cut, so the remaining phases
            // are skipped and the run closes in this same update.
            savePhase = run->cutStarted ? SavePhaseSave : SavePhaseDone;
            cutUpdates = 0;
            break;
        case SavePhaseSave:
            // Nine updates return here and the tenth saves, which leaves the cutting animation
            // time to advance.
            if (++cutUpdates < TutorialOneCutUpdates)
                return;
            SaveAndJoin(logic);
            savePhase = run->saved ? SavePhaseJoin : SavePhaseDone;
            break;
        case SavePhaseJoin:
            // The join is carried out later through a pending request; a snapshot taken before it
            // clears would still show the altered values.
            if (logic.gameState.pendingRequest != TGameState::RequestNone)
                return;
            run->afterJoin = Snapshot(logic);
            run->loadFailedCalls =
                static_cast<int>(std::count(menus.calls.begin(), menus.calls.end(), "ShowLoadFailed"));
            savePhase = SavePhaseDone;
            break;
        default:
            break;
        }
        if (savePhase == SavePhaseDone)
            Close();
    }

    // The search's findings set for the first cuttable standing tree, as if
    // it stood right before the saw, the handbrake latched, and "action".
    void StartCut(TGameLogicManager& logic)
    {
        logic.parameters.state = TLevelState::Running;
        TCutter& cutter = *logic.GetCutter();
        int target = -1;
        // The loop condition stops at the first match, so the lowest index wins; target stays -1
        // if no tree qualifies.
        for (int i = 0; i < logic.GetTreeCount() && target < 0; ++i)
            if (logic.GetTree(i)->cuttingenabled && !logic.GetTree(i)->dead)
                target = i;
        TVehicle* vehicle = logic.GetMachineVehicle(TGameLogicManager::MachineCutter);
        if (target < 0 || !vehicle)
            return;
        cutter.closest.tree = target;
        cutter.closest.distance = 1.1f;
        cutter.alignmentangle = 0.0f;
        // Set by OR so that the vehicle's other attribute bits survive.
        vehicle->attribute |= TVehicle::HandbrakeLatched;
        cutter.OnAction(logic);
        cutTree = target;
        // Asked of the cutter itself, since the action may be refused; StepSavePhase chooses its
        // next phase by this.
        run->cutStarted = cutter.IsCutting();
    }

    void SaveAndJoin(TGameLogicManager& logic)
    {
        // Taken before the save and before the changes below, so it is the state that the snapshot
        // after the join is compared with.
        run->beforeSave = Snapshot(logic);
        TPlayerSavedGame* saved = profile->SaveGame(0);
        run->saved = saved != nullptr;
        if (!saved)
            return;
        const std::u16string path = PlayerPaths::SavedGameFile(profile->name.Text(), saved->id);
        // Read during the run because the record outlives the temporary folder object.
        run->savedFile = ReadWholeFile(fs::path(PlayerPaths::Utf8(path)));
        // What the join must bring back.
        logic.parameters.logcount += 3;
        logic.parameters.elapsedtime += 50.0f;
        logic.JoinLevel(saved, 21);
    }

    // Saves the state, disturbs it, then loads it back, with a snapshot on either side. A logcount
    // of 2 becomes 9 in between, so a load that restored nothing would still show 9.
    void SaveAndLoadState(TGameLogicManager& logic)
    {
        run->beforeStateSave = Snapshot(logic);
        run->stateSaveResult = g_StateManager->Save("tutorial");
        logic.parameters.logcount += 7;
        logic.parameters.treecount += 2;
        g_VehicleManager->SetActiveVehicle(-1);
        // The file name has to match the name given to Save above.
        const std::string path = std::string(g_StateManager->GetSaveFolder()) + "/tutorial.save";
        run->stateLoadResult = g_StateManager->Load(path.c_str());
        run->afterStateLoad = Snapshot(logic);
    }

    TTutorialOneSnapshot Snapshot(TGameLogicManager& logic) const
    {
        TTutorialOneSnapshot shot;
        TMemoryStream summary;
        logic.parameters.WriteSummary(&summary);
        // Built with an explicit length, so zero bytes in the summary are kept.
        shot.summary.assign(reinterpret_cast<const char*>(summary.GetBuffer(0)),
                            static_cast<size_t>(summary.GetSize()));
        shot.timeofday = logic.parameters.timeofday;
        shot.activeMachine = logic.GetActiveMachine();
        // The null test comes first because a missing active vehicle and a missing cutter vehicle
        // would otherwise compare equal.
        shot.cutterVehicleActive = g_VehicleManager->GetActiveVehicle() &&
                                   g_VehicleManager->GetActiveVehicle() ==
                                       logic.GetMachineVehicle(TGameLogicManager::MachineCutter);
        const TCutter& cutter = *logic.GetCutter();
        shot.fallingtree = cutter.fallingtree;
        shot.cutting = cutter.IsCutting();
        // -1 marks a cutter without a cutting animation, apart from an animation standing at time
        // 0.
        shot.animationTime = cutter.pAniCutting ? cutter.pAniCutting->time : -1.0f;
        // cutTree is -1 until StartCut picks a tree; when no tree is returned, the tree fields
        // keep their defaults.
        if (const TTree* tree = logic.GetTree(cutTree))
        {
            shot.tree = cutTree;
            shot.treeCutted = tree->cutted;
            shot.treeDead = tree->dead;
            shot.treeBodyEnabled = tree->bodyenabled;
        }
        return shot;
    }

    // Ann made, the recording menus in place and tutorial 1 asked for.
    void Start()
    {
        // Set before anything can fail, so a refused profile leads to closing and not to another
        // attempt.
        started = true;
        startTime = std::chrono::steady_clock::now();
        auto* profile = new TFernhollowPlayerProfile(u"Ann");
        // A non-zero result means the manager did not take the profile, so it is still this
        // function's to delete.
        if (g_PlayerProfileManager->AddProfile(profile) != 0)
        {
            delete profile;
            Close();
            return;
        }
        this->profile = profile;
        // Read between adding the profile and starting the level, so that NoteCutter's later
        // reading shows what the start itself stored.
        run->storedGamesStartedBefore = StoredGamesStartedBelow(folder);
        previousMenus = g_GameMenuMethods;
        g_GameMenuMethods = &menus;
        g_GameLogicManager->StartLevel(profile, 21, 0);
        // This and the next line are read before the resource manager's next update, to tell a
        // load that is merely queued from one done inside StartLevel.
        run->pendingName = g_ResourceManager->GetPendingName();
        run->levelBeforeUpdate = TutorialOneLoaded();
        // As the menu's new game does: the menu goes, and with it the pause,
        // also after the level's rebuild of the UI.
        g_GameMenuManager->showMenuAfterRebuild = 0;
        g_GameMenuManager->ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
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
        // Here and for the next two, a missing node is recorded as off.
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
        // Still null when Start gave up before swapping the menus; there is then nothing to put
        // back.
        if (previousMenus)
            g_GameMenuMethods = previousMenus;
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    }

    void PushWindowEvent(SDL_WindowEventID windowEvent)
    {
        // Only the close event ends the script; after the focus event it must keep running to wait
        // for the background.
        closed = windowEvent == SDL_WINDOWEVENT_CLOSE;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(windowEvent);
        // The event carries the window's SDL id so that it is addressed to the program's own
        // window.
        event.window.windowID = SDL_GetWindowID(__GetSDLWindow(g_DeviceManager->GetWindowHandle()));
        SDL_PushEvent(&event);
    }

    enum TSavePhase
    {
        SavePhaseState,
        SavePhaseCut,
        SavePhaseSave,
        SavePhaseJoin,
        SavePhaseDone,
    };

    TTutorialOneRun* run = nullptr;
    fs::path folder;
    TFernhollowPlayerProfile* profile = nullptr;
    int savePhase = SavePhaseState;
    int cutUpdates = 0;
    int cutTree = -1;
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
// The constant exists for its initialiser, which registers the script before main. It must stay
// below the script object, as objects in one source file are initialised in order.
[[maybe_unused]] const int s_TutorialOneScriptRegistered =
    g_ManagerManager->RegisterManager("Test", "Test", &g_TestManager, &s_TutorialOneScript);

} // namespace

// The program is run on the first call only; later calls return the same record, so several tests
// can check one run.
const TTutorialOneRun& RunTutorialOne()
{
    static TTutorialOneRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial1.data"});
        // Both must be set before the start-up runs, since the script ignores its frames while run
        // is null.
        s_TutorialOneScript.run = &run;
        s_TutorialOneScript.folder = folder.Path();
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder.Path());
        run.result = result.result;
        run.log = result.log;
        // Silences the script again for later program runs in the same process.
        s_TutorialOneScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
