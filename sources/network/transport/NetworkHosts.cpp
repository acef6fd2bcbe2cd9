#include "network/transport/NetworkHosts.h"

#include "core/system/Abort.h"
#include "core/system/TrackedMemory.h"
#include "network/transport/NetworkDrops.h"
#include "network/transport/NetworkError.h"
#include "network/transport/TNetAddress.h"
#include "network/transport/TNetworkConnectionFilter.h"
#include "network/transport/TNetworkHostRecord.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

namespace NetworkHosts {

namespace {

struct THookEntry
{
    ENetHost* host;
    TNetworkHostRecord* record;
};

THookEntry s_Hooks[MaxHookedHosts];

// The host being serviced, and whether it was asked to go meanwhile.
ENetHost* s_Serviced = nullptr;
bool s_Leaving = false;

// ENet's allocations go through the tracked allocator, which ends the
// program itself when memory runs out.
void OnOutOfMemory() {}

THookEntry* FindHook(const ENetHost* host)
{
    for (THookEntry& entry : s_Hooks)
    {
        if (entry.host == host)
            return &entry;
    }
    return nullptr;
}

// ENet's intercept callbacks: 1 drops the datagram, 0 lets ENet parse it.
// Every host's datagrams pass the record's filter, when it has one, and
// then the check for what ENet could make nothing of.
int ENET_CALLBACK InterceptDatagram(ENetHost* host, ENetEvent* event)
{
    (void)event;
    const THookEntry* entry = FindHook(host);
    const TNetAddress sender{ntohl(host->receivedAddress.host), host->receivedAddress.port, 0};
    if (entry && entry->record->filter)
    {
        TNetworkHostRecord* record = entry->record;
        if (record->filter->OnReceiveDatagram(record, host->receivedData,
                                              static_cast<uint32_t>(host->receivedDataLength), sender) != 0)
            return 1;
    }
    if (NetworkDrops::IsMalformed(host))
    {
        NetworkDrops::Count(NetworkDrops::Malformed, sender.address, sender.port);
        return 1;
    }
    return 0;
}

void RemoveHook(ENetHost* host)
{
    host->intercept = InterceptDatagram;
    if (THookEntry* entry = FindHook(host))
        *entry = {};
}

// On a host that is to go once its servicing ends: nothing more of it is
// parsed.
int ENET_CALLBACK DropDatagram(ENetHost* host, ENetEvent* event)
{
    (void)host;
    (void)event;
    return 1;
}

} // namespace

int InitializeENet()
{
    ENetCallbacks callbacks{};
    callbacks.malloc = TrackedMalloc;
    callbacks.free = TrackedFree;
    callbacks.no_memory = OnOutOfMemory;
    const int result = enet_initialize_with_callbacks(ENET_VERSION, &callbacks);
    if (result != 0)
        _perror("enet_initialize_with_callbacks(): ENet refused version %d.%d.%d", ENET_VERSION_MAJOR,
                ENET_VERSION_MINOR, ENET_VERSION_PATCH);
    return result;
}

ENetHost* Create(const ENetAddress* address, size_t peerCount)
{
    errno = 0;
    ENetHost* host = enet_host_create(address, peerCount, ChannelCount, 0, 0);
    if (!host)
    {
        char text[INET_ADDRSTRLEN] = "any";
        if (address)
        {
            in_addr bound{};
            bound.s_addr = address->host;
            inet_ntop(AF_INET, &bound, text, sizeof(text));
        }
        _perror("enet_host_create(): no host at %s port %d: %s", text, address ? address->port : 0,
                errno != 0 ? strerror(errno) : "failed");
        return nullptr;
    }
    if (enet_host_compress_with_range_coder(host) != 0)
        _perror("enet_host_compress_with_range_coder(): no range coder; packets go uncompressed");
    host->intercept = InterceptDatagram;
    return host;
}

void Destroy(ENetHost* host)
{
    if (!host)
        return;
    RemoveHook(host);
    if (host == s_Serviced)
    {
        host->intercept = DropDatagram;
        s_Leaving = true;
        return;
    }
    enet_host_destroy(host);
}

void SetHook(ENetHost* host, TNetworkHostRecord* record)
{
    if (!record)
    {
        RemoveHook(host);
        return;
    }
    THookEntry* entry = FindHook(host);
    if (!entry)
        entry = FindHook(nullptr);
    if (!entry)
        ABORT("NetworkHosts::SetHook", "count too big");
    *entry = {host, record};
    host->intercept = InterceptDatagram;
}

void BeginService(ENetHost* host)
{
    s_Serviced = host;
    s_Leaving = false;
}

bool IsLeaving()
{
    return s_Leaving;
}

bool IsServicing()
{
    return s_Serviced != nullptr;
}

void EndService()
{
    ENetHost* host = s_Serviced;
    const bool leaving = s_Leaving;
    s_Serviced = nullptr;
    s_Leaving = false;
    if (leaving)
        enet_host_destroy(host);
}

} // namespace NetworkHosts
