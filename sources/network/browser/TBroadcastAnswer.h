#pragma once
// TBroadcastAnswer: the LAN discovery datagram, the same 84 bytes for a
// query and its answer (little-endian). A query carries the game key and the
// querier's own server name; the host answers with the query whose bytes
// 4-83 it has replaced by its game's description, so the first four bytes
// come back as they were sent.

#include "network/multiplayer/TNetText.h"

#include <cstdint>

#pragma pack(push, 1)
struct TBroadcastAnswer
{
    // Server flags, as the multiplayer manager keeps them.
    static constexpr uint32_t FlagLanOnly = 1;
    static constexpr uint32_t FlagPassword = 2;

    uint32_t gameKey;
    TNetText<char16_t, 32> serverName;
    uint16_t players;
    uint16_t maxPlayers;
    uint32_t serverFlags;
    // The hosted game's level code; 0 none.
    int32_t level;
};
#pragma pack(pop)

static_assert(sizeof(TBroadcastAnswer) == 84, "the discovery datagram is 84 bytes");
