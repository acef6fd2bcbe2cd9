/*
 * Passes a record's hook and destruction requests to NetworkHosts, doing nothing while no host is
 * open.
 */
#include "network/transport/TNetworkHostRecord.h"

#include "network/transport/NetworkHosts.h"

void TNetworkHostRecord::_MatchHook()
{
    if (host)
        NetworkHosts::SetHook(host, filter ? this : nullptr);
}

void TNetworkHostRecord::_DestroyHost()
{
    if (!host)
        return;
    NetworkHosts::Destroy(host);
    host = nullptr;
}
