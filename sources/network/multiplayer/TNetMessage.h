#pragma once
// TNetMessage: the header of every game message, a uint16 id and the uint16
// length of the whole message, header included (little-endian, as this
// system stores it). A message goes out as one ENet packet of its length.
// Each message kind is a class whose first member is this header; its id,
// its size and the direction it travels in are the class's constants.

#include <cstdint>

// Which host a message kind travels to. The server host dispatches only
// messages to the host, a client host only messages to clients.
enum class TNetDirection : uint32_t
{
    ToClient = 1,
    ToHost = 2,
};

#pragma pack(push, 1)
struct TNetMessage
{
    uint16_t id;
    uint16_t size;

    // Reliably to the server through this process's client connection.
    void SendToServer(int length);
    // Reliably through the server host to one peer, or to every connected
    // peer for -1.
    void SendToPeer(int peer, int length);
    // Selections of TNetMessage::SendToPlayers.
    static constexpr uint32_t SkipHost = 4;       // start at slot 1
    static constexpr uint32_t OnlyPlaying = 2;    // players in state 6 only
    static constexpr uint32_t SkipKey = 0x10;     // not the slot equal to key
    // On the host, reliably to the peer of every occupied slot that the
    // flags select; 1 when no server host is open, else 0.
    int SendToPlayers(uint32_t flags, int key, int length);
};
#pragma pack(pop)

static_assert(sizeof(TNetMessage) == 4, "a 4-byte header");
