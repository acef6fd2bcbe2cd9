#pragma once
// TNetworkClientMethods: the receiver of a client record's events, called
// from the network manager's update: the connection came up, went down (the
// record's host is destroyed right after), or a packet arrived.

#include "network/transport/TNetworkPacket.h"

#include <cstdint>

class TNetworkClient;

class TNetworkClientMethods
{
public:
    virtual void OnReceive(TNetworkClient* client, const TNetworkPacket* packet) = 0;
    virtual void OnConnect(TNetworkClient* client, uint32_t peerId) = 0;
    virtual void OnDisconnect(TNetworkClient* client, uint32_t peerId) = 0;

protected:
    // Never deleted through this interface.
    ~TNetworkClientMethods() = default;
};
