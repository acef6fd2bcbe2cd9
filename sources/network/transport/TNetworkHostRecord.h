#pragma once
// TNetworkHostRecord: what a server and a client record share: the ENet host
// the record has open, or none, and the raw-datagram filter on that host's
// socket, or none. While the record has a filter, the datagram hook sits on
// its open host; destroying the host goes through NetworkHosts, so a host
// that is being serviced is only destroyed once its servicing ends.

#include <enet/enet.h>

class TNetworkConnectionFilter;

class TNetworkHostRecord
{
public:
    ENetHost* host = nullptr;
    TNetworkConnectionFilter* filter = nullptr;

protected:
    // Puts the datagram hook on the open host, or takes it off, as the
    // record's filter says.
    void _MatchHook();
    // Destroys the open host (see above) and clears it.
    void _DestroyHost();
};
