#pragma once
// NetworkDrops: what the network manager keeps away from ENet, and the
// service errors it goes on after, so that junk sent at a game's port can
// neither starve the real traffic nor flood the log.
//
// A datagram larger than ENet's largest (ENET_PROTOCOL_MAXIMUM_MTU) is taken
// off the socket before ENet reads it: ENet would fail its whole service
// call on it without saying why or from whom. A datagram too short for
// ENet's header and one command, or naming a peer the host does not have,
// is dropped as it arrives. Each drop and each service error is counted by
// cause; the log gets one line of what was counted at most once a second,
// with the last sender of each cause when known.

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>

namespace NetworkDrops {

enum TCause
{
    Oversized = 0,
    Malformed = 1,
    ServiceError = 2,
    CauseCount = 3,
};

// Counts a drop of the cause from the sender (IPv4 address in host byte
// order and port; 0 when unknown), or a service error with its reason.
void Count(TCause cause, uint32_t address, uint16_t port);
void CountServiceError(int error);

// Takes the oversized datagrams at the head of the host's socket off it.
void DrainOversized(ENetHost* host);

// True when ENet could make nothing of the datagram the host just read.
bool IsMalformed(const ENetHost* host);

// Logs what was counted since the last line, once a second has passed since
// it (now: monotonic nanoseconds).
void Report(int64_t now);

// Forgets the counts and when the last line went (tests).
void Reset();

} // namespace NetworkDrops
