/*
 * Opens and ends the record's ENet host and keeps its connected peers' ids as an unordered array.
 * Open and SetFilter both finish with _MatchHook, since each changes one half of the host and
 * filter pair.
 */
#include "network/transport/TNetworkServer.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "network/transport/NetworkHosts.h"

int TNetworkServer::Open(int port)
{
    // Even a failed open leaves the old host gone and the list empty.
    Destroy();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    host = NetworkHosts::Create(&address, PeerLimit);
    if (!host)
    {
        LOG_ERROR("TNetworkServer::Open(): error: ", "no server host at port %d", port);
        return 1;
    }
    _MatchHook();
    return 0;
}

void TNetworkServer::SetFilter(TNetworkConnectionFilter* newFilter)
{
    if (filter && newFilter)
        return;
    filter = newFilter;
    _MatchHook();
}

void TNetworkServer::Destroy()
{
    _DestroyHost();
    peerCount = 0;
}

void TNetworkServer::AddPeer(uint32_t peerId)
{
    // A host has PeerLimit peers, and the list goes with the host.
    if (peerCount >= MaxPeerIds)
        ABORT("TNetworkServer::AddPeer", "count too big");
    peerIds[peerCount++] = peerId;
}

void TNetworkServer::RemovePeer(uint32_t peerId)
{
    for (int32_t i = 0; i < peerCount; ++i)
    {
        if (peerIds[i] == peerId)
        {
            // Removing 4 from 4, 7, 9 leaves 9, 7; an unknown id changes nothing.
            peerIds[i] = peerIds[--peerCount];
            return;
        }
    }
}

void TNetworkServer::Clear()
{
    host = nullptr;
    filter = nullptr;
    peerCount = 0;
}
