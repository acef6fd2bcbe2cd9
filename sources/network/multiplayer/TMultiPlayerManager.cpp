/*
 * Keeps the multiplayer session: the player slots, the local player's id and the client state. The
 * listener supplies the player objects, and the slot methods change their state, peer and name
 * while keeping playerCount in step. UpdateManager drives what takes time: it turns a finished
 * load into the playing state, calls the listener's OnSync, and ends connections whose leave timer
 * has run out. BeginManager empties the slots, so SetListener has to come after it.
 */
#include "network/multiplayer/TMultiPlayerManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"
#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkServer.h"
#include "network/sync/TSyncObject.h"

TMultiPlayerManager* g_MultiPlayerManager = nullptr;

namespace {

int RegisterMultiPlayerManager()
{
    // Both statics are set up on the first call, so static initialisation and the link anchor can
    // call this in either order and the manager is registered once.
    static TMultiPlayerManager manager;
    static const int registered =
        g_ManagerManager->RegisterManager("MultiPlayer", "MultiPlayer", &g_MultiPlayerManager, &manager);
    return registered;
}

[[maybe_unused]] const int s_Registered = RegisterMultiPlayerManager();

} // namespace

// Linked in by the network unit's anchor.
intptr_t __LinkMultiPlayerManager()
{
    return RegisterMultiPlayerManager() + reinterpret_cast<intptr_t>(g_MultiPlayerManager);
}

uint32_t NetPasswordHash(const char16_t* text)
{
    uint32_t hash = 0;
    for (int i = 0; text && text[i]; ++i)
    {
        // Each character is fed low byte first, whatever the machine's byte order: 'A' gives 0x41,
        // 0x00. The running hash seeds the next step, so order matters. Null and empty text both
        // give 0.
        const char bytes[2] = {static_cast<char>(text[i] & 0xFF), static_cast<char>(text[i] >> 8)};
        hash = NameHash(bytes, 2, hash);
    }
    return hash;
}

TMultiPlayerManager::TMultiPlayerManager()
{
    tier = TierDefault;
    flags = (flags & ~FlagSkipIdle) | FlagOncePerFrame;
}

TMultiPlayerManager::~TMultiPlayerManager()
{
    for (TNetMessageEntry& entry : messages)
    {
        // The message entries own their handlers. The players are not deleted here, as they come
        // from the listener.
        TrackedDelete(entry.handler);
        entry.handler = nullptr;
    }
    if (g_MultiPlayerManager == this)
        g_MultiPlayerManager = nullptr;
}

void TMultiPlayerManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    for (TNetPlayer*& player : players)
        player = nullptr;
}

void TMultiPlayerManager::OnClusterLoad()
{
    // Only noted here; the state change waits for the next UpdateManager.
    clusterLoaded = true;
}

void TMultiPlayerManager::UpdateManager(float dt)
{
    if (clientState == ClientLoading && clusterLoaded)
        SetClientState(ClientPlaying, 1);
    // Cleared on every update, so a load that finishes in any other client state cannot later
    // count as the joined level's.
    clusterLoaded = false;
    if (!IsConnected())
        return;
    if (listener)
        listener->OnSync();
    if (IsServer())
    {
        const int last = maxPlayers < MaxPlayers ? maxPlayers : MaxPlayers;
        for (int slot = 0; slot < last; ++slot)
        {
            TNetPlayer* player = players[slot];
            if (!player || player->state != TNetPlayer::StateLeaving)
                continue;
            // The slot stays taken until the timer falls below zero. With 1.0 left and steps of
            // 0.25, the fourth update reaches 0.0 and still waits; the fifth frees the slot.
            player->timer -= dt;
            if (player->timer >= 0.0f)
                continue;
            // A connection that ended already has no peer: its id may
            // belong to a newer player by now.
            if (player->peer >= 0 && static_cast<size_t>(player->peer) < server->host->peerCount)
                enet_peer_disconnect_later(&server->host->peers[player->peer], 1);
            // Leaving players are still counted up to this point, so the count drops together with
            // the slot becoming free.
            --playerCount;
            player->timer = 0.0f;
            player->state = TNetPlayer::StateFree;
            player->peer = -1;
        }
    }
    else if (clientState == ClientLeaving)
    {
        clientTimer -= dt;
        if (clientTimer < 0.0f)
            _CloseAndReset();
    }
}

bool TMultiPlayerManager::IsConnected() const
{
    return localPlayerId >= 0 && client != nullptr;
}

bool TMultiPlayerManager::IsServer() const
{
    return server != nullptr && server->host != nullptr;
}

TNetPlayer* TMultiPlayerManager::GetPlayer(int slot) const
{
    if (slot < 0 || slot >= MaxPlayers)
        return nullptr;
    TNetPlayer* player = players[slot];
    // Connecting and leaving players are returned too; only free slots are hidden.
    return player && player->state != TNetPlayer::StateFree ? player : nullptr;
}

int TMultiPlayerManager::FindSlotByPeer(int peer) const
{
    // Freed slots hold peer -1, so a search for -1 would otherwise match one of them.
    if (peer < 0)
        return -1;
    for (int slot = 0; slot < MaxPlayers; ++slot)
    {
        if (players[slot] && players[slot]->peer == peer)
            return slot;
    }
    return -1;
}

bool TMultiPlayerManager::_IsOwnConnection(int peer) const
{
    if (!client || !client->peer || !IsServer() || peer < 0 || static_cast<size_t>(peer) >= server->host->peerCount)
        return false;
    // ENet gives both ends of a connection the same connectID, which is how the host recognises
    // its own client among the server's peers.
    return server->host->peers[peer].connectID == client->peer->connectID;
}

int TMultiPlayerManager::AllocatePlayerSlot(int peer)
{
    // Slot 0 is the host's own player's, whenever its connection comes:
    // another connection leaves room for it.
    const bool own = _IsOwnConnection(peer);
    const bool hostFree = players[0] && players[0]->state == TNetPlayer::StateFree;
    const int reserved = !own && hostFree ? 1 : 0;
    // With maxPlayers 8, seven players and slot 0 free, another connection is refused (7 + 1 >=
    // 8), while the host's own is accepted (7 + 0 < 8).
    if (playerCount + reserved >= maxPlayers)
        return -1;
    // The host's own connection may take slot 0 only, and others search from slot 1 up. If slot 0
    // is already taken, the own connection gets -1.
    const int first = own ? 0 : 1;
    const int last = own ? 1 : MaxPlayers;
    for (int slot = first; slot < last; ++slot)
    {
        TNetPlayer* player = players[slot];
        if (!player || player->state != TNetPlayer::StateFree)
            continue;
        player->state = TNetPlayer::StateConnecting;
        player->peer = peer;
        player->leaveAnnounced = false;
        player->SetName(u"Anonymous");
        ++playerCount;
        return slot;
    }
    return -1;
}

int TMultiPlayerManager::AddPlayer(int slot, const char16_t* playerName)
{
    // Takes exactly the given slot, without a search, and puts the player straight into the
    // playing state. Returns 1 when the slot is out of range, empty or in use.
    if (slot < 0 || slot >= MaxPlayers || !players[slot] || players[slot]->state != TNetPlayer::StateFree)
        return 1;
    ++playerCount;
    players[slot]->state = TNetPlayer::StatePlaying;
    players[slot]->SetName(playerName);
    return 0;
}

void TMultiPlayerManager::DeletePlayer(int slot)
{
    // GetPlayer hides free slots, so a second call for the same slot does not lower the count
    // again.
    TNetPlayer* player = GetPlayer(slot);
    if (!player)
        return;
    --playerCount;
    player->state = TNetPlayer::StateFree;
    player->peer = -1;
    ReleasePlayerObjects(slot);
}

void TMultiPlayerManager::SetLocalPlayerId(int id)
{
    localPlayerId = id;
    ClearLocalControl();
}

void TMultiPlayerManager::SetClientState(int state, int notify)
{
    if (state == clientState)
        return;
    LOG_PRINT("TMultiPlayerManager::SetClientState(): ", "%d->%d", clientState, state);
    // The listener is told before the change, so clientState still reads as the old state during
    // the callback.
    if (notify && listener)
        listener->OnClientStateChange(clientState, state);
    clientState = state;
    // The local player's record mirrors the client state as the same number, so the two sets of
    // state values have to agree.
    if (localPlayerId >= 0 && localPlayerId < MaxPlayers && players[localPlayerId])
        players[localPlayerId]->state = state;
}

void TMultiPlayerManager::SetListener(TMultiPlayerMethods* newListener)
{
    listener = newListener;
    // The slots only borrow the listener's players. Passing null empties them all, so no pointer
    // to an earlier listener's players remains.
    for (int slot = 0; slot < MaxPlayers; ++slot)
        players[slot] = listener ? listener->GetPlayer(slot) : nullptr;
}
