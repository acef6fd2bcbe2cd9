#pragma once
// Raw network peers for the network tests, all on the loopback address.
//
// TNetPeer is a bare ENet host (two channels, the range coder, as the game's
// hosts have): a client with one connection, or a server.
// It sends chosen bytes on a chosen channel, reliable or unsequenced,
// records every connection, departure and packet (with its channel) that its
// servicing sees, and leaves politely (a disconnect the other side hears) or
// by vanishing (its host destroyed without a word). TUdpSender sends plain
// datagrams. Ports are the system's choice: every socket binds port 0 on
// 127.0.0.1 and reports the port it got.
//
// PumpUntil runs frames (a step that services the sides under test) until a
// condition holds, bounded in rounds and in time.

#include "network/transport/NetworkHosts.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TNetPeerPacket
{
    uint32_t peerId;
    uint32_t channel;
    std::vector<uint8_t> bytes;
};

class TNetPeer
{
public:
    // Channels of the game's hosts: 0 reliable, 1 unsequenced.
    static constexpr uint8_t ReliableChannel = 0;
    static constexpr uint8_t UnsequencedChannel = 1;

    static std::unique_ptr<TNetPeer> Server(size_t peerLimit = 4)
    {
        return std::unique_ptr<TNetPeer>(new TNetPeer(peerLimit));
    }
    static std::unique_ptr<TNetPeer> Client() { return std::unique_ptr<TNetPeer>(new TNetPeer(1)); }
    // A client bound to a chosen port of 127.0.0.1.
    static std::unique_ptr<TNetPeer> ClientAt(uint16_t localPort)
    {
        return std::unique_ptr<TNetPeer>(new TNetPeer(1, localPort));
    }

    ~TNetPeer() { Vanish(); }
    TNetPeer(const TNetPeer&) = delete;
    TNetPeer& operator=(const TNetPeer&) = delete;

    uint16_t Port() const { return port; }

    // Starts connecting to 127.0.0.1 at the port on two channels; the
    // connection completes in later services.
    ENetPeer* Connect(uint16_t serverPort)
    {
        ENetAddress address{};
        address.host = htonl(INADDR_LOOPBACK);
        address.port = serverPort;
        ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
        enet_host_flush(host);
        return peer;
    }

    // One service pass: waits up to the time-out for the first event, then
    // takes every event that is ready.
    void Service(uint32_t timeoutMs = 0)
    {
        if (!host)
            return;
        ENetEvent event;
        int result = enet_host_service(host, &event, timeoutMs);
        while (result > 0)
        {
            _Record(event);
            result = enet_host_service(host, &event, 0);
        }
    }

    // Sends to one connected peer (the first when none is named) and puts
    // the datagram on the wire at once.
    void Send(const std::vector<uint8_t>& bytes, uint8_t channel, bool reliable, ENetPeer* to = nullptr)
    {
        if (!to)
            to = connected.empty() ? nullptr : connected.front();
        if (!to)
            return;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        // A packet that the peer refuses stays ours.
        if (enet_peer_send(to, channel, packet) != 0)
            enet_packet_destroy(packet);
        enet_host_flush(host);
    }

    // Asks every connected peer to disconnect; the other side hears it.
    void Disconnect()
    {
        for (ENetPeer* peer : connected)
            enet_peer_disconnect(peer, 0);
        enet_host_flush(host);
    }

    // Goes without a word: the host is destroyed.
    void Vanish()
    {
        if (host)
            enet_host_destroy(host);
        host = nullptr;
        connected.clear();
    }

    bool IsConnected() const { return !connected.empty(); }

    ENetHost* host = nullptr;
    // Connected peers in the order they came.
    std::vector<ENetPeer*> connected;
    int connects = 0;
    int disconnects = 0;
    // The data of each disconnect, in order (what the other side gave ENet).
    std::vector<uint32_t> disconnectData;
    std::vector<TNetPeerPacket> received;

private:
    explicit TNetPeer(size_t peerLimit, uint16_t localPort = 0)
    {
        // The network unit's ENet set-up, so that the raw hosts allocate as
        // the records' hosts do.
        NetworkHosts::InitializeENet();
        ENetAddress address{};
        address.host = htonl(INADDR_LOOPBACK);
        address.port = localPort;
        host = enet_host_create(&address, peerLimit, 2, 0, 0);
        if (!host)
            return;
        // The game's hosts compress with the range coder, and a host drops
        // compressed datagrams it cannot decompress.
        enet_host_compress_with_range_coder(host);
        port = host->address.port;
    }

    void _Record(const ENetEvent& event)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            ++connects;
            connected.push_back(event.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            ++disconnects;
            disconnectData.push_back(event.data);
            connected.erase(std::remove(connected.begin(), connected.end(), event.peer), connected.end());
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            received.push_back(
                {event.peer->incomingPeerID, event.channelID,
                 std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength)});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    uint16_t port = 0;
};

// A plain UDP socket on 127.0.0.1 at a port the system picks. Bound to every
// address (INADDR_ANY) it holds its port against every other socket.
class TUdpSender
{
public:
    explicit TUdpSender(uint32_t bindAddress = INADDR_LOOPBACK)
    {
        socketHandle = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(bindAddress);
        address.sin_port = 0;
        bind(socketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~TUdpSender() { close(socketHandle); }
    TUdpSender(const TUdpSender&) = delete;
    TUdpSender& operator=(const TUdpSender&) = delete;

    uint16_t Port() const { return port; }
    int Handle() const { return socketHandle; }

    // Sends one datagram to 127.0.0.1 at the port; false when the system
    // refused it.
    bool Send(uint16_t toPort, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(toPort);
        return sendto(socketHandle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                      sizeof(address)) == static_cast<ssize_t>(bytes.size());
    }

private:
    int socketHandle = -1;
    uint16_t port = 0;
};

// Runs step until done answers true, at most maxRounds times and for at most
// maxSeconds; the answer of done at the end. The step should wait a little
// (a raw peer's Service with a time-out) so that the rounds give the other
// side time.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step, int maxRounds = 2000,
                      double maxSeconds = 5.0)
{
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < maxRounds && !done(); ++round)
    {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds)
            break;
        step();
    }
    return done();
}
