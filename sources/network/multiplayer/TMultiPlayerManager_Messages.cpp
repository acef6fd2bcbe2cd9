// Sending game messages, the message table and the dispatch of received
// packets.
#include "network/multiplayer/TMultiPlayerManager.h"

#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkServer.h"

#include <cstring>

namespace {

// SendToPeer and SendToPlayers reach this channel through _Send too, so ENet keeps reliable
// messages in order among themselves whichever call sent them.
constexpr uint8_t ReliableChannel = 0;
constexpr uint8_t UnsequencedChannel = 1;

} // namespace

// Ids outside the table are sent all the same; they just have no entry to count in, hence the
// check before indexing.
void TMultiPlayerManager::_CountSent(const TNetMessage* message, int length)
{
    if (message->id < MaxMessageIds)
        messages[message->id].CountSent(static_cast<uint32_t>(length));
}

// Common end of each send: a null peer means a broadcast from the server host, so only SendToPeer
// passes one, after its IsServer check.
void TMultiPlayerManager::_Send(ENetPeer* peer, const TNetMessage* message, int length, int reliable)
{
    // ENet copies the bytes here because neither flag set forbids it, so the caller may build the
    // message on the stack and reuse it at once.
    ENetPacket* packet = enet_packet_create(message, static_cast<size_t>(length),
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet)
        return;
    const uint8_t channel = reliable ? ReliableChannel : UnsequencedChannel;
    if (peer)
    {
        // A peer that is not connected refuses the packet and leaves it to us.
        if (enet_peer_send(peer, channel, packet) != 0)
        {
            enet_packet_destroy(packet);
            // Leaving here keeps a refused message out of the sent count.
            return;
        }
    }
    else
    {
        // The broadcast takes over the packet, even with no peer connected, so nothing is
        // destroyed here.
        enet_host_broadcast(server->host, channel, packet);
    }
    // A broadcast counts as one message of this length, however many peers it went to.
    _CountSent(message, length);
}

void TMultiPlayerManager::SendToServer(const TNetMessage* message, int length, int reliable)
{
    // A message shorter than its header is never sent; Dispatch would drop it at the other end
    // anyway.
    if (!client || !client->host || !client->peer || length < static_cast<int>(sizeof(TNetMessage)))
        return;
    _Send(client->peer, message, length, reliable);
}

// Peer -1 addresses everyone connected to the server host; any other number is an index into
// ENet's peer array.
void TMultiPlayerManager::SendToPeer(int peer, const TNetMessage* message, int length, int reliable)
{
    if (!IsServer() || length < static_cast<int>(sizeof(TNetMessage)))
        return;
    if (peer == -1)
    {
        _Send(nullptr, message, length, reliable);
        return;
    }
    // The negative test has to come before the cast, which would turn a negative number into a
    // huge index. With a peerCount of 17, peers 0 to 16 pass.
    if (peer < 0 || static_cast<size_t>(peer) >= server->host->peerCount)
        return;
    _Send(&server->host->peers[peer], message, length, reliable);
}

// Sends one reliable copy to each slot that passes the selection. The result is 1 only when this
// process is not hosting; 0 does not say that anybody was reached.
int TMultiPlayerManager::SendToPlayers(const TNetMessage* message, uint32_t selection, int key, int length)
{
    if (!IsServer())
        return 1;
    // Slot 0 is the host's own player, so skipping the host is just starting at 1.
    for (int slot = (selection & TNetMessage::SkipHost) ? 1 : 0; slot < MaxPlayers; ++slot)
    {
        const TNetPlayer* player = GetPlayer(slot);
        // A slot whose connection has ended holds peer -1. Passed on, that would make SendToPeer
        // broadcast to everyone, so it must be skipped here.
        if (!player || player->peer < 0)
            continue;
        if ((selection & TNetMessage::OnlyPlaying) && player->state != TNetPlayer::StatePlaying)
            continue;
        // The key is a slot number, typically the player a message came from, and it matters only
        // when SkipKey is set.
        if ((selection & TNetMessage::SkipKey) && player->slot == key)
            continue;
        SendToPeer(player->peer, message, length, 1);
    }
    return 0;
}

void TNetMessage::SendToServer(int length)
{
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->SendToServer(this, length, 1);
}

void TNetMessage::SendToPeer(int peer, int length)
{
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->SendToPeer(peer, this, length, 1);
}

int TNetMessage::SendToPlayers(uint32_t selection, int key, int length)
{
    return g_MultiPlayerManager ? g_MultiPlayerManager->SendToPlayers(this, selection, key, length) : 1;
}

// Takes ownership of the handler in every case, including a refused id, so the caller must not
// delete it.
void TMultiPlayerManager::RegisterEntry(int id, const char* messageName, uint32_t size, uint32_t messageFlags,
                                        TNetDirection direction, TNetMessageHandler* handler)
{
    if (id < 0 || id >= MaxMessageIds)
    {
        TrackedDelete(handler);
        return;
    }
    TNetMessageEntry& entry = messages[id];
    // Flags accumulate: registering an id again can add flags but never clears those set earlier,
    // while name, size, direction and handler are replaced.
    entry.flags |= messageFlags;
    entry.name = messageName;
    TrackedDelete(entry.handler);
    entry.handler = handler;
    entry.size = size;
    entry.direction = static_cast<uint32_t>(direction);
}

void TMultiPlayerManager::Dispatch(const TNetworkPacket* packet, TNetDirection receiver)
{
    // The header, then a message of a registered kind that travels to this
    // host, at its size or, for the unchecked kinds, at least its fixed part.
    if (!packet->data || packet->length < sizeof(TNetMessage))
        return;
    uint16_t id = 0;
    // Copied out rather than read through a cast, since the packet data need not be aligned for
    // the header type.
    std::memcpy(&id, packet->data, sizeof(id));
    if (id >= MaxMessageIds)
        return;
    TNetMessageEntry& entry = messages[id];
    // A message meant for clients is dropped when the host receives it, and the reverse, so a
    // handler runs only on the side it was registered for.
    if (entry.direction != static_cast<uint32_t>(receiver))
        return;
    // With a registered size of 12, a packet of 16 bytes passes only for an unchecked kind, one of
    // 8 bytes never. Handlers of unchecked kinds must check the variable part against the packet
    // length themselves.
    if (entry.flags & TNetMessageEntry::FlagUnchecked ? packet->length < entry.size : packet->length != entry.size)
        return;
    // Counted once the checks pass, even when the entry has no handler.
    entry.CountReceived(packet->length);
    if (entry.handler)
        entry.handler->Process(packet);
}

void TServerMsg::OnReceive(TNetworkServer*, const TNetworkPacket* packet)
{
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->Dispatch(packet, TNetDirection::ToHost);
}

void TServerMsg::OnConnect(TNetworkServer*, uint32_t peerId)
{
    TMultiPlayerManager* manager = g_MultiPlayerManager;
    if (manager && manager->listener)
        manager->listener->OnServerConnect(static_cast<int>(peerId));
}

void TServerMsg::OnDisconnect(TNetworkServer*, uint32_t peerId)
{
    TMultiPlayerManager* manager = g_MultiPlayerManager;
    if (!manager)
        return;
    // Looked up before the listener runs, because the listener may change the slot. The peer is
    // cleared only after the call, so the listener can still find the slot by it, and only if the
    // slot still holds this peer, so a newly assigned connection is kept.
    const int slot = manager->FindSlotByPeer(static_cast<int>(peerId));
    if (manager->listener)
        manager->listener->OnServerDisconnect(static_cast<int>(peerId));
    // The connection is gone and ENet gives its id to the next one: the slot
    // forgets it.
    if (slot >= 0 && manager->players[slot] && manager->players[slot]->peer == static_cast<int>(peerId))
        manager->players[slot]->peer = -1;
}

void TClientMsg::OnReceive(TNetworkClient*, const TNetworkPacket* packet)
{
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->Dispatch(packet, TNetDirection::ToClient);
}

void TClientMsg::OnConnect(TNetworkClient*, uint32_t)
{
    TMultiPlayerManager* manager = g_MultiPlayerManager;
    if (manager && manager->listener)
        manager->listener->OnClientConnect();
}

void TClientMsg::OnDisconnect(TNetworkClient*, uint32_t)
{
    TMultiPlayerManager* manager = g_MultiPlayerManager;
    if (manager && manager->listener)
        manager->listener->OnClientDisconnect();
}
