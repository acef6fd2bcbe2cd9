/*
 * Carries multiplayer requests to the program's global managers and hands back plain answers.
 * Where a manager is tested and found absent, the call does nothing or returns a neutral value
 * such as 0, null, -1 or an empty text. Begin must have registered this object before
 * OnRepositoryLoad can record a name, and GetRepositoryName prefers that record to the resource
 * manager's own answer. For a joining player, StartJoinedLevel sets the in-game flag, which
 * LoadGame then keeps over the one in the stream.
 */
#include "netgame/TProgramGameServices.h"

#include "core/system/WideText.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/props/TProp.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIChat.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "netgame/TMultiPlayerGameManager.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <cstring>
#include <iterator>

namespace {

// Lines typed into the HUD's chat box leave through the multiplayer game.
int SendTypedChat(const char16_t* text)
{
    // Without a multiplayer game the line is dropped and the answer is 1, as in SaveGame and
    // LoadGame without their manager.
    return g_MultiPlayerGameManager ? g_MultiPlayerGameManager->SendChat(text) : 1;
}

// The comma expression stores the function pointer during static initialization and then yields
// true. The bool exists only to give that assignment a place to run, which is why it may stay
// unused.
[[maybe_unused]] const bool s_ChatSenderInstalled = (TUIChat::sendChat = &SendTypedChat, true);

} // namespace

TProgramGameServices& TProgramGameServices::Instance()
{
    // There must be one object, because Begin registers its address with the resource manager and
    // the texts returned by GetText and GetRepositoryName can live inside it.
    static TProgramGameServices services;
    return services;
}

void TProgramGameServices::LeaveLevel()
{
    if (g_GameLogicManager)
        g_GameLogicManager->LeaveLevel();
}

int32_t TProgramGameServices::GetLevel()
{
    return g_GameLogicManager ? g_GameLogicManager->GetLevel() : 0;
}

void TProgramGameServices::StartJoinedLevel()
{
    if (!g_GameLogicManager)
        return;
    TGameState& state = g_GameLogicManager->gameState;
    // Cleared first, so that without a profile manager the state holds null and not the profile of
    // an earlier game.
    state.currentProfile = nullptr;
    if (g_PlayerProfileManager)
        state.currentProfile = g_PlayerProfileManager->GetProfile(g_PlayerProfileManager->GetSelectedIndex());
    // This only records the request; the level is not started inside this call.
    state.pendingRequest = TGameState::RequestStartLevel;
    state.inGame = 1;
}

TSyncObject* TProgramGameServices::GetGameParameters()
{
    // The pointer leads into the game logic manager itself, so it must not be kept beyond that
    // manager's life.
    return g_GameLogicManager ? &g_GameLogicManager->parameters : nullptr;
}

TGameVehicle* TProgramGameServices::GetMachineRecord(int machine)
{
    return g_GameLogicManager ? g_GameLogicManager->GetMachineRecord(machine) : nullptr;
}

void TProgramGameServices::ShowMenu(TMenuView view, TMenuSwitch force)
{
    GameMenu()->ShowMenu(view, force);
}

void TProgramGameServices::SetMenuAfterRebuild(TMenuView view)
{
    // Any view other than Menu clears the flag, so a later call can undo an earlier one.
    if (g_GameMenuManager)
        g_GameMenuManager->showMenuAfterRebuild = view == TMenuView::Menu ? 1 : 0;
}

void TProgramGameServices::AddChatLine(const char16_t* text, const char16_t* name, int colour)
{
    if (g_GameMenuManager)
        g_GameMenuManager->AddChatLine(text, name ? name : u"", colour);
}

const char16_t* TProgramGameServices::GetText(const char* textId)
{
    if (g_LocalizationManager)
        return g_LocalizationManager->GetText(TName(textId), 0);
    // Without texts the id stands for itself, widened as the localization
    // widens it, cut to fit.
    const int capacity = static_cast<int>(std::size(widened));
    // One element is kept for the terminator: with 128 elements, an id of 200 characters is cut to
    // 127.
    const int length = static_cast<int>(strnlen(textId, static_cast<size_t>(capacity - 1)));
    __ToWide(widened, capacity, textId, length);
    // This buffer is shared by all fallback calls, so the next one overwrites the text; a caller
    // that needs it longer must copy it.
    return widened;
}

bool TProgramGameServices::GetSelectedProfileName(char16_t (&name)[NameCapacity])
{
    if (!g_PlayerProfileManager)
        return false;
    const TPlayerProfile* profile = g_PlayerProfileManager->GetProfile(g_PlayerProfileManager->GetSelectedIndex());
    if (!profile)
        return false;
    int length = 0;
    // Copying stops at the stored count, at a zero character inside it, or one short of the
    // capacity, whichever comes first. The terminator below therefore always fits, and a name that
    // is too long is cut but still answers true.
    for (; length < profile->name.Count() && length < NameCapacity - 1 && profile->name[length]; ++length)
        name[length] = profile->name[length];
    name[length] = 0;
    return true;
}

void TProgramGameServices::Begin()
{
    // Without a resource manager listening stays false, so a later call can still register; once
    // it is true, further calls cannot add this object twice.
    if (listening || !g_ResourceManager)
        return;
    g_ResourceManager->AddMethod(this);
    listening = true;
}

void TProgramGameServices::OnRepositoryLoad(const char* name)
{
    // A null name empties the record, which sends GetRepositoryName back to the resource manager.
    // strncpy writes no terminator when the name fills all 127 places, so the next line sets the
    // last one.
    std::strncpy(loaded, name ? name : "", sizeof(loaded) - 1);
    loaded[sizeof(loaded) - 1] = '\0';
}

const char* TProgramGameServices::GetRepositoryName()
{
    // The result points into the record itself, so its text changes with the next repository load.
    if (loaded[0])
        return loaded;
    if (!g_ResourceManager)
        return "";
    const TName* name = g_ResourceManager->GetRepositoryName();
    const char* text = name ? name->asChar() : nullptr;
    return text ? text : "";
}

void TProgramGameServices::RequestRepository(const char* name)
{
    // The record in loaded is untouched here; it changes when OnRepositoryLoad is called.
    if (g_ResourceManager)
        g_ResourceManager->RequestRepository(name);
}

int TProgramGameServices::SaveGame(TStream& stream)
{
    if (!g_GameLogicManager)
        return 1;
    // LoadGame builds its context with 0 in place of this 1 but with the same patch level; keep
    // the two levels equal.
    TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    return g_GameLogicManager->OnSaveGame(context);
}

int TProgramGameServices::LoadGame(TStream& stream)
{
    if (!g_GameLogicManager)
        return 1;
    // The host's flag says whether its own player plays; this player plays
    // since its join started the level, whatever the host's says.
    TGameState& state = g_GameLogicManager->gameState;
    const int32_t inGame = state.inGame;
    TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
    const int result = g_GameLogicManager->OnLoadGame(context);
    // Restored before anyone sees the result, so a load that fails keeps the flag too.
    state.inGame = inGame;
    return result;
}

int TProgramGameServices::GetMachineCount()
{
    return g_GameLogicManager ? g_GameLogicManager->GetMachineRecordCount() : 0;
}

int TProgramGameServices::GetTreeCount()
{
    return g_GameLogicManager ? g_GameLogicManager->GetTreeCount() : 0;
}

int TProgramGameServices::GetTrunkCount()
{
    return g_GameLogicManager ? g_GameLogicManager->GetTrunkCount() : 0;
}

bool TProgramGameServices::IsMachineAttached(int machine)
{
    // A vehicle alone is enough. Without one, the machine needs both a record and a crane, and the
    // crane is looked up only once the record is found.
    return HasMachineVehicle(machine) || (g_GameLogicManager && g_GameLogicManager->GetMachineRecord(machine) &&
                                          g_GameLogicManager->GetMachineCrane(machine));
}

bool TProgramGameServices::HasMachineVehicle(int machine)
{
    return g_GameLogicManager && g_GameLogicManager->GetMachineVehicle(machine);
}

int TProgramGameServices::GetActiveMachine()
{
    // The fallback is -1 and not the 0 used for the counts, so it cannot be taken for machine 0.
    return g_GameLogicManager ? g_GameLogicManager->GetActiveMachine() : -1;
}

void TProgramGameServices::SetFrontLights(int machine, bool on)
{
    // The pointer is null both without a manager and without a vehicle, so one test covers both.
    // ResetMachine and SetSteeringLock work the same way.
    if (TVehicle* vehicle = g_GameLogicManager ? g_GameLogicManager->GetMachineVehicle(machine) : nullptr)
        vehicle->SetFrontLights(on ? 1 : 0);
}

void TProgramGameServices::CutterAction()
{
    if (g_GameLogicManager)
        g_GameLogicManager->GetCutter()->OnAction(*g_GameLogicManager);
}

void TProgramGameServices::FellerAction()
{
    if (g_GameLogicManager)
        g_GameLogicManager->GetFeller()->OnAction(*g_GameLogicManager);
}

void TProgramGameServices::ResetMachine(int machine)
{
    if (TVehicle* vehicle = g_GameLogicManager ? g_GameLogicManager->GetMachineVehicle(machine) : nullptr)
        vehicle->ResetToStartPosition();
}

void TProgramGameServices::StartCut()
{
    if (!g_GameLogicManager)
        return;
    // The cut start of the cutter's own action, as another player's cutter
    // made it: the animation keeps its looping.
    TCutter* cutter = g_GameLogicManager->GetCutter();
    if (cutter->pAniCutting)
        cutter->pAniCutting->Play(-1);
    // Reset even when there is no cutting animation to play.
    cutter->treeTarget = -1;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->StartCutterSaw(cutter->pCutterLocator);
}

void TProgramGameServices::SetSteeringLock(int machine, int value)
{
    if (TVehicle* vehicle = g_GameLogicManager ? g_GameLogicManager->GetMachineVehicle(machine) : nullptr)
        vehicle->SetSteeringLock(static_cast<float>(value));
}

void TProgramGameServices::SetJointLock(int value)
{
    if (g_GameLogicManager)
        g_GameLogicManager->GetPuller()->SetJointLock(*g_GameLogicManager, value);
}

void TProgramGameServices::ToggleCraneLights(int machine, int value)
{
    // Any nonzero value is passed on as true, so 1 and 2 act alike.
    if (g_GameLogicManager)
        TCrane::ToggleLights(*g_GameLogicManager, g_GameLogicManager->GetMachineCrane(machine), value != 0);
}

void TProgramGameServices::ShowWarning(const char* textId)
{
    GameMenu()->ShowWarning(textId);
}

void TProgramGameServices::OpenFork()
{
    if (!g_GameLogicManager)
        return;
    TFeller* feller = g_GameLogicManager->GetFeller();
    feller->OpenFork();
    // Cleared after the call, so OpenFork still runs with the old tree number in place.
    feller->treeInHand = -1;
}

void TProgramGameServices::CloseFork()
{
    if (!g_GameLogicManager)
        return;
    TFeller* feller = g_GameLogicManager->GetFeller();
    feller->CloseFork();
    // Set last, so it replaces whatever state CloseFork may leave behind.
    feller->fellerState = TFeller::StateGrabbing;
}

namespace {

// Switches off the node only. The prop and its tree or trunk are not removed, and a missing prop
// or node is simply skipped.
void HideProp(TProp* prop)
{
    if (prop && prop->pNode)
        prop->pNode->Enable(TNode::Off, TNode::Own);
}

} // namespace

void TProgramGameServices::HideTree(int tree)
{
    if (TTree* found = g_GameLogicManager ? g_GameLogicManager->GetTree(tree) : nullptr)
        HideProp(found->pProp);
}

void TProgramGameServices::HideTrunk(int trunk)
{
    if (TTrunk* found = g_GameLogicManager ? g_GameLogicManager->GetTrunk(trunk) : nullptr)
        HideProp(found->pProp);
}

void TProgramGameServices::ReleaseMachine(int machine)
{
    if (g_GameLogicManager)
        g_GameLogicManager->_ReleaseMachine(machine);
}

void TProgramGameServices::SwitchVehicleEngine(int machine, int previous)
{
    // Concerns sound alone; the game logic manager's active machine is not changed here.
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->SwitchVehicleEngine(machine, previous);
}

void TProgramGameServices::StartTreeFall(int tree)
{
    // Starts the fall without hiding the tree; that is left to HideTree.
    if (TTree* found = g_GameLogicManager ? g_GameLogicManager->GetTree(tree) : nullptr)
        found->StartFall();
}
