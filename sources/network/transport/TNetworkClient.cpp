/*
 * Opens and ends the single connection of a client record. Connect closes what was open, makes a
 * host and starts the handshake; Close and Leave take peer and host down together, since the peer
 * lives in the host's memory. Leave services the host itself while it waits, between BeginService
 * and EndService, so that a request to destroy the host in the meantime is put off until the loop
 * is done.
 */
#include "network/transport/TNetworkClient.h"

#include "core/system/TSystemLog.h"
#include "network/transport/NetworkAddress.h"
#include "network/transport/NetworkDrops.h"
#include "network/transport/NetworkHosts.h"

#include <chrono>

int TNetworkClient::Connect(TName server, int port, int localPort)
{
    Close();
    // A name whose text is unknown has none to resolve.
    const char* name = server.IsEmpty() ? "" : server.asChar();
    ENetAddress address{};
    // A TName that is not empty but has no text must fail here, because ResolveServer would take
    // the empty string for loopback.
    if ((!server.IsEmpty() && name[0] == '\0') || !NetworkAddress::ResolveServer(name, &address))
    {
        LOG_ERROR("TNetworkClient::Connect(): error: ",
                  "unable to connect to '%s' port %d from local port %d: the name does not resolve", name, port,
                  localPort);
        return ServerUnresolved;
    }
    address.port = static_cast<enet_uint16>(port);

    ENetAddress local{};
    local.host = NetworkAddress::LocalHost();
    // A negative port wraps in this cast, -1 to 65535, but then Create gets null and local is not
    // used.
    local.port = static_cast<enet_uint16>(localPort);
    host = NetworkHosts::Create(localPort >= 0 ? &local : nullptr, 1);
    if (!host)
    {
        LOG_ERROR("TNetworkClient::Connect(): error: ",
                  "unable to connect to '%s' port %d from local port %d: no client host", name, port, localPort);
        return NoClientHost;
    }
    // The filter stays with the record while hosts come and go, so each new host has to be hooked
    // again.
    _MatchHook();
    peer = enet_host_connect(host, &address, NetworkHosts::ChannelCount, 0);
    if (!peer)
    {
        LOG_ERROR("TNetworkClient::Connect(): error: ",
                  "unable to connect to '%s' port %d from local port %d: no peer", name, port, localPort);
        _DestroyHost();
        return NoPeer;
    }
    return Connected;
}

void TNetworkClient::Close()
{
    if (!host)
        return;
    // The reset must come before the host is destroyed, as it touches memory the host owns.
    if (peer)
        enet_peer_reset(peer);
    peer = nullptr;
    _DestroyHost();
}

int TNetworkClient::Leave(int boundMilliseconds)
{
    if (!host)
        return -1;
    if (!peer || peer->state != ENET_PEER_STATE_CONNECTED)
    {
        Close();
        return -1;
    }
    // A host may not be serviced from inside the servicing of one.
    if (NetworkHosts::IsServicing())
    {
        // Flushing comes first because enet_peer_disconnect_now resets the peer, and with it
        // whatever is still queued.
        enet_host_flush(host);
        enet_peer_disconnect_now(peer, 0);
        peer = nullptr;
        Close();
        return -1;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    enet_peer_disconnect_later(peer, 0);
    int waited = -1;
    NetworkHosts::BeginService(host);
    for (;;)
    {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // The time left is worked out anew on each pass, as events end a wait early: with a bound
        // of 500 and 120 gone, the next service call waits at most 380.
        if (elapsed >= boundMilliseconds || NetworkHosts::IsLeaving())
            break;
        NetworkDrops::DrainOversized(host);
        ENetEvent event;
        const int result =
            enet_host_service(host, &event, static_cast<enet_uint32>(boundMilliseconds - elapsed));
        if (result < 0)
            break;
        if (result == 0)
            continue;
        // A received packet belongs to whoever takes the event, so it is freed here although
        // nobody reads it.
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer)
        {
            waited = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
            // ENet has reset the peer itself.
            peer = nullptr;
            break;
        }
    }
    // This may destroy the host and the peer with it. Closing the record during the loop has then
    // already cleared both pointers, so the test below skips the freed peer.
    NetworkHosts::EndService();
    // Unanswered: the server may still hear the disconnect.
    if (peer && host)
        enet_peer_disconnect_now(peer, 0);
    peer = nullptr;
    Close();
    return waited;
}

// Only forgets the pointers and destroys nothing, so an open host has to be closed first.
void TNetworkClient::Clear()
{
    host = nullptr;
    filter = nullptr;
    peer = nullptr;
}
