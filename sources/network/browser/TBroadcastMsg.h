#pragma once
// TBroadcastMsg: the hosting process's answer to a LAN discovery query: the
// multiplayer manager's server name, player count, max players and server
// flags, then the level the listener fills in.

#include "network/browser/TNetworkBroadcastMethods.h"

class TBroadcastMsg final : public TNetworkBroadcastServerMethods
{
public:
    void OnQuery(TBroadcastAnswer* datagram) override;

    // The one the multiplayer manager installs when it hosts.
    static TBroadcastMsg& Instance();
};
