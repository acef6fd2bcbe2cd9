#pragma once
// TNetworkServerMethods: the receiver of a server record's events. The
// network manager calls it from its update for every connection, departure
// and packet of the record's host. A callback may send through any host and
// may destroy its own record's host: the host goes once its servicing ends.

#include "network/transport/TNetworkPacket.h"

#include <cstdint>

class TNetworkServer;

class TNetworkServerMethods
{
public:
    virtual void OnReceive(TNetworkServer* server, const TNetworkPacket* packet) = 0;
    virtual void OnConnect(TNetworkServer* server, uint32_t peerId) = 0;
    virtual void OnDisconnect(TNetworkServer* server, uint32_t peerId) = 0;

protected:
    // Never deleted through this interface.
    ~TNetworkServerMethods() = default;
};
