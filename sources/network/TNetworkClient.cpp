/*
 * Opens and drops a client's ENet connection. Connect resolves the server, creates a host with
 * room for one peer and starts the handshake; Connected means only that the attempt has begun, as
 * ENet reports the outcome through later host events. Each failure has its own result code.
 */
#include "network/TNetworkClient.h"

#include "core/system/TSystemLog.h"
#include "network/NetworkAddress.h"
#include "network/NetworkHosts.h"

int TNetworkClient::Connect(TName server, int port, int localPort)
{
    // Ends any earlier connection first, since host and peer are overwritten below.
    Close();
    // A name whose text is unknown has none to resolve.
    const char* name = server.IsEmpty() ? "" : server.asChar();
    ENetAddress address{};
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
    local.port = static_cast<enet_uint16>(localPort);
    // A negative localPort requests no fixed local address, so the wrapped port in local goes
    // unused.
    host = NetworkHosts::Create(localPort >= 0 ? &local : nullptr, 1);
    if (!host)
    {
        LOG_ERROR("TNetworkClient::Connect(): error: ",
                  "unable to connect to '%s' port %d from local port %d: no client host", name, port, localPort);
        return NoClientHost;
    }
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
    // Resetting drops the peer without telling the server, and must come before the host that owns
    // it is destroyed.
    if (peer)
        enet_peer_reset(peer);
    peer = nullptr;
    _DestroyHost();
}

// Forgets the pointers without releasing anything; Close is what frees a live host.
void TNetworkClient::Clear()
{
    host = nullptr;
    filter = nullptr;
    peer = nullptr;
}
