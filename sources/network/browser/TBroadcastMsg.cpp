/*
 * Rewrites a query in place with the multiplayer manager's current state, so the same buffer can
 * go back as the answer.
 */
#include "network/browser/TBroadcastMsg.h"

#include "network/browser/TBroadcastAnswer.h"
#include "network/multiplayer/TMultiPlayerManager.h"

TBroadcastMsg& TBroadcastMsg::Instance()
{
    static TBroadcastMsg callbacks;
    return callbacks;
}

void TBroadcastMsg::OnQuery(TBroadcastAnswer* datagram)
{
    const TMultiPlayerManager* manager = g_MultiPlayerManager;
    if (!manager || !datagram)
        return;
    datagram->serverName = manager->serverName;
    datagram->players = static_cast<uint16_t>(manager->playerCount);
    datagram->maxPlayers = static_cast<uint16_t>(manager->maxPlayers);
    datagram->serverFlags = manager->serverFlags;
    // Cleared before the listener runs, so a host without one answers 0 and not the querier's
    // bytes.
    datagram->level = 0;
    if (manager->listener)
        manager->listener->OnBroadcastAnswer(datagram);
}
