#pragma once
// The callbacks of LAN discovery: the host's side fills the answer to a
// query in place; the querier's side receives each answer with the sender's
// dotted address and host name.

struct TBroadcastAnswer;

class TNetworkBroadcastServerMethods
{
public:
    virtual ~TNetworkBroadcastServerMethods() = default;
    virtual void OnQuery(TBroadcastAnswer* datagram) = 0;
};

class TNetworkBroadcastClientMethods
{
public:
    virtual ~TNetworkBroadcastClientMethods() = default;
    virtual void OnAnswer(const char* address, const char* hostName, const TBroadcastAnswer* datagram) = 0;
};
