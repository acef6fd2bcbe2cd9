#pragma once
// TNetworkPacket: one packet that an ENet host received, as the network
// manager hands it to a record's callbacks. The bytes belong to ENet and are
// valid only during the callback.

#include <cstdint>

// Where a packet came from: the sender's IPv4 address as ENet stores it
// (network byte order) and the receiving host's service time.
struct TNetworkPacketSource
{
    uint32_t address;
    uint32_t serviceTime;
};

struct TNetworkPacket
{
    // Incoming peer id of the sender; on a client, the server's peer.
    uint32_t peerId;
    // 0 for reliable packets, 1 for unsequenced ones.
    uint32_t channel;
    uint32_t length;
    const uint8_t* data;
    const TNetworkPacketSource* source;
};
