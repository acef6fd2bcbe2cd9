// Entering and leaving levels: the requests the menus make, carried out at
// the next update once the level's repository is in, and what the game
// binds and finds in each level that loads.
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TCraneManager.h"

#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "game/logic/GameSession.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/player/TPlayerSavedGame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The game logic's action that fills each machine control slot.
int ControlAction(int slot)
{
    // The match is by text, so the two tables may list their names in different orders. The first
    // equal name wins, and its index also addresses aAction.
    for (int i = 0; i < TGameLogicManager::ActionCount; ++i)
        if (std::strcmp(TGameLogicManager::ActionNames[i], TMachineControls::Names[slot]) == 0)
            return i;
    return -1;
}

// Without a resource manager nothing is requested, yet the callers have already stored their
// pending request.
void RequestLevel(int32_t levelCode)
{
    char name[TGameLogicManager::LevelNameSize];
    TGameLogicManager::FormatLevelName(levelCode, name);
    if (g_ResourceManager)
        g_ResourceManager->RequestRepository(name);
}

} // namespace

// Turns a level code into its repository name. The sign selects the bonus variant and a magnitude
// above 20 selects the tutorials, counted from 1 again: 7 gives "data/level7.data", -3 gives
// "data/level3_bonus.data", 20 still gives "data/level20.data" and 23 gives
// "data/level_tutorial3.data".
void TGameLogicManager::FormatLevelName(int32_t levelCode, char (&name)[LevelNameSize])
{
    // The magnitude of the most negative code is not representable: taken
    // as unsigned it still formats.
    const uint32_t magnitude = levelCode < 0 ? 0u - static_cast<uint32_t>(levelCode) : static_cast<uint32_t>(levelCode);
    const bool tutorial = magnitude > 20;
    std::snprintf(name, LevelNameSize, "data/level%s%u%s.data", tutorial ? "_tutorial" : "",
                  tutorial ? magnitude - 20 : magnitude, levelCode < 0 ? "_bonus" : "");
}

// Stores the request and its arguments for _ActOnRequest. The profile pointer is kept, not copied,
// so the profile must outlive the level: LeaveLevel still reads it.
void TGameLogicManager::StartLevel(TPlayerProfile* profile, int32_t levelCode, int32_t freePlay)
{
    gameState.currentProfile = profile;
    gameState.pendingRequest = TGameState::RequestStartLevel;
    gameState.levelCode = levelCode;
    gameState.inGame = 1;
    gameState.freePlay = freePlay;
    SetTutorialPage(0);
    RequestLevel(levelCode);
}

// Unlike StartLevel this leaves inGame as it was, since the load can still fail; _LoadSavedGame
// sets it after a successful load.
void TGameLogicManager::JoinLevel(TPlayerSavedGame* savedGame, int32_t levelCode)
{
    SetTutorialPage(0);
    gameState.currentProfile = savedGame ? savedGame->owner : nullptr;
    gameState.savedGameToLoad = savedGame;
    gameState.pendingRequest = TGameState::RequestLoadSavedGame;
    // Held apart from gameState.levelCode, which takes this value after the load has succeeded.
    joinLevelCode = levelCode;
    RequestLevel(levelCode);
}

int TGameLogicManager::LeaveLevel()
{
    // The profile is updated before the pointer and inGame are cleared below, because both are
    // tested here. Outside a level, or without a profile, nothing is written back.
    if (gameState.inGame && gameState.currentProfile)
        parameters.UpdateProfile(dynamic_cast<TFernhollowPlayerProfile*>(gameState.currentProfile), 0);
    gameState.currentProfile = nullptr;
    gameState.inGame = 0;
    SetTutorialPage(0);
    GameMenu()->ShowMenu(TMenuView::Menu, TMenuSwitch::Unforced);
    return 0;
}

TPlayerProfile* TGameLogicManager::_SelectedProfile()
{
    if (!g_PlayerProfileManager)
        return nullptr;
    return g_PlayerProfileManager->GetProfile(g_PlayerProfileManager->GetSelectedIndex());
}

// Carries out one stored request. The request is cleared near the end, so the handlers and the
// tree and log setup run once per request and later updates return at the first test.
void TGameLogicManager::_ActOnRequest()
{
    if (gameState.pendingRequest == TGameState::RequestNone)
        return;
    // This has to come before the game type is read below: the starting machine and the tree and
    // log setup both follow from that value.
    if (gameState.freePlay)
        parameters.gametype = TGameType::Free;
    const int32_t gametype = parameters.gametype;
    switch (gameState.pendingRequest)
    {
    case TGameState::RequestLeave:
        gameState.inGame = 0;
        break;
    case TGameState::RequestStartLevel:
        _StartSinglePlayer(gametype);
        break;
    case TGameState::RequestLoadSavedGame:
        _LoadSavedGame();
        break;
    default:
        break;
    }
    GameMenu()->HideFader();
    gameState.pendingRequest = TGameState::RequestNone;
    _PrepareTreesAndLogs(gametype);
}

void TGameLogicManager::_PrepareTreesAndLogs(int32_t gametype)
{
    // Enabling comes before the felling loop further down, which skips trees with cutting
    // disabled. In free play no tree is left out there for that reason.
    if (gameState.freePlay)
        for (int i = 0; i < trees.Count(); ++i)
            trees[i].EnableCutting(1);
    const TGameType& type = TGameType::Of(gametype);
    if (type.startsWithLogsOut)
    {
        for (int i = 0; i < trunks.Count(); ++i)
        {
            trunks[i].Spawn();
            trunks[i].Release();
        }
    }
    if (type.startsWithTreesDown)
    {
        for (int i = 0; i < trees.Count(); ++i)
        {
            if (!trees[i].cuttingenabled)
                continue;
            // Falling and landing follow each other directly, so the tree is down before the
            // level's first steps and no fall is played over several updates.
            trees[i].StartFall();
            trees[i].Land();
        }
    }
}

// A game type with a fixed machine decides alone. Otherwise the first initialized one in the order
// cutter, feller, puller, lifter is taken, so a level with a puller and a lifter but neither of
// the first two starts in the puller. The sawmill crane is the fallback and is not tested here.
int TGameLogicManager::_StartingMachine(int32_t gametype) const
{
    const int fixed = TGameType::Of(gametype).startingMachine;
    if (fixed != TGameType::AnyMachine)
        return fixed;
    if (GetCutter()->initialized)
        return MachineCutter;
    if (GetFeller()->initialized)
        return MachineFeller;
    if (GetPuller()->initialized)
        return MachinePuller;
    if (GetLifter()->initialized)
        return MachineLifter;
    return MachineSawmillCrane;
}

void TGameLogicManager::_StartSinglePlayer(int32_t gametype)
{
    SwitchMachine(_StartingMachine(gametype), 0);
    gameState.inGame = 1;
    // The cast gives null both for a missing profile and for one of another type; either way the
    // level starts without being counted.
    if (auto* profile = dynamic_cast<TFernhollowPlayerProfile*>(gameState.currentProfile))
    {
        ++profile->gamesStarted;
        if (g_PlayerProfileManager)
            g_PlayerProfileManager->SaveProfile(profile);
    }
    vehicleRegistration = 1;
}

void TGameLogicManager::_LoadSavedGame()
{
    TPlayerSavedGame* savedGame = gameState.savedGameToLoad;
    // Cleared before the load is tried, so neither outcome leaves the pointer behind for a later
    // request.
    gameState.savedGameToLoad = nullptr;
    // Load answers 0 for success. A missing saved game takes the same way out as a failed load:
    // back to the menu first, then the failure message.
    if (!savedGame || savedGame->Load(0) != 0)
    {
        LeaveLevel();
        GameMenu()->ShowLoadFailed();
        return;
    }
    // The load brought the saved level's parameters.
    gameState.freePlay = parameters.gametype == TGameType::Free;
    gameState.levelCode = joinLevelCode;
    gameState.inGame = 1;
}

void TGameLogicManager::OnClusterLoad()
{
    // The order matters: _HandOutControls passes on the pointers that _BindActions has just
    // fetched, and the test of pSawmillEntrance below needs the result of _FindNodes.
    _CheckMachines();
    _BindActions();
    _HandOutControls();
    _FindNodes();
    // The old cluster's objects are gone: the table never keeps them, also
    // when this cluster registers nothing.
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->ClearSyncObjects();
    // The entrance node marks a playable level. Without it nothing is registered for
    // synchronisation, and the error is logged just for clusters that do bring orbit cameras.
    if (!pSawmillEntrance)
    {
        // The menus' repositories bring no level: no orbit camera.
        if (orbitCameras.Count() > 0)
            LOG_ERROR("TGameLogicManager::OnClusterLoad(): error: ",
                      "'SawmillEntranceLocator': undeclared node (fernhollow will not function).");
        return;
    }
    _RegisterSyncObjects();
    // Continuing a saved game would replace the game the others joined.
    if (g_MultiPlayerManager && g_MultiPlayerManager->IsServer())
        GameMenu()->WithdrawContinue();
}

void TGameLogicManager::_BindActions()
{
    // A cluster without any input actions (the engine's own repository)
    // leaves them unbound; one that has actions must declare the game's.
    const bool declared = g_InputManager && g_InputManager->GetActionCount() > 0;
    // Undeclared actions are set to null rather than left alone, which drops pointers from the
    // previous cluster. _Pressed and _Down test for null and report such an action as not pressed.
    for (int i = 0; i < ActionCount; ++i)
        aAction[i] = declared ? g_InputManager->CreateAction(TName(ActionNames[i])) : nullptr;
}

void TGameLogicManager::_HandOutControls()
{
    for (int slot = 0; slot < TMachineControls::SlotCount; ++slot)
    {
        const int action = ControlAction(slot);
        controls.aAction[slot] = action >= 0 ? aAction[action] : nullptr;
    }
    // The machines receive the pointers by assignment, so after another binding this function must
    // run again or they keep the old actions.
    GetCutter()->controls = controls;
    GetChipTruck()->controls = controls;
    GetFeller()->controls = controls;
    GetLifter()->gear.controls = controls;
    GetPuller()->gear.controls = controls;
    GetTruck()->controls = controls;
    // The manager is tested in the loop condition, so without one the body is skipped; a crane the
    // level lacks is skipped as well.
    for (int i = 0; g_CraneManager && i < 2; ++i)
        if (TCrane* crane = g_CraneManager->GetCrane(i))
            crane->controls = controls;
}

void TGameLogicManager::_FindNodes()
{
    auto find = [](const char* name) { return g_NodeManager ? g_NodeManager->FindNode(TName(name)) : nullptr; };
    pSawmillEntrance = find("SawmillEntranceLocator");
    pSawmillLights = find("Sawmill_Lights");
    pFactoryLights = find("Factory_Lights");
    pTruckCraneLights1 = find("TruckCraneLights1");
    pTruckCraneLights2 = find("TruckCraneLights2");
    // Lights are optional: a name that is not found leaves a null pointer, which is passed over
    // here.
    for (TNode* light : {pSawmillLights, pFactoryLights, pTruckCraneLights1, pTruckCraneLights2})
        if (light)
            light->Enable(TNode::Off, TNode::Own);
}

// The order of these calls is part of the agreement between peers. With 11 records and 40 trees,
// the parameters are added 12th, the first tree 13th and the first log 53rd; moving a loop or
// skipping an element on one peer would shift what follows.
void TGameLogicManager::_RegisterSyncObjects()
{
    if (!g_MultiPlayerManager)
        return;
    // Every peer numbers them alike: records, parameters, trees, logs.
    for (int i = 0; i < machineRecords.Count(); ++i)
        g_MultiPlayerManager->AddSyncObject(&machineRecords[i]);
    g_MultiPlayerManager->AddSyncObject(&parameters);
    for (int i = 0; i < trees.Count(); ++i)
        g_MultiPlayerManager->AddSyncObject(&trees[i]);
    // Logs still in the pool are added too, so the numbering does not depend on which logs are
    // out.
    for (int i = 0; i < trunks.Count(); ++i)
        g_MultiPlayerManager->AddSyncObject(&trunks[i]);
}
