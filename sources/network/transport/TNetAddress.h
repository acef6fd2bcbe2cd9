#pragma once
// TNetAddress: an IPv4 endpoint as the game's own protocols hold it: the
// address as a number whose most significant byte is the first octet
// (127.0.0.1 is 0x7F000001), the port as a number, and padding to 8 bytes.

#include <cstdint>

struct TNetAddress
{
    uint32_t address;
    uint16_t port;
    uint16_t padding;
};

static_assert(sizeof(TNetAddress) == 8, "address, port and padding");

// The same address and port; the padding does not count.
inline bool SameEndpoint(const TNetAddress& a, const TNetAddress& b)
{
    return a.address == b.address && a.port == b.port;
}
