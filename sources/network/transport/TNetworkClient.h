#pragma once
// TNetworkClient: a client record of the network manager, one ENet client
// host with its one connection to a server. The record stays with its taker
// for the life of the program; each Connect makes a new host, which goes
// again with Close or when the connection drops.

#include "core/system/TName.h"
#include "network/transport/TNetworkHostRecord.h"

class TNetworkClientMethods;

class TNetworkClient : public TNetworkHostRecord
{
public:
    // Results of Connect.
    static constexpr int Connected = 0;
    static constexpr int ServerUnresolved = 1;
    static constexpr int NoClientHost = 2;
    static constexpr int NoPeer = 3;

    // Closes the open host, makes a new one bound to the local host's first
    // IPv4 address at the local port (unbound when the local port is
    // negative) and starts connecting to the server at the port on two
    // channels. The connection completes in the manager's update. On failure
    // the record has no host and no peer, and a line is logged.
    int Connect(TName server, int port, int localPort);
    // Drops the connection without telling the server and destroys the host.
    void Close();
    // Ends the connection as a player who leaves: what is queued for the
    // server goes out first, then ENet's disconnect, and the host is
    // serviced (nothing of it reaches the callbacks) until the server has
    // acknowledged the disconnect or the bound has passed; then Close.
    // Inside the servicing of a host the queue is flushed once and the
    // disconnect sent without waiting. The milliseconds it waited for the
    // acknowledgement; -1 when it came not at all (no connection, the bound
    // passed, or no wait was possible).
    int Leave(int boundMilliseconds);
    // Back to a fresh record: no host, no filter, no peer.
    void Clear();

    ENetPeer* peer = nullptr;
    TNetworkClientMethods* callbacks = nullptr;
};
