#pragma once
// The connection of a telemetry report to the update host: each report opens
// a TCP connection of its own, sends the packet and closes it again; no
// answer is read (what arrives is drained and dropped). Every wait is
// bounded: 3,000 ms for the connection, 1,000 ms each for sending and for
// draining. Nothing here logs.
//
// Every call below uses only socket calls, poll and the monotonic clock, so
// a crash report may send from inside a signal handler, given an address
// that is already known: the address of the latest report that resolved the
// update host is kept for it.

#include <cstddef>
#include <cstdint>

struct sockaddr_in;

namespace TSocket {

constexpr int ConnectTimeoutMs = 3000;
constexpr int SendTimeoutMs = 1000;
constexpr int DrainTimeoutMs = 1000;
constexpr int DrainPieceSize = 1024;

// Sockets need no start on this system: 0.
int InitSockets();
// Sockets need no clean-up on this system.
void CleanupSockets();

// A non-blocking TCP socket connected to the address within the time-out,
// or -1 (the socket closed again).
int Connect(const sockaddr_in& address, int timeoutMs);
// Resolves the update host's setting (core/system/UpdateHost) and keeps the
// address for crash reports; false when it does not resolve.
bool ResolveUpdateHost(sockaddr_in* address);
// Sends every byte, each send after waiting until the socket is writable
// for what is left of the time-out; a send that would block is repeated.
// False after a send error or when the time is over first. A peer that has
// gone raises no SIGPIPE.
bool SendAll(int socket, const void* data, size_t size, int timeoutMs);
// Shuts down the sending side, reads and drops what arrives until the peer
// closes, an error, or the end of the time-out, and closes the socket.
void Shutdown(int socket, int timeoutMs);

// The address kept by the latest report that resolved the update host;
// false while none has.
bool KeptUpdateHostAddress(sockaddr_in* address);
void ForgetUpdateHostAddress();

} // namespace TSocket

// How a report finds the update host.
enum TTelemetryRoute
{
    // Resolve the setting now.
    TelemetryResolve,
    // Only the kept address; without one nothing is sent.
    TelemetryKeptAddress,
};

enum TTelemetrySendResult
{
    TelemetrySent = 0,
    TelemetryNoAddress = 1,
    TelemetryNotConnected = 2,
    TelemetryNotAllSent = 3,
};

// Sends one report packet over a connection of its own: a
// TTelemetrySendResult, which callers are free to ignore.
int SendTelemetryPacket(const uint8_t* packet, uint32_t size, TTelemetryRoute route);
