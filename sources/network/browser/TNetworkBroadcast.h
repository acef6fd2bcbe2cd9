#pragma once
// TNetworkBroadcast: the two UDP sockets of LAN discovery, owned by the
// network manager and serviced every frame. A hosting process listens on the
// server socket and answers every query of 84 bytes or more with its game;
// a querier broadcasts a query from its client socket and hears the answers
// on it until its next query replaces the socket.
//
// Rules:
// - A closed socket is -1 (descriptor 0 is a valid socket when standard
//   input is closed).
// - Every pending datagram is read: shorter than 84 bytes it is dropped,
//   longer it counts as its first 84 bytes. At most 64 datagrams are read
//   from a socket in one update; the rest wait for the next.
// - The broadcast address is 255.255.255.255 unless the environment
//   variable TIMBERFALL_LAN_BROADCAST names another (a dotted address).
//
// Main thread only.

#include "network/browser/TBroadcastAnswer.h"

#include <cstdint>

class TNetworkBroadcastClientMethods;
class TNetworkBroadcastServerMethods;

class TNetworkBroadcast
{
public:
    static constexpr int DatagramSize = 84;
    static constexpr int MaxDatagramsPerUpdate = 64;

    // Sides of _Update.
    static constexpr int ServerSide = 0;
    static constexpr int ClientSide = 1;

    TNetworkBroadcast() = default;
    ~TNetworkBroadcast();
    TNetworkBroadcast(const TNetworkBroadcast&) = delete;
    TNetworkBroadcast& operator=(const TNetworkBroadcast&) = delete;

    // Opens the server socket on every local address at the port: 0, or 1
    // when it cannot be opened or bound.
    int Listen(int port);
    void CloseServer();
    void CloseClient();
    // Sends the query from a new client socket bound at the source port to
    // the broadcast address at the destination port: 0; 1 socket or bind
    // failed; 2 the broadcast option failed; 3 the send failed.
    int Broadcast(int destinationPort, int sourcePort, const TBroadcastAnswer& datagram);
    // Reads the pending datagrams of one side: 0; 1 the socket is closed; 2
    // nothing of 84 bytes was pending or the pending count could not be
    // read; 4 an answer could not be sent; 6 a later read or a sender's host
    // name failed.
    int _Update(int side);

    // The port a socket is bound to; 0 when closed.
    int GetServerPort() const;
    int GetClientPort() const;

    int serverSocket = -1;
    int clientSocket = -1;
    TNetworkBroadcastServerMethods* serverCallbacks = nullptr;
    TNetworkBroadcastClientMethods* clientCallbacks = nullptr;
    // Datagrams read from each side (ServerSide, ClientSide) in its last
    // update.
    int lastReads[2] = {};

    // The game key of discovery queries: NameHash of "ThornvaleFieldgame".
    static uint32_t GameKey();

private:
    int _Take(int socketHandle, int side, const uint8_t* datagram, const void* sender);
};
