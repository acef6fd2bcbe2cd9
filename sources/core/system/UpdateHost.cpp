/*
 * Builds the IPv4 socket address of the update host. The text is split at its last colon into host
 * and port, and the host then goes either to the name service or to the dotted-address parser.
 * Port and family are filled in before the host is resolved, so after a false return the address
 * may be partly written.
 */
#include "core/system/UpdateHost.h"

#include "core/system/TSystemLog.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

// "invalid" and every name below it never exist.
bool InReservedInvalidDomain(std::string name)
{
    // Trailing dots only mark a name as fully qualified, so "invalid." must count as "invalid".
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    const std::string domain = "invalid";
    if (name.size() < domain.size() || strcasecmp(name.c_str() + name.size() - domain.size(), domain.c_str()) != 0)
        return false;
    // A longer name matches only at a label boundary: "a.invalid" does, "notinvalid" does not.
    return name.size() == domain.size() || name[name.size() - domain.size() - 1] == '.';
}

} // namespace

bool __UpdateHostAddress(sockaddr_in* address)
{
    const char* setting = getenv(UpdateHostVariable);
    std::string host = setting && *setting ? setting : UpdateHostDefault;
    int port = UpdateHostPort;
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos)
    {
        char* end = nullptr;
        const long given = strtol(host.c_str() + colon + 1, &end, 10);
        // "host:80x" stops at the x, and "host:" parses as 0; both are rejected.
        if (*end || given <= 0 || given > 65535)
        {
            LOG_ERROR("__Connect(): error: ", "'%s': no port", host.c_str());
            return false;
        }
        port = static_cast<int>(given);
        host.resize(colon);
    }
    memset(address, 0, sizeof(*address));
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    if (!host.empty() && isalpha(static_cast<unsigned char>(host[0])))
    {
        if (InReservedInvalidDomain(host))
            return false;
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return false;
        // The hints ask for AF_INET only, which makes this cast valid.
        address->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
        return true;
    }
    return inet_pton(AF_INET, host.c_str(), &address->sin_addr) == 1;
}
