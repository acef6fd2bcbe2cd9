#pragma once
// A received game message copied out of its packet, so that its fields are
// read aligned and never past the packet's end.

#include "network/transport/TNetworkPacket.h"

#include <cstring>

// Fills message from the packet; false when the packet is shorter.
template <class M>
bool ReadMessage(const TNetworkPacket* packet, M& message)
{
    if (!packet || !packet->data || packet->length < sizeof(M))
        return false;
    std::memcpy(&message, packet->data, sizeof(M));
    return true;
}

// A message of kind M with its header and zeros.
template <class M>
M NewMessage()
{
    M message{};
    message.id = M::Id_;
    message.size = static_cast<uint16_t>(M::Size_);
    return message;
}
