// What players do to shared objects in a running game: control of
// synchronised objects asked for, granted, denied and given up; machine
// lights; special actions; and the key states a client's machines send.
#include "netgame/TMultiPlayerGameManager.h"

#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "game/logic/TGameVehicle.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/sync/TSyncObject.h"
#include "netgame/ReceivedMessage.h"
#include "netgame/TGameServices.h"

#include <cstring>

namespace {

// The action states ServerKeyInfo's merge clears the down bit of.
constexpr int KeyStatesCleared = 40;

// The index comes unsigned from a message, so one comparison covers both ends: 0 to MachineCount -
// 1 pass, and a value such as 0xFFFFFFFF is refused instead of turning into -1. Callers make this
// test before they cast the index to int.
bool IsMachine(uint32_t index)
{
    return index < static_cast<uint32_t>(TMultiPlayerGameManager::MachineCount);
}

// The message's id and header changed to kind M, the rest kept.
template <class M, class S>
M Relayed(const S& received)
{
    // The copy carries over the fields without naming them, which works because the server and
    // client kinds of a message share a layout. The assert compares sizes alone, so a field moved
    // in one kind has to be moved in the other as well.
    M relay;
    static_assert(sizeof(relay) == sizeof(received), "the same layout");
    std::memcpy(&relay, &received, sizeof(relay));
    // These follow the copy, which has just brought in the received kind's own id and size.
    relay.id = M::Id_;
    relay.size = static_cast<uint16_t>(M::Size_);
    return relay;
}

// Shared by asking for control and giving it up; the kind of message is the caller's choice.
// Nothing changes here on the local object: its controlling player changes when the host's answer
// arrives in TClientControlActivate or TClientControlDeactivate. Returns 0 once the request is
// handed over for sending and 1 when there is no connection or no object.
int SendControlRequest(TMultiPlayerManager* multi, TNetControl message, TSyncObject* object)
{
    if (!multi || !multi->IsConnected() || !object)
        return 1;
    // The slot has to be the local player's own, since the host compares it with the packet's
    // sender before it does anything else with the request.
    message.slot = static_cast<uint32_t>(multi->localPlayerId);
    message.syncIndex = static_cast<uint32_t>(object->GetSyncIndex());
    message.SendToServer(sizeof(message));
    return 0;
}

} // namespace

int TMultiPlayerGameManager::OnRequestControl(TSyncObject* object)
{
    return SendControlRequest(Multi(), NewMessage<TServerControlActivate>(), object);
}

int TMultiPlayerGameManager::OnReleaseControl(TSyncObject* object)
{
    return SendControlRequest(Multi(), NewMessage<TServerControlDeactivate>(), object);
}

// The host's side of the exchange: M is the answer, and slot is the player it concerns, not a
// choice of receiver. It goes out with no skip flag, so a client has to look at the slot to know
// whether the answer is about itself, as TClientControlDenied does.
template <class M>
void TMultiPlayerGameManager::SendControl(uint32_t slot, uint32_t syncIndex)
{
    M message = NewMessage<M>();
    message.slot = slot;
    message.syncIndex = syncIndex;
    message.SendToPlayers(0, -1, sizeof(message));
}

namespace {

// What LookUpControl hands back. The two pointers may be used when result is 0; with 1 or 2 either
// may be null, and the handler returns result as its own.
struct TControlLookup
{
    TNetControl message{};
    TNetPlayer* player = nullptr;
    TSyncObject* object = nullptr;
    int result = 0;
};

// The lookups of a control message: on the host (host set) the slot must
// be the sender's own; then the log line, the slot's record and the object.
template <class M>
TControlLookup LookUpControl(const char* prefix, const TNetworkPacket* packet, bool host)
{
    TControlLookup found;
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    M message;
    if (!game || !g_MultiPlayerManager || !ReadMessage(packet, message))
    {
        found.result = 1;
        return found;
    }
    found.message = message;
    // The sender is checked before the log line and the lookups, so a request made in another
    // player's name ends with 2 and touches no object. A client skips this check, because there
    // the slot names the player the host decided about, not the sender.
    if (host && !game->IsSendersSlot(prefix, packet, message.slot))
    {
        found.result = 2;
        return found;
    }
    if (host)
        LOG_PRINT(prefix, "playerid=%d objectid=%d", static_cast<int>(message.slot),
                  static_cast<int>(message.syncIndex));
    else
        LOG_PRINT(prefix, "objectid=%d", static_cast<int>(message.syncIndex));
    found.object = g_MultiPlayerManager->FindSyncObject(static_cast<int>(message.syncIndex));
    found.player = game->OccupiedPlayer(message.slot);
    // Checked together at the end: an unknown object or an unoccupied slot gives 1, so handlers
    // need no null checks of their own after a result of 0.
    if (!found.object || !found.player)
        found.result = 1;
    return found;
}

} // namespace

// The host decides who controls an object, first come, first served, with -1 standing for nobody.
// If player 2 asks while the value is -1, it becomes 2 and an activation for slot 2 is sent out;
// if player 3 asks next, the value stays 2 and a denial for slot 3 is sent. A repeated request
// from player 2 is denied as well, since the value is no longer -1.
int TServerControlActivate::Process(const TNetworkPacket* packet)
{
    TControlLookup found = LookUpControl<TServerControlActivate>("TServerControlActivate::Process(): ", packet, true);
    if (found.result != 0)
        return found.result;
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    if (found.object->GetControlPlayerId() == -1)
    {
        // The host's own record changes before the answer goes out, so the next request already
        // finds the object taken.
        found.object->SetControlPlayerId(found.player->slot);
        game->SendControl<TClientControlActivate>(static_cast<uint32_t>(found.player->slot), found.message.syncIndex);
    }
    else
    {
        game->SendControl<TClientControlDenied>(found.message.slot, found.message.syncIndex);
    }
    return 0;
}

// Gives an object back on the host. The slot is already known to be the sender's, so comparing it
// with the owner keeps a player from releasing what another one controls.
int TServerControlDeactivate::Process(const TNetworkPacket* packet)
{
    TControlLookup found =
        LookUpControl<TServerControlDeactivate>("TServerControlDeactivate::Process(): ", packet, true);
    if (found.result != 0)
        return found.result;
    const int owner = found.object->GetControlPlayerId();
    // An object nobody controls also ends here: its owner is -1, which no occupied slot equals, so
    // a second release of the same object is logged and answered with 1.
    if (owner != static_cast<int>(found.message.slot))
    {
        LOG_ERROR("TServerControlDeactivate::Process(): error: ", "object owned by %d", owner);
        return 1;
    }
    found.object->SetControlPlayerId(-1);
    g_MultiPlayerGameManager->SendControl<TClientControlDeactivate>(found.message.slot, found.message.syncIndex);
    return 0;
}

// Carries out the host's decision on a client. The previous owner is not looked at: the host has
// settled that already, and a client that refused would differ from the others.
int TClientControlActivate::Process(const TNetworkPacket* packet)
{
    TControlLookup found =
        LookUpControl<TClientControlActivate>("TClientControlActivate::Process(): ", packet, false);
    if (found.result != 0)
        return found.result;
    found.object->SetControlPlayerId(static_cast<int32_t>(found.message.slot));
    return 0;
}

// The slot must still be occupied for the release to be applied, because LookUpControl wants both
// a player and an object even though the new owner is simply -1.
int TClientControlDeactivate::Process(const TNetworkPacket* packet)
{
    TControlLookup found =
        LookUpControl<TClientControlDeactivate>("TClientControlDeactivate::Process(): ", packet, false);
    if (found.result != 0)
        return found.result;
    found.object->SetControlPlayerId(-1);
    return 0;
}

// There is nothing to undo on a denial, as asking for control changed nothing locally. The message
// reaches players other than the one who asked, so the log line is written just where the slot is
// the local player's.
int TClientControlDenied::Process(const TNetworkPacket* packet)
{
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TClientControlDenied message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    const TNetPlayer* player = game->OccupiedPlayer(message.slot);
    if (!player)
        return 1;
    if (player->IsLocal())
        LOG_PRINT("TClientControlDenied::Process(): ", "objectid=%d", static_cast<int>(message.syncIndex));
    return 0;
}

// The host passes a light switch on and sets no light in this handler. The machine index travels
// unchanged and is tested by TClientLights where it is used.
int TServerLights::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerLights::Process(): ";
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TServerLights message;
    if (!game || !ReadMessage(packet, message) || !game->OccupiedPlayer(message.slot))
        return 1;
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    TClientLights relay = Relayed<TClientLights>(message);
    // The slot is the key to skip, so the player who switched the lights does not get its own
    // change back. SkipHost is not set, unlike in TServerStatusChange, where the host has already
    // applied the change itself.
    relay.SendToPlayers(TNetMessage::SkipKey, static_cast<int>(message.slot), sizeof(relay));
    return 0;
}

int TClientLights::Process(const TNetworkPacket* packet)
{
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TClientLights message;
    if (!game || !ReadMessage(packet, message) || !game->OccupiedPlayer(message.slot))
        return 1;
    // The range test has to come first, because the index is then cast and used to ask for the
    // machine's vehicle. A machine without a vehicle in this level gives 1.
    if (!IsMachine(message.machine) || !game->services->HasMachineVehicle(static_cast<int>(message.machine)))
        return 1;
    game->services->SetFrontLights(static_cast<int>(message.machine), message.on != 0);
    return 0;
}

// Splits the special actions in two. True means the code belongs to the host and must not be
// relayed, with result as the handler's return value; false means it is for the clients, and
// TServerSpecial sends it on.
bool TMultiPlayerGameManager::RunHostSpecial(const TNetSpecial& message, int& result)
{
    result = 0;
    switch (static_cast<TSpecialCode>(message.code))
    {
    case TSpecialCode::CutterAction:
        services->CutterAction();
        return true;
    case TSpecialCode::FellerAction:
        services->FellerAction();
        return true;
    case TSpecialCode::ResetMachine:
        // A reset that cannot be done still returns true: the code was the host's to handle, and
        // only result reports the failure. Returning false would relay the reset to clients, whose
        // switch has no case for it.
        if (IsMachine(message.index) && services->HasMachineVehicle(static_cast<int>(message.index)))
            services->ResetMachine(static_cast<int>(message.index));
        else
            result = 1;
        return true;
    case TSpecialCode::ChipTruckAction:
        services->ChipTruckAction();
        return true;
    default:
        return false;
    }
}

int TServerSpecial::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerSpecial::Process(): ";
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TServerSpecial message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    int result = 0;
    // Codes the host carries out end here. What is left is relayed without a look at its index or
    // value, which RunClientSpecial checks for the cases that need it.
    if (game->RunHostSpecial(message, result))
        return result;
    TClientSpecial relay = Relayed<TClientSpecial>(message);
    relay.SendToPlayers(TNetMessage::SkipKey, static_cast<int>(message.slot), sizeof(relay));
    return 0;
}

// Carries out a relayed action on the receiving machine. What index and value mean depends on the
// code: index can be a machine or a sync index, value a switch, a kind of warning or a tree
// number. Returns 1 when a checked number is out of range, and 0 otherwise, including for a code
// it does not know.
int TMultiPlayerGameManager::RunClientSpecial(const TNetSpecial& message)
{
    // Signed copies for the calls below. Range tests go back to the message's unsigned fields,
    // where a huge number cannot pass as a negative one.
    const int index = static_cast<int>(message.index);
    const int value = static_cast<int>(message.value);
    const int machines = services->GetMachineCount();
    const int trees = services->GetTreeCount();
    switch (static_cast<TSpecialCode>(message.code))
    {
    case TSpecialCode::CutStarted:
        services->StartCut();
        return 0;
    case TSpecialCode::SteeringLock:
        // Just two machines have a steering lock here, so any index other than MachinePuller is
        // taken as MachineLifter. The crane lights below fall back to MachineTruckCrane in the
        // same way.
        services->SetSteeringLock(index == MachinePuller ? MachinePuller : MachineLifter, value);
        return 0;
    case TSpecialCode::JointLock:
        services->SetJointLock(value);
        return 0;
    case TSpecialCode::CraneLights:
        services->ToggleCraneLights(index == MachineSawmillCrane ? MachineSawmillCrane : MachineTruckCrane, value);
        return 0;
    case TSpecialCode::CutterWarning:
    case TSpecialCode::FellerWarning:
        // A warning concerns whoever sits in the machine, so it is shown only if that machine is
        // the active one here. Any value but WarningHandbrake shows the position warning.
        if (index == services->GetActiveMachine())
            services->ShowWarning(value != WarningHandbrake ? "HUDWarningPosition" : "HUDWarningHandbrake");
        return 0;
    case TSpecialCode::ForkOpen:
        services->OpenFork();
        return 0;
    case TSpecialCode::ForkClose:
        services->CloseFork();
        return 0;
    case TSpecialCode::HideTrunk:
    {
        // Numbered from the sync index: machines, the game parameters and
        // the trees come before the logs.
        const int64_t trunk = static_cast<int64_t>(message.index) - machines - trees - 1;
        // With 10 machines and 50 trees, sync index 61 is log 0 (61 - 10 - 50 - 1), while 60, the
        // last tree, gives -1 and is refused. The 64-bit subtraction lets a small index go below
        // zero instead of wrapping round.
        if (trunk < 0 || trunk >= services->GetTrunkCount())
            return 1;
        services->HideTrunk(static_cast<int>(trunk));
        return 0;
    }
    case TSpecialCode::HideTree:
    {
        // The game parameters take the one number between machines and trees, hence the 1. With 10
        // machines, index 11 is tree 0 and index 10, the parameters, gives -1 and is refused.
        const int64_t tree = static_cast<int64_t>(message.index) - machines - 1;
        if (tree < 0 || tree >= trees)
            return 1;
        services->HideTree(static_cast<int>(tree));
        return 0;
    }
    case TSpecialCode::ReleaseMachine:
        if (!IsMachine(message.index))
            return 1;
        services->ReleaseMachine(index);
        return 0;
    case TSpecialCode::SwitchEngine:
        if (!IsMachine(message.index))
            return 1;
        services->SwitchVehicleEngine(index, value);
        return 0;
    case TSpecialCode::TreeFalls:
        // Unlike HideTree, this code carries the tree's number itself, in value, with no offset to
        // take off. In a level without trees every value is refused.
        if (message.value >= static_cast<uint32_t>(trees))
            return 1;
        services->StartTreeFall(value);
        return 0;
    default:
        return 0;
    }
}

int TClientSpecial::Process(const TNetworkPacket* packet)
{
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TClientSpecial message;
    if (!game || !ReadMessage(packet, message) || !game->OccupiedPlayer(message.slot))
        return 1;
    return game->RunClientSpecial(message);
}

// Puts a client's key states into the host's record of the machine it drives, so the host's copy
// sees the keys of the remote player.
int TServerKeyInfo::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerKeyInfo::Process(): ";
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TServerKeyInfo message;
    if (!game || !g_MultiPlayerManager || !ReadMessage(packet, message))
        return 1;
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    // The sync index serves as the machine index too, because machines come first in the
    // numbering. An object further on, such as a tree, exists but is no machine and gives 1.
    if (!g_MultiPlayerManager->FindSyncObject(static_cast<int>(message.syncIndex)) || !IsMachine(message.syncIndex))
        return 1;
    TGameVehicle* record = game->services->GetMachineRecord(static_cast<int>(message.syncIndex));
    if (!record)
        return 1;
    // Has to come before the merge: the down bits left by an earlier message would otherwise still
    // be there, and a key the player has let go could stay pressed.
    TInputManager::ClearActionBits(record->keys.words, KeyStatesCleared, TInputState::Down);
    TInputState::Merge(record->keys, message.keys);
    return 0;
}
