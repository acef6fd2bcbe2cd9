#pragma once
// TReceived: the opening of a game message handler that works with both
// managers. It takes the two managers' global pointers and copies the
// message out of the packet; Read is false, and the handler answers 1 at
// once, when either manager is gone or the packet is shorter than the
// message (ReadFromPlayer also when the message's slot holds no player). A
// handler then names the three parts:
//     TReceived<TServerDisconnect> received;
//     if (!received.Read(packet))
//         return 1;
//     auto& [game, multi, message] = received;

#include "netgame/ReceivedMessage.h"
#include "netgame/TMultiPlayerGameManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"

template <class M>
struct TReceived
{
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TMultiPlayerManager* multi = g_MultiPlayerManager;
    M message;

    bool Read(const TNetworkPacket* packet) { return game && multi && ReadMessage(packet, message); }
    // Read, from a message whose slot holds a player.
    bool ReadFromPlayer(const TNetworkPacket* packet) { return Read(packet) && game->OccupiedPlayer(message.slot); }
};
