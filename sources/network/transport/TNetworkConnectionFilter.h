#pragma once
// TNetworkConnectionFilter: a filter on the raw datagrams of a record's host.
// ENet hands it every datagram the host's socket reads, before parsing it;
// a datagram the filter consumes (nonzero answer) never reaches ENet. This is
// how datagrams of other protocols share the game port. On a server record
// the filter also runs before every servicing of the host.

#include "network/transport/TNetAddress.h"

#include <cstdint>

class TNetworkHostRecord;
class TNetworkServer;

class TNetworkConnectionFilter
{
public:
    // record is the server or client record whose host read the datagram;
    // sender in host byte order.
    virtual int OnReceiveDatagram(TNetworkHostRecord* record, const uint8_t* data, uint32_t length,
                                  const TNetAddress& sender) = 0;
    virtual void OnUpdate(TNetworkServer* server) = 0;
    // Hosting stops: the server's host is still open and about to go, with
    // this filter still on it. Nothing by default.
    virtual void OnHostClosing(TNetworkServer* server) { (void)server; }

protected:
    // Never deleted through this interface.
    ~TNetworkConnectionFilter() = default;
};
