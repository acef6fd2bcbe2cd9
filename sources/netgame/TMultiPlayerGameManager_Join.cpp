// Carrying a player into a game: the host's connect, the joiner's connect
// and start, the host's check of the client information, and the joiner's
// change to the playing state once its level has loaded.
#include "netgame/TMultiPlayerGameManager.h"

#include "core/system/TSystemLog.h"
#include "engine/particle/TParticleNodeSystem.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TGameVehicle.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "netgame/LevelName.h"
#include "netgame/ReceivedMessage.h"
#include "netgame/TReceived.h"
#include "netgame/TGameServices.h"

namespace {

// The parameter type ties both messages that carry a level name to the same 32-character field,
// which is also the size of the buffer TClientStartGame::Process checks the name into.
void SetLevelName(TNetText<char, 32>& field, const char* name)
{
    field.Set(name);
}

// Accepts null, so callers can pass a machine's optional nodes without testing each one.
void EnableNode(TNode* node)
{
    if (node)
        node->Enable(TNode::On, TNode::Own);
}

// The node handed in is the effect's parent or holder, and the particle system is looked up in it
// by class name. That name is what makes the static_cast valid, so the two must change together. A
// null node, or one without a particle system, is left alone.
void StartEffect(TNode* node)
{
    if (!node)
        return;
    static const TName particleNodeSystem("TParticleNodeSystem");
    if (auto* system = static_cast<TParticleNodeSystem*>(node->FindObject(particleNodeSystem)))
        system->Start();
}

} // namespace

// Gives a new peer its slot and tells it the number. Slot 0 is the host's own connection and is
// ready to play at once; other slots are joiners, who answer TClientConnect with their information
// and go on from there.
void TMultiPlayerGameManager::OnServerConnect(int peer)
{
    LOG_PRINT("TMultiPlayerGameManager::OnServerConnect(): ", "%s", "");
    TMultiPlayerManager* multi = Multi();
    if (!multi)
        return;
    const int slot = multi->AllocatePlayerSlot(peer);
    if (slot < 0)
    {
        TClientDisconnect full = NewMessage<TClientDisconnect>();
        full.reason = ReasonServerIsFull;
        // Sent straight to the peer, because a refused connection has no slot by which a player
        // could be addressed.
        full.SendToPeer(peer, sizeof(full));
        return;
    }
    // Slots are used again. Without this, a newcomer in a slot whose last player had received the
    // game state would be refused it by TServerFullSync.
    fullStateGiven[slot] = false;
    if (slot == 0)
    {
        char16_t name[32];
        GetLocalName(name);
        // The host's name is written directly, since TClientConnect sends the client information
        // for slots other than 0 only.
        players[0].SetName(name);
        multi->SetLocalPlayerId(0);
        multi->SetClientState(TMultiPlayerManager::ClientPlaying, 1);
    }
    else
    {
        ShowLine("LocaMPAcceptingNewPlayer", nullptr, ColourInfo);
    }
    TClientConnect connect = NewMessage<TClientConnect>();
    connect.peer = static_cast<uint32_t>(peer);
    connect.slot = static_cast<uint32_t>(slot);
    SetLevelName(connect.level, services->GetRepositoryName());
    connect.SendToPeer(peer, sizeof(connect));
}

// Switches on what shows that a machine is manned, for machines under local or remote control. A
// truck, for example, gets both exhaust effects and its driver figure but no spot light, while a
// cutter gets all of them. MachinePlayer is left out of the last step.
void TMultiPlayerGameManager::ShowControlledMachines()
{
    for (int machine = 0; machine < MachineCount; ++machine)
    {
        TGameVehicle* record = services->GetMachineRecord(machine);
        if (!record || !(record->IsRemoteControlled() || record->IsLocallyControlled()))
            continue;
        const bool spotLight = machine == MachineCutter || machine == MachinePuller || machine == MachineLifter ||
                               machine == MachineFeller;
        if (spotLight)
            EnableNode(record->pSpotLight);
        if (spotLight || machine == MachineTruck || machine == MachineChipTruck)
        {
            StartEffect(record->pExhaustParticle);
            StartEffect(record->pExhaustParticle2);
        }
        if (machine != MachinePlayer)
            EnableNode(record->pPlayer);
    }
}

// Runs on the joiner and, for slot 0, on the host itself. A joiner answers with name, password
// hash and protocol version, which TServerClientInfo checks before it lets the level load.
int TClientConnect::Process(const TNetworkPacket* packet)
{
    LOG_PRINT("TClientConnect::Process(): ", "%s", "");
    TReceived<TClientConnect> received;
    if (!received.Read(packet))
        return 1;
    auto& [game, multi, message] = received;
    // The slot becomes the local player id, which later goes into each request to the host, so a
    // number beyond the player table is refused before it is stored.
    if (message.slot >= static_cast<uint32_t>(TMultiPlayerGameManager::MaxPlayers))
    {
        LOG_PRINT("TClientConnect::Process(): ", "refused: playerid=%u", message.slot);
        return 1;
    }
    const int slot = static_cast<int>(message.slot);
    multi->SetLocalPlayerId(slot);
    if (slot != 0)
    {
        game->ShowLine("LocaMPConnected", nullptr, TMultiPlayerGameManager::ColourInfo);
        TServerClientInfo info = NewMessage<TServerClientInfo>();
        info.slot = message.slot;
        char16_t name[32];
        game->GetLocalName(name);
        info.name.Set(name);
        info.passwordHash = multi->passwordHash;
        info.version = NetMessages::ProtocolVersion;
        info.SendToServer(sizeof(info));
    }
    else if (TSyncObject* parameters = game->services->GetGameParameters())
    {
        // The host takes control of the game parameters, so SelectSyncObjects can find them among
        // its controlled objects.
        parameters->SetControlPlayerId(0);
    }
    game->ShowControlledMachines();
    return 0;
}

// The host's gate for a joiner: a wrong version or password sends it away with a reason, otherwise
// it is told which level to load. Returns 1 if the message or slot is unusable and 2 if the sender
// is refused.
int TServerClientInfo::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerClientInfo::Process(): ";
    TReceived<TServerClientInfo> received;
    if (!received.Read(packet))
        return 1;
    auto& [game, multi, message] = received;
    TNetPlayer* player = game->OccupiedPlayer(message.slot);
    if (!player)
        return 1;
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    char16_t name[32];
    message.name.Get(name);
    LOG_PRINT(prefix, "playerid=%d '%s'", static_cast<int>(message.slot), TLogText(name).text);
    player->SetName(name);
    uint32_t refusal = 0;
    const char* refusalText = nullptr;
    // The version comes first, so a joiner with both a wrong version and a wrong password hears
    // about the version. The password counts only while the host's ServerPassword flag is set.
    if (message.version != NetMessages::ProtocolVersion)
    {
        refusal = TMultiPlayerGameManager::ReasonInvalidVersion;
        refusalText = "LocaMPInvalidversion";
    }
    else if ((multi->serverFlags & TMultiPlayerManager::ServerPassword) && message.passwordHash != multi->passwordHash)
    {
        refusal = TMultiPlayerGameManager::ReasonInvalidPassword;
        refusalText = "LocaMPDisconnectInvalidPassword";
    }
    if (refusalText)
    {
        game->ShowLine(refusalText, name, TMultiPlayerGameManager::ColourWarning);
        TClientDisconnect disconnect = NewMessage<TClientDisconnect>();
        disconnect.reason = refusal;
        disconnect.SendToPeer(player->peer, sizeof(disconnect));
        // The slot is given up after the message has gone, as sending needs the player's peer.
        // From here the slot can be allocated again, and the count has to drop with it.
        player->state = TNetPlayer::StateFree;
        --multi->playerCount;
        return 2;
    }
    game->ShowLine("LocaMPConnecting", name, TMultiPlayerGameManager::ColourInfo);
    TClientStartGame start = NewMessage<TClientStartGame>();
    start.slot = message.slot;
    SetLevelName(start.level, game->services->GetRepositoryName());
    start.SendToPeer(player->peer, sizeof(start));
    return 0;
}

void TMultiPlayerGameManager::RefuseLevel(const char* prefix, const char* reason)
{
    LOG_PRINT(prefix, "refused level name: %s", reason);
    LostServer();
}

// The joiner's step from connected to loading. The level name comes from the host and is used to
// find a repository, so it goes through LevelName::Check first.
int TClientStartGame::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TClientStartGame::Process(): ";
    TReceived<TClientStartGame> received;
    if (!received.Read(packet))
        return 1;
    auto& [game, multi, message] = received;
    char level[32];
    // Check returns null for a good name and leaves the text in level; otherwise it returns the
    // reason. Only this checked copy is passed on, never the message's field.
    if (const char* reason = LevelName::Check(message.level, level))
    {
        game->RefuseLevel(prefix, reason);
        return 2;
    }
    game->services->RequestRepository(level);
    // The later change from ClientLoading to ClientPlaying is what makes OnClientStateChange ask
    // for the full state and start the level, so this state must not be passed over.
    multi->SetClientState(TMultiPlayerManager::ClientLoading, 1);
    return 0;
}

// Reports each change of the local state to the host, and on the change from loading to playing
// first does the work of entering the game.
void TMultiPlayerGameManager::OnClientStateChange(int oldState, int newState)
{
    TMultiPlayerManager* multi = Multi();
    if (!multi)
        return;
    if (oldState == TMultiPlayerManager::ClientLoading && newState == TMultiPlayerManager::ClientPlaying)
    {
        // Asked for before the new state is reported below. OnSync leaves out players not yet in
        // StatePlaying, so periodic updates start after the joiner has requested the state they
        // build on.
        OnRequestFullSync();
        services->StartJoinedLevel();
        services->SetMenuAfterRebuild(TMenuView::Game);
        services->ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    }
    TServerStatusChange change = NewMessage<TServerStatusChange>();
    change.slot = static_cast<uint32_t>(multi->localPlayerId);
    // The client state goes out as a plain number, and the host compares it with TNetPlayer's
    // StateLoading and StatePlaying. The two sets of values have to agree for those states.
    change.state = static_cast<uint32_t>(newState);
    change.SendToServer(sizeof(change));
}
