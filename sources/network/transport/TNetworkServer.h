#pragma once
// TNetworkServer: a server record of the network manager, one ENet server
// host for up to 32 peers with the incoming peer ids of the connected ones.
// The record stays with its taker for the life of the program; its host is
// opened and destroyed many times. The list of peer ids belongs to the open
// host: it is emptied whenever that host is destroyed or replaced.

#include "network/transport/TNetworkHostRecord.h"

#include <cstdint>

class TNetworkServerMethods;

class TNetworkServer : public TNetworkHostRecord
{
public:
    static constexpr int MaxPeerIds = 128;
    static constexpr int PeerLimit = 32;

    // Replaces the open host by a new one bound to every local IPv4 address at
    // the port (0: a port the system picks). 0 when a host is open, 1 when
    // none could be made (logged).
    int Open(int port);
    // Installs the filter when the record has none yet, or removes it when
    // the argument is none; a second filter does not replace the first.
    void SetFilter(TNetworkConnectionFilter* newFilter);
    // Destroys the open host.
    void Destroy();

    // Bookkeeping of the manager's servicing: a connected peer joins the
    // list; a departed one leaves it, the last entry taking its place.
    void AddPeer(uint32_t peerId);
    void RemovePeer(uint32_t peerId);
    // Back to a fresh record: no host, no filter, no peers.
    void Clear();

    int32_t peerCount = 0;
    uint32_t peerIds[MaxPeerIds] = {};
    TNetworkServerMethods* callbacks = nullptr;
};
