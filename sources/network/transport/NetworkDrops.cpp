/*
 * Keeps one counter per cause in file-level state; Report turns the counters into a single log
 * line and then zeroes them. DrainOversized works on the socket before ENet reads it and counts
 * what it removes, while IsMalformed only judges a datagram ENet has already received and leaves
 * the counting to its caller. The state has no lock, so all calls must come from one thread.
 */
#include "network/transport/NetworkDrops.h"

#include "core/system/TSystemLog.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace NetworkDrops {

namespace {

constexpr int64_t LinePeriod = 1000000000; // nanoseconds
// Bounds the work one servicing spends on junk.
constexpr int MaxDrainedPerCall = 256;

struct TCounter
{
    int32_t count;
    uint32_t address;
    uint16_t port;
};

TCounter s_Counters[CauseCount];
int s_LastError = 0;
int64_t s_LastLine = 0;
bool s_AnyLine = false;

std::string Sender(const TCounter& counter)
{
    if (counter.address == 0 && counter.port == 0)
        return std::string();
    in_addr address{};
    address.s_addr = htonl(counter.address);
    char text[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &address, text, sizeof(text));
    return std::string(", last from ") + text + ":" + std::to_string(counter.port);
}

} // namespace

void Count(TCause cause, uint32_t address, uint16_t port)
{
    TCounter& counter = s_Counters[cause];
    ++counter.count;
    // An unknown sender does not overwrite the last known one of this cause.
    if (address != 0 || port != 0)
    {
        counter.address = address;
        counter.port = port;
    }
}

void CountServiceError(int error)
{
    s_LastError = error;
    Count(ServiceError, 0, 0);
}

void DrainOversized(ENetHost* host)
{
    for (int drained = 0; drained < MaxDrainedPerCall; ++drained)
    {
        sockaddr_in sender{};
        socklen_t senderSize = sizeof(sender);
        uint8_t byte = 0;
        // With MSG_TRUNC the answer is the datagram's whole length.
        const ssize_t length = recvfrom(host->socket, &byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&sender), &senderSize);
        // The -1 of an empty socket ends the loop here too. A datagram that fits stays queued for
        // ENet, and an oversized one behind it has to wait until it reaches the head.
        if (length <= ENET_PROTOCOL_MAXIMUM_MTU)
            return;
        // Without MSG_PEEK this takes the datagram off the socket; one byte of room is enough,
        // because the rest of a UDP datagram is discarded with the read.
        if (recv(host->socket, &byte, 1, MSG_DONTWAIT) < 0)
            return;
        Count(Oversized, ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port));
    }
}

bool IsMalformed(const ENetHost* host)
{
    // The peer word, then at least one command's header.
    constexpr size_t Shortest = sizeof(enet_uint16) + sizeof(ENetProtocolCommandHeader);
    if (host->receivedDataLength < Shortest)
        return true;
    // The word is big-endian: bytes 0x80 0x05 give 0x8005, and with the flag and session bits
    // masked off that is peer 5, which a host of 4 peers does not have.
    const enet_uint16 word = static_cast<enet_uint16>(host->receivedData[0] << 8 | host->receivedData[1]);
    const enet_uint16 peer = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // The maximum peer ID is no index but what a sender uses before it has been given a peer, so
    // refusing it would block new connections.
    return peer != ENET_PROTOCOL_MAXIMUM_PEER_ID && peer >= host->peerCount;
}

void Report(int64_t now)
{
    // s_AnyLine lets the first line out at once, even when now is still less than a second from
    // zero.
    if (s_AnyLine && now - s_LastLine < LinePeriod)
        return;
    // Called every frame: nothing is formatted while nothing was dropped.
    bool dropped = false;
    for (const TCounter& counter : s_Counters)
        dropped = dropped || counter.count != 0;
    if (!dropped)
        return;
    std::string text;
    const auto add = [&text](const TCounter& counter, const std::string& what) {
        if (counter.count == 0)
            return;
        text += (text.empty() ? "" : "; ") + std::to_string(counter.count) + " " + what + Sender(counter);
    };
    add(s_Counters[Oversized], "datagrams larger than " + std::to_string(ENET_PROTOCOL_MAXIMUM_MTU) + " bytes dropped");
    add(s_Counters[Malformed], "malformed datagrams dropped");
    // ENet fails without an error number only on a datagram too large for it.
    add(s_Counters[ServiceError],
        std::string("service errors (") +
            (s_LastError != 0 ? strerror(s_LastError)
                              : "a datagram larger than " + std::to_string(ENET_PROTOCOL_MAXIMUM_MTU) + " bytes") +
            ")");
    LOG_ERROR("TNetworkManager::UpdateManager(): error: ", "%s", text.c_str());
    // This forgets the senders as well, so a line names only those seen since the one before.
    // s_LastError may stay, since CountServiceError sets it before each count.
    for (TCounter& counter : s_Counters)
        counter = {};
    s_LastLine = now;
    s_AnyLine = true;
}

void Reset()
{
    for (TCounter& counter : s_Counters)
        counter = {};
    s_LastError = 0;
    s_LastLine = 0;
    s_AnyLine = false;
}

} // namespace NetworkDrops
