/*
 * Moves 32-bit values as four bytes, lowest first, by shifting, so the stream's layout does not
 * depend on the machine's byte order.
 */
#include "network/sync/TSyncStream.h"

int TSyncStream::Write32(uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return stream->Write(bytes, 4) != 4;
}

int TSyncStream::Read32(uint32_t* value)
{
    // Zeroed so that a short read still yields a defined value.
    uint8_t bytes[4] = {};
    const int moved = stream->Read(bytes, 4);
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return moved != 4;
}
