/*
 * Plays two programs against each other over the loopback: this process runs the shipped start-up
 * with a script of clicks and keys, the other is a TSecondProgram steered by start-up lines and
 * watched through its log. In the Join part the second program hosts and this one joins, tries the
 * console and leaves; in the Drive part this one hosts and drives the truck, and the joiner's
 * saved game is collected. RunTwoPlayers sets the script's pointers and the start-up lines before
 * the run; Play then takes one step at a time and fills the shared TTwoPlayersRun.
 */
#include "TwoPlayersRun.h"

#include "EnvironmentOverride.h"
#include "InProcessRun.h"
#include "LoopbackPorts.h"
#include "ProgramRunScript.h"
#include "SecondProgram.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "WaitUntil.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/console/TConsoleManager.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIChat.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUIPlayerList.h"
#include "game/frontend/TUISlider.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TTruckAutopilot.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Wall time between two LAN queries of the join screen while its list lacks
// the game.
constexpr std::chrono::seconds TwoPlayersRefreshEvery{3};
// Frames a step lets pass before it acts, so that a click or key of the step before has been taken
// in. The test is a strict greater-than: a step entered in frame 100 acts in frame 104 at the
// earliest.
constexpr int TwoPlayersSettleFrames = 3;
// The level with machines for both players.
constexpr int TwoPlayersLevel = 2;
// The map slider's step of level 2 (the first level at 0).
constexpr float TwoPlayersMapStep = 1.0f;
// How long w is held in the console: a key that reached the machine would
// have gone to the host and its answer come back by then.
constexpr std::chrono::milliseconds TwoPlayersHeld{1500};
// Least number of frames for the same hold: both bounds must be passed, so a program that draws
// slowly still gets frames in which a stray key could act.
constexpr int TwoPlayersHeldFrames = 10;
// The drive, and the stand-still after it, in game seconds; a tractor
// slower than this (km/h) stands still.
constexpr float TwoPlayersDriveSeconds = 10.0f;
constexpr float TwoPlayersStillSeconds = 5.0f;
constexpr float TwoPlayersStill = 0.2f;
// How long the players rest before the truck moves, in wall time: a body at
// rest that long sleeps in the physics of both programs.
constexpr std::chrono::seconds TwoPlayersLookAround{8};

// Log lines the steps look for as plain substrings. They have to match the program's wording to
// the letter, or the step that waits for one never passes.
const std::string TwoPlayersJoined = "TMultiPlayerManager::SetClientState(): 5->6";
const std::string TwoPlayersHostSawJoin = "TServerStatusChange::Process(): playedid=1 newstate=6";
const std::string TwoPlayersNoFreeMachine = "no free machine for player ";

float TwoPlayersApart(const float* a, const float* b)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

// Elements 12 to 14 of the world matrix are its translation; a node without a name gets an empty
// one, since a std::string can't be made from a null pointer.
TTwoPlayersPlace TwoPlayersPlaceOf(const TNode& node)
{
    TTwoPlayersPlace place;
    place.name = node.name.asChar() ? node.name.asChar() : "";
    std::memcpy(place.at, &node.worldMatrix.m[12], sizeof(place.at));
    return place;
}

class TTwoPlayersScript : public TProgramRunScript
{
public:
    // The two parts share the first two steps and then go separate ways: StepMultiPlayer jumps to
    // StepJoinScreen or to StepCreate. Within a part the order here is the order of play, and
    // lastStep in the failure messages is one of these numbers.
    enum TStep
    {
        StepMenu,
        StepMultiPlayer,
        // Joining.
        StepJoinScreen,
        StepListed,
        StepSelected,
        StepJoined,
        StepTakeLifter,
        StepConsoleOpens,
        StepConsoleTyped,
        StepConsoleHeld,
        StepConsoleChatKey,
        StepConsoleCloses,
        StepMenuOpens,
        StepMultiPlayerMenu,
        StepLeaving,
        StepHostHeard,
        // Driving.
        StepCreate,
        StepHostLevel,
        StepSecondJoins,
        StepTakeTruck,
        StepRelease,
        StepDrive,
        StepStop,
    };

    TTwoPlayersScript() : TProgramRunScript("TwoPlayersRun: ", 0) {}

    TTwoPlayersRun* run = nullptr;
    TTwoPlayersPart part = TTwoPlayersPart::Join;
    TSecondProgram* second = nullptr;
    std::string secondLines;
    std::string afterLoop;
    std::filesystem::path folder;

private:
    // The bound is wall time per step, not frames: several steps wait for the other program, which
    // doesn't keep pace with this one's frames.
    bool OutOfTime() const override { return std::chrono::steady_clock::now() - stepStart > ProgramStateBound; }

    std::string OwnLog() const { return ReadWholeFile(folder / "system.log.js"); }

    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        TMultiPlayerManager* multi = g_MultiPlayerManager;
        if (!menu || !logic || !multi)
            return;
        const auto now = std::chrono::steady_clock::now();
        const bool waited = frame > stepFrame + TwoPlayersSettleFrames;
        // Checked before the step, because a step that waits for the other program would otherwise
        // sit out its whole bound once that program is gone.
        if (_ProgramEnded())
            return;
        switch (step)
        {
        case StepMenu:
            // The host is started while this program is still on its way to the menu;
            // secondStarted keeps the following frames from starting it again.
            if (part == TTwoPlayersPart::Join && !secondStarted)
            {
                second->Start(secondLines);
                secondStarted = true;
            }
            if (MainMenuReady(menu))
            {
                UserInput::Click(menu->aMenu[0]->FindItem(TName("MainMultiPlayer")));
                Next();
            }
            break;
        case StepMultiPlayer:
        {
            TUIMenu* planks = menu->aMenu[TGameMenuManager::MultiPlayerMenu];
            if (Settled(planks) && menu->GetDialogDepth() == 1 && waited)
            {
                const bool joining = part == TTwoPlayersPart::Join;
                const char* plank = joining ? "MultiPlayerJoinServer" : "MultiPlayerCreateServer";
                UserInput::Click(planks->FindItem(TName(plank)));
                GoTo(joining ? StepJoinScreen : StepCreate);
            }
            break;
        }
        case StepJoinScreen:
        {
            TUIItem* screen = _Screen("MultiPlayerJoinServer");
            TUIMenu* types = menu->aMenu[TGameMenuManager::ServerTypeMenu];
            if (screen && menu->GetTopDialog() == screen && Settled(screen) && types && waited &&
                second->Logged("TMultiPlayerManager::SetClientState(): 0->6"))
            {
                UserInput::Click(types->FindItem(TName("LANTitle")));
                refreshed = now;
                Next();
            }
            break;
        }
        case StepListed:
            if (menu->joinServer.lanMode && menu->joinServer.GetListedServerCount() > 0)
            {
                TUIGrid* grid = _Grid();
                // A quarter across and half a row down lands in the first row: with rows 20 high
                // the click is at 10, its middle.
                UserInput::ClickAt(grid, grid->size.x / 4, grid->rowHeight / 2);
                Next();
            }
            else if (now - refreshed > TwoPlayersRefreshEvery)
            {
                // A query sent before the host listened went unanswered.
                UserInput::Click(_JoinAction("RefreshTitle"));
                refreshed = now;
            }
            break;
        case StepSelected:
            if (_Grid()->selectedRow >= 0 && waited)
            {
                UserInput::Click(_JoinAction("JoinTitle"));
                Next();
            }
            break;
        case StepJoined:
        {
            // The full state came (its handler runs whole in the frame that
            // logs its start) and the player sits in his own machine.
            TGameVehicle* record = logic->GetMachineRecord(logic->GetActiveMachine());
            // A player for whom no machine was free counts as seated too, or the step would wait
            // for a machine that isn't coming.
            const bool seated = (record && record->GetControlPlayerId() == multi->localPlayerId) ||
                                OwnLog().find(TwoPlayersNoFreeMachine) != std::string::npos;
            // All of it must hold in one frame: this side's state, the host's log of the join, the
            // full state in the own log and the bare game view. Earlier the player count and the
            // list could still be short.
            if (multi->clientState == TMultiPlayerManager::ClientPlaying && logic->gameState.inGame &&
                second->Logged(TwoPlayersHostSawJoin) &&
                OwnLog().find("TClientFullSync::Process(): ") != std::string::npos &&
                seated && menu->IsGameUIShowing() && menu->GetDialogDepth() == 0)
            {
                run->joinedState = multi->clientState;
                run->joinedInGame = logic->gameState.inGame != 0;
                run->players = multi->playerCount;
                char16_t names[TMultiPlayerManager::MaxPlayers][32];
                const int listed = TUIPlayerList::ListPlayers(names);
                for (int i = 0; i < listed; ++i)
                    run->listed.emplace_back(names[i]);
                // The lifter, a machine with a vehicle nobody drives: "5".
                Press(SDL_SCANCODE_5);
            }
            break;
        }
        case StepTakeLifter:
        {
            if (KeyUp())
                break;
            TGameVehicle* record = logic->GetMachineRecord(TGameLogicManager::MachineLifter);
            // The key press alone isn't enough. The step passes when the lifter is active and its
            // record carries this player's id, so the later checks are made on a machine that
            // would answer the keys.
            if (logic->GetActiveMachine() == TGameLogicManager::MachineLifter && record &&
                record->GetControlPlayerId() == multi->localPlayerId && waited)
            {
                run->machine = logic->GetActiveMachine();
                Next();
            }
            break;
        }
        case StepConsoleOpens:
            if (waited)
            {
                // Keys, handbrake and place are noted before the console is opened;
                // _CompareMachine measures against them.
                _NoteMachine(logic);
                UserInput::Tap(SDL_SCANCODE_GRAVE, "`");
                Next();
            }
            break;
        case StepConsoleTyped:
            if (g_ConsoleManager && g_ConsoleManager->IsShown() && waited)
            {
                run->consoleOpened = true;
                // Both start as true because _WatchChatAndMenu only ever turns them false: one bad
                // frame is enough and stays on record.
                run->chatShut = true;
                run->menuStayedAway = true;
                // Esc, then w held and b: the machine's keys.
                UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
                // The key goes down here and comes up a step later. Its letter is sent apart from
                // it, as SDL reports key presses and typed text in separate events.
                UserInput::Key(SDL_SCANCODE_W, true);
                UserInput::Text("w");
                UserInput::Tap(SDL_SCANCODE_B, "b");
                typed = now;
                Next();
            }
            break;
        case StepConsoleHeld:
            _WatchChatAndMenu(menu);
            if (frame > stepFrame + TwoPlayersHeldFrames && now - typed > TwoPlayersHeld)
            {
                // The machine's keys as they stand with w still held.
                TGameVehicle* record = logic->GetMachineRecord(run->machine);
                // Compared before w is let go: a key that had reached the machine would show as
                // down now and might look untouched after the release.
                run->keysKept = record && std::memcmp(&record->keys, &keysBefore, sizeof(keysBefore)) == 0;
                UserInput::Key(SDL_SCANCODE_W, false);
                // Then the chat's key.
                UserInput::Tap(SDL_SCANCODE_T, "t");
                typed = now;
                Next();
            }
            break;
        case StepConsoleChatKey:
            _WatchChatAndMenu(menu);
            if (frame > stepFrame + TwoPlayersHeldFrames && now - typed > TwoPlayersHeld)
            {
                run->consoleLine = g_ConsoleManager->GetInputLine();
                _CompareMachine(logic);
                UserInput::Tap(SDL_SCANCODE_GRAVE, "`");
                Next();
            }
            break;
        case StepConsoleCloses:
            run->menuStayedAway = run->menuStayedAway && menu->GetDialogDepth() == 0 && menu->IsGameUIShowing();
            if (!g_ConsoleManager->IsShown() && waited)
            {
                run->consoleClosed = true;
                run->chatShutAfter = _ChatShut(menu);
                // The menu key, now the game's again, opens the game's menu.
                Press(SDL_SCANCODE_ESCAPE);
            }
            break;
        case StepMenuOpens:
        {
            if (KeyUp())
                break;
            TUIItem* multiPlayer = menu->aMenu[0] ? menu->aMenu[0]->FindItem(TName("MainMultiPlayer")) : nullptr;
            if (!menu->IsGameUIShowing() && TakesClicks(multiPlayer) && waited)
            {
                UserInput::Click(multiPlayer);
                Next();
            }
            break;
        }
        case StepMultiPlayerMenu:
        {
            TUIMenu* planks = menu->aMenu[TGameMenuManager::MultiPlayerMenu];
            TUIItem* disconnect = planks ? planks->FindItem(TName("MultiPlayerDisconnect")) : nullptr;
            if (Settled(planks) && TakesClicks(disconnect) && waited)
            {
                UserInput::Click(disconnect);
                Next();
            }
            break;
        }
        case StepLeaving:
            if (!multi->IsConnected())
            {
                run->left = true;
                run->stateAfterLeave = multi->clientState;
                Next();
            }
            break;
        case StepHostHeard:
        {
            const std::string log = second->Log();
            const size_t leave = log.find("TServerDisconnect::Process(): playerid=1");
            // Both lines are looked for after the leave line, so an earlier line of the same
            // wording can't pass for them. The whole log is kept because the test compares the
            // times of these lines.
            if (leave != std::string::npos &&
                log.find("TMultiPlayerGameManager::OnServerDisconnect(): ", leave) != std::string::npos &&
                log.find("has left the game", leave) != std::string::npos)
            {
                run->hostLogAfterLeave = log;
                Close();
            }
            break;
        }
        case StepCreate:
        {
            TUIItem* screen = _Screen("MultiPlayerCreateServer");
            TUIMenu* actions = menu->aMenu[TGameMenuManager::CreateActionMenu];
            if (screen && menu->GetTopDialog() == screen && Settled(screen) && actions && waited)
            {
                // The slider's maximum limits the levels on offer: below 1 the second level can't
                // be chosen, and the step keeps waiting instead of creating a game on the wrong
                // one.
                auto* map = static_cast<TUISlider*>(screen->FindItem(TName("MapSlider")));
                if (!map || map->maximum < TwoPlayersMapStep)
                    break;
                map->value = TwoPlayersMapStep;
                // The value is set directly, so the listeners on the list are called by hand to
                // learn of the new map.
                map->valueChangedList.Fire(map);
                UserInput::Click(actions->FindItem(TName("CreateTitle")));
                Next();
            }
            break;
        }
        case StepHostLevel:
            if (logic->GetLevel() == TwoPlayersLevel && !(menu->pFader && menu->pFader->IsVisible()) && waited)
            {
                // The joiner starts only now that the level is up, because its start-up lines
                // connect straight to this host.
                second->Start(secondLines, afterLoop);
                secondStarted = true;
                Next();
            }
            break;
        case StepSecondJoins:
        {
            // The joiner plays, has had the full state and sits in its
            // machine, as the host sees it.
            const TNetPlayer* joiner = multi->GetPlayer(1);
            bool seated = second->Logged(TwoPlayersNoFreeMachine);
            for (int i = 0; i < logic->GetMachineRecordCount(); ++i)
                seated = seated || logic->GetMachineRecord(i)->GetControlPlayerId() == 1;
            if (joiner && joiner->state == TNetPlayer::StatePlaying && second->Logged(TwoPlayersJoined) &&
                OwnLog().find("TServerFullSync::Process(): playerid=1") != std::string::npos && seated && waited)
            {
                // The players look around a while before the truck moves:
                // on the joiner's machine the resting trailer goes to sleep.
                if (seatedAt == std::chrono::steady_clock::time_point{})
                    seatedAt = now;
                // seatedAt is set in the first frame that passes and not moved afterwards, so the
                // eight seconds run from there and not from each frame.
                if (now - seatedAt > TwoPlayersLookAround)
                    Press(SDL_SCANCODE_7);
            }
            break;
        }
        case StepTakeTruck:
        {
            if (KeyUp())
                break;
            TGameVehicle* record = logic->GetMachineRecord(TGameLogicManager::MachineTruck);
            if (logic->GetActiveMachine() == TGameLogicManager::MachineTruck && record &&
                record->GetControlPlayerId() == 0)
            {
                run->truckMachine = logic->GetActiveMachine();
                // B is pressed only for a latched handbrake. If it is off already the script goes
                // on without the key, since StepRelease finds nothing to wait for.
                if (_Latched(logic))
                    Press(SDL_SCANCODE_B);
                else
                    Next();
            }
            break;
        }
        case StepRelease:
            if (KeyUp())
                break;
            if (!_Latched(logic))
            {
                const TTruckAutopilot& truck = *logic->GetTruck();
                // Place and time are taken before W goes down, so the distance and the seconds
                // both count from the standing truck.
                start = TwoPlayersPlaceOf(*truck.pBody->pNode);
                driveStart = g_Timer->GetGameTime();
                Hold(SDL_SCANCODE_W, true);
                Next();
            }
            break;
        case StepDrive:
        {
            const TTruckAutopilot& truck = *logic->GetTruck();
            run->secondsDriven = g_Timer->GetGameTime() - driveStart;
            // The straight line from the start, not the way driven: a truck that went in a circle
            // would show little. The last frame's values stay in the record.
            run->distanceDriven = TwoPlayersApart(TwoPlayersPlaceOf(*truck.pBody->pNode).at, start.at);
            if (run->secondsDriven >= TwoPlayersDriveSeconds)
            {
                Hold(SDL_SCANCODE_W, false);
                stillSince = -1.0f;
                Next();
            }
            break;
        }
        case StepStop:
        {
            const TTruckAutopilot& truck = *logic->GetTruck();
            const float gameTime = g_Timer->GetGameTime();
            // The speed's size counts, so rolling back isn't standing still. One faster frame
            // starts the count again: still from 40, moving at 43, still from 44 gives the end at
            // 49.
            const bool still = truck.pVehicle && std::fabs(truck.pVehicle->drivingParam.speed) < TwoPlayersStill;
            if (!still)
                stillSince = -1.0f;
            else if (stillSince < 0.0f)
                stillSince = gameTime;
            if (stillSince >= 0.0f && gameTime - stillSince >= TwoPlayersStillSeconds)
            {
                // The host's places are noted first, then the joiner is ended and only after that
                // its save is read, because the file is written on the joiner's way out.
                _NoteTruck(logic);
                // The joiner saves its game after its main loop.
                run->secondExit = second->End();
                run->joinerSave = second->File("mp");
                Close();
            }
            break;
        }
        default:
            break;
        }
    }

    // A started program that ended by itself closes the run at once.
    bool _ProgramEnded()
    {
        if (second && secondStarted && second->Ended())
        {
            run->programEnded = "the second program ended by itself at step " + std::to_string(step) + ": " +
                                second->Ending();
            Close();
            return true;
        }
        return false;
    }

    // Shut means that no item takes typed text and the chat's entry, if there is one, is hidden
    // and empty; a letter that slipped in would still show in its length.
    bool _ChatShut(TGameMenuManager* menu) const
    {
        auto* chat = dynamic_cast<TUIChat*>(menu->hud.pChatMessages);
        TUIEdit* entry = chat ? chat->GetEntry() : nullptr;
        return g_UIState.pTextInputItem == nullptr && (!entry || (!entry->IsVisible() && entry->GetLength() == 0));
    }

    static bool _Latched(TGameLogicManager* logic)
    {
        const TVehicle* vehicle = logic->GetMachineVehicle(TGameLogicManager::MachineTruck);
        return vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched);
    }

    // Looks up the machine noted in StepTakeLifter; null when it has no vehicle or body, and the
    // callers then leave their value as it was.
    const TNode* _Chassis(TGameLogicManager* logic) const
    {
        const TVehicle* vehicle = logic->GetMachineVehicle(run->machine);
        return vehicle && vehicle->pBody ? vehicle->pBody->pNode : nullptr;
    }

    void _NoteMachine(TGameLogicManager* logic)
    {
        if (const TGameVehicle* record = logic->GetMachineRecord(run->machine))
            keysBefore = record->keys;
        handbrakeBefore = logic->IsHandbrakeOn();
        if (const TNode* chassis = _Chassis(logic))
            chassisBefore = TwoPlayersPlaceOf(*chassis);
    }

    void _WatchChatAndMenu(TGameMenuManager* menu)
    {
        run->chatShut = run->chatShut && _ChatShut(menu);
        run->menuStayedAway = run->menuStayedAway && menu->GetDialogDepth() == 0 && menu->IsGameUIShowing();
    }

    void _CompareMachine(TGameLogicManager* logic)
    {
        TGameVehicle* record = logic->GetMachineRecord(run->machine);
        run->keysKept = run->keysKept && record && std::memcmp(&record->keys, &keysBefore, sizeof(keysBefore)) == 0;
        run->handbrakeKept = logic->IsHandbrakeOn() == handbrakeBefore;
        if (const TNode* chassis = _Chassis(logic))
            run->machineMoved = TwoPlayersApart(TwoPlayersPlaceOf(*chassis).at, chassisBefore.at);
    }

    // The truck's bodies as they stand on the host; the truck crane's body
    // tree depth first, as its saved chunk holds it (the arm body's subtree
    // is one mark).
    void _NoteTruck(TGameLogicManager* logic)
    {
        const TTruckAutopilot& truck = *logic->GetTruck();
        run->tractor = TwoPlayersPlaceOf(*truck.pBody->pNode);
        run->trailer = TwoPlayersPlaceOf(*truck.pTrailerBody->pNode);
        const TCrane* crane = logic->GetMachineCrane(TGameLogicManager::MachineTruckCrane);
        if (TNode* root = crane ? crane->GetBodyTreeRoot() : nullptr)
            _NoteCraneBodies(root);
    }

    // The three lists grow together, one entry per body, and the test walks the saved chunk by the
    // same index, so the order matters. Nodes without a body are passed through to their children.
    // For a root body with the children MainArmBody and B, where the arm has a child C, the
    // entries are root, arm, B.
    void _NoteCraneBodies(TNode* node)
    {
        if (TDynamicsBody* body = NodeBody(node))
        {
            static const TName arm("MainArmBody");
            run->craneBodies.push_back(TwoPlayersPlaceOf(*node));
            run->craneArm.push_back(node->name == arm);
            run->craneDynamic.push_back(body->GetDynamic() != 0);
            if (node->name == arm)
                return;
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            _NoteCraneBodies(node->GetChild(i));
    }

    static TUIItem* _Screen(const char* name)
    {
        TGameMenuManager* menu = g_GameMenuManager;
        return menu->pModalLayer ? menu->pModalLayer->FindItem(TName(name)) : nullptr;
    }
    // For the steps after StepJoinScreen, which has seen the screen up; the screen isn't checked
    // for null here.
    static TUIGrid* _Grid() { return static_cast<TUIGrid*>(_Screen("MultiPlayerJoinServer")->FindItem(TName("Grid"))); }
    static TUIItem* _JoinAction(const char* name)
    {
        TUIMenu* actions = g_GameMenuManager->aMenu[TGameMenuManager::JoinActionMenu];
        return actions ? actions->FindItem(TName(name)) : nullptr;
    }

    bool secondStarted = false;
    std::chrono::steady_clock::time_point refreshed = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point typed = std::chrono::steady_clock::now();
    TInputState keysBefore{};
    bool handbrakeBefore = false;
    TTwoPlayersPlace chassisBefore;
    TTwoPlayersPlace start;
    std::chrono::steady_clock::time_point seatedAt{};
    float driveStart = 0.0f;
    float stillSince = -1.0f;
};

TTwoPlayersScript s_TwoPlayersScript;

} // namespace

const TTwoPlayersRun& RunTwoPlayers(TTwoPlayersPart part)
{
    static TTwoPlayersRun run;
    // The static makes the run happen once per process. The first caller's part decides; a later
    // call with the other part gets the same record, whose part field tells the caller which one
    // was played.
    static const bool ran = [part] {
        run.part = part;
        // Queries of LAN discovery stay on this machine.
        EnvironmentOverride broadcastAddress("TIMBERFALL_LAN_BROADCAST", "127.255.255.255");
        // Made first: a temporary folder becomes the current one, which
        // must be this program's.
        TSecondProgram second;
        TemporaryFolder folder;
        // Both programs get the same port lines, this one through its start-up script and the
        // other through secondLines; with different ones they wouldn't meet.
        const std::string ports = MultiPlayerPorts(MultiPlayerFreePort(), MultiPlayerFreePort());
        ShippedStartUp::CopyData(folder.Path(), {"data/level1.data", "data/level2.data"});
        {
            std::string lines = ports;
            // Creating a game on level 2 needs the level open for the map slider; joining one
            // doesn't use the slider.
            if (part == TTwoPlayersPart::Drive)
                lines += OpenAllLevelsLines;
            InsertStartUpLines(folder.Path(), lines);
        }
        s_TwoPlayersScript.run = &run;
        s_TwoPlayersScript.part = part;
        s_TwoPlayersScript.second = &second;
        s_TwoPlayersScript.folder = folder.Path();
        s_TwoPlayersScript.afterLoop = "game.save \"mp\"\n";
        s_TwoPlayersScript.secondLines =
            ports + (part == TTwoPlayersPart::Join
                         ? "resource.load \"data/level2.data\"\nnetwork.create \"Lan Host\"\n"
                         : "network.join 127.0.0.1\n");
        const ShippedStartUp::TResult result = s_TwoPlayersScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        // -1 means that no step has ended the second program, as in the Join part or after a run
        // that stopped early. Its log is read after that, with its closing lines in it.
        if (run.secondExit == -1)
            run.secondExit = second.End();
        run.secondLog = second.Log();
        s_TwoPlayersScript.run = nullptr;
        // The second program is a local of this function while the script lives on, so the pointer
        // mustn't outlast the run.
        s_TwoPlayersScript.second = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
