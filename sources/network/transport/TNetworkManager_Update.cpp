// The network manager's frame: every open host serviced until ENet has no
// more events for it, the servers first; what was dropped on the way is
// told once a second at most (NetworkDrops.h).
#include "core/system/TTimer.h"
#include "network/transport/NetworkDrops.h"
#include "network/transport/NetworkHosts.h"
#include "network/transport/TNetworkClientMethods.h"
#include "network/transport/TNetworkConnectionFilter.h"
#include "network/transport/TNetworkManager.h"
#include "network/transport/TNetworkServerMethods.h"

#include <cerrno>

namespace {

// Service errors one host may meet in a frame before its servicing ends for
// the frame: each error costs ENet one datagram at most, so going on past
// one keeps junk at the port from starving the real traffic behind it.
constexpr int MaxServiceErrors = 64;

// One event of the host; 0 when there is none, -1 after an error (counted
// for the frame's error line). Without an event to fill, ENet only sends
// and reads, and keeps what happened queued.
int NextEvent(ENetHost* host, ENetEvent* event)
{
    NetworkDrops::DrainOversized(host);
    errno = 0;
    const int result = enet_host_service(host, event, 0);
    if (result < 0)
        NetworkDrops::CountServiceError(errno);
    return result;
}

// Hands each event of the host to dispatch(event, packet) until there are
// none, the host was asked to go, or too many errors came. The packet
// describes a received one and lives for the call.
template <class TDispatch>
void ServiceHost(ENetHost* host, TDispatch&& dispatch)
{
    NetworkHosts::BeginService(host);
    ENetEvent event;
    int errors = 0;
    while (!NetworkHosts::IsLeaving())
    {
        const int result = NextEvent(host, &event);
        if (result == 0)
            break;
        if (result < 0)
        {
            if (++errors >= MaxServiceErrors)
                break;
            continue;
        }
        // A filter may have ended the host from inside ENet's service call;
        // then the event is no longer its record's.
        if (!NetworkHosts::IsLeaving())
        {
            TNetworkPacketSource source{};
            TNetworkPacket packet{};
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                source = {event.peer->address.host, host->serviceTime};
                packet = {event.peer->incomingPeerID, event.channelID,
                          static_cast<uint32_t>(event.packet->dataLength), event.packet->data, &source};
            }
            dispatch(event, packet);
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    NetworkHosts::EndService();
}

// The host's datagrams sent and read with no event taken: ENet keeps each
// one queued for the next ServiceHost.
void KeepHostAlive(ENetHost* host)
{
    if (!host)
        return;
    NetworkHosts::BeginService(host);
    NextEvent(host, nullptr);
    NetworkHosts::EndService();
}

} // namespace

void TNetworkManager::UpdateManager(float dt)
{
    (void)dt;
    // A callback that runs the update again (to flush a host it is ending)
    // must not service the host whose event it is handling.
    if (servicing)
        return;
    servicing = true;
    for (int32_t i = 0; i < serverCount; ++i)
        _ServiceServer(servers[i]);
    for (int32_t i = 0; i < clientCount; ++i)
        _ServiceClient(clients[i]);
    broadcast._Update(TNetworkBroadcast::ClientSide);
    broadcast._Update(TNetworkBroadcast::ServerSide);
    NetworkDrops::Report(TTimer::MonotonicNanoseconds());
    servicing = false;
}

void TNetworkManager::KeepAlive()
{
    if (servicing)
        return;
    servicing = true;
    for (int32_t i = 0; i < serverCount; ++i)
        KeepHostAlive(servers[i].host);
    for (int32_t i = 0; i < clientCount; ++i)
        KeepHostAlive(clients[i].host);
    servicing = false;
}

void TNetworkManager::_ServiceServer(TNetworkServer& server)
{
    if (server.host && server.filter)
        server.filter->OnUpdate(&server);
    if (!server.host)
        return;
    ServiceHost(server.host, [&server](const ENetEvent& event, const TNetworkPacket& packet) {
        const uint32_t peerId = event.peer->incomingPeerID;
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            server.AddPeer(peerId);
            if (server.callbacks)
                server.callbacks->OnConnect(&server, peerId);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            server.RemovePeer(peerId);
            if (server.callbacks)
                server.callbacks->OnDisconnect(&server, peerId);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (server.callbacks)
                server.callbacks->OnReceive(&server, &packet);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    });
}

void TNetworkManager::_ServiceClient(TNetworkClient& client)
{
    ENetHost* host = client.host;
    if (!host)
        return;
    ServiceHost(host, [&client, host](const ENetEvent& event, const TNetworkPacket& packet) {
        const uint32_t peerId = event.peer->incomingPeerID;
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            if (client.callbacks)
                client.callbacks->OnConnect(&client, peerId);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (client.callbacks)
                client.callbacks->OnDisconnect(&client, peerId);
            // The connection is gone and its host with it, unless the
            // callback has already closed or replaced the host.
            if (client.host == host)
                client.Close();
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (client.callbacks)
                client.callbacks->OnReceive(&client, &packet);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    });
}
