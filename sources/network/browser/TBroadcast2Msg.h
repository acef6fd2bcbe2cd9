#pragma once
// TBroadcast2Msg: lists every LAN discovery answer on the console, for
// network_findlanserver.

#include "network/browser/TNetworkBroadcastMethods.h"

class TBroadcast2Msg final : public TNetworkBroadcastClientMethods
{
public:
    void OnAnswer(const char* address, const char* hostName, const TBroadcastAnswer* datagram) override;

    static TBroadcast2Msg& Instance();
};
