#pragma once
// The multiplayer session as the game logic sees it: whether a game runs,
// this process's player id, whether it is a client, and the "ServerSpecial"
// requests it sends to the host.

#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"

namespace GameSession {

// A multiplayer game runs.
inline bool InGame()
{
    return IsMultiPlayerGameRunning();
}

// -1 without a multiplayer manager.
inline int LocalPlayerId()
{
    return g_MultiPlayerManager ? g_MultiPlayerManager->localPlayerId : -1;
}

// In a game and not its host (player 0).
inline bool IsClient()
{
    return InGame() && LocalPlayerId() != 0;
}

// Outside a game, or its host: the deciding steps run here.
inline bool Decides()
{
    return !InGame() || LocalPlayerId() == 0;
}

// The value of a request that carries none.
constexpr int NoValue = -1;

// A "ServerSpecial" request, reliably.
inline void TellServer(int machine, TSpecialCode code, int value)
{
    const TServerSpecial message = TServerSpecial::Make(LocalPlayerId(), machine, code, value);
    g_MultiPlayerManager->SendToServer(&message, static_cast<int>(sizeof(message)), 1);
}

} // namespace GameSession
