/*
 * Turns host names into IPv4 addresses in network byte order through the system resolver and ENet;
 * lookups can block the caller.
 */
#include "network/transport/NetworkAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace NetworkAddress {

uint32_t LocalHost()
{
    // The zeroed array and the size less one keep the name terminated even if gethostname cuts it.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return ENET_HOST_ANY;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0)
        return ENET_HOST_ANY;
    uint32_t address = ENET_HOST_ANY;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
    {
        if (entry->ai_family == AF_INET && entry->ai_addr)
        {
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    freeaddrinfo(found);
    return address;
}

bool ResolveServer(const char* name, ENetAddress* address)
{
    if (name[0] == '\0' || strcmp(name, "localhost") == 0)
    {
        // htonl turns 0x7F000001 into the order ENet keeps; the port is left for the caller to
        // set.
        address->host = htonl(INADDR_LOOPBACK);
        return true;
    }
    return enet_address_set_host(address, name) == 0 || enet_address_set_host_ip(address, name) == 0;
}

} // namespace NetworkAddress
