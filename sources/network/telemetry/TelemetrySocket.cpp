/*
 * Sends one telemetry packet over a TCP connection opened just for it. SendTelemetryPacket picks
 * the address by route, then connects, sends, drains and closes. The sockets are non-blocking and
 * the waiting is done in poll, each phase against its own deadline. A successful resolve stores
 * the address in one atomic word, which is all that the kept-address route reads.
 */
#include "network/telemetry/TelemetrySocket.h"

#include "core/system/UpdateHost.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// The kept address: the IPv4 address (network order) in the low 32 bits, the
// port (network order) above it and a bit that says one is kept; one
// lock-free word, so a signal handler reads it whole.
constexpr uint64_t KeptFlag = uint64_t{1} << 48;
std::atomic<uint64_t> s_KeptAddress{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free);

int64_t NowMs()
{
    // The monotonic clock keeps deadlines right when the system time is changed.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for the events within what is left until the deadline: true when
// they came, false when the time is over or the wait failed.
bool WaitFor(int socket, short events, int64_t deadline)
{
    for (;;)
    {
        // Worked out anew on each pass, so signals cannot stretch the wait: of 1,000 ms, an
        // interruption after 400 leaves 600.
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd entry = {socket, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        // Poll also reports errors and hang-ups here, so true means only that the socket has
        // something to tell; the caller's next call finds out what.
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

int TSocket::InitSockets()
{
    return 0;
}

void TSocket::CleanupSockets() {}

int TSocket::Connect(const sockaddr_in& address, int timeoutMs)
{
    const int64_t deadline = NowMs() + timeoutMs;
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    if (connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return handle;
    if (errno == EINPROGRESS && WaitFor(handle, POLLOUT, deadline))
    {
        // A failed connection makes the socket writable too, so SO_ERROR has to tell success from
        // failure.
        int error = 0;
        socklen_t length = sizeof(error);
        if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return handle;
    }
    close(handle);
    return -1;
}

bool TSocket::ResolveUpdateHost(sockaddr_in* address)
{
    if (!__UpdateHostAddress(address))
        return false;
    // The port fills bits 32 to 47 and the flag is bit 48. A failed lookup returns before this,
    // leaving an earlier address kept.
    s_KeptAddress.store(KeptFlag | uint64_t{address->sin_port} << 32 | address->sin_addr.s_addr);
    return true;
}

bool TSocket::SendAll(int socket, const void* data, size_t size, int timeoutMs)
{
    const int64_t deadline = NowMs() + timeoutMs;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        if (!WaitFor(socket, POLLOUT, deadline))
            return false;
        const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return false;
        }
        // A send may take only part: if 1,500 of 2,030 bytes go, the next pass sends the other 530
        // under the same deadline.
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void TSocket::Shutdown(int socket, int timeoutMs)
{
    const int64_t deadline = NowMs() + timeoutMs;
    // Tells the peer that the data has ended while this side can still receive. Draining before
    // the close matters because closing a TCP socket with unread input can reset the connection
    // and lose data the peer has not read yet.
    shutdown(socket, SHUT_WR);
    char piece[DrainPieceSize];
    while (WaitFor(socket, POLLIN, deadline))
    {
        const ssize_t got = recv(socket, piece, sizeof(piece), MSG_DONTWAIT);
        if (got == 0)
            break;
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            break;
    }
    close(socket);
}

bool TSocket::KeptUpdateHostAddress(sockaddr_in* address)
{
    const uint64_t kept = s_KeptAddress.load();
    if (!(kept & KeptFlag))
        return false;
    memset(address, 0, sizeof(*address));
    address->sin_family = AF_INET;
    // The cast to 16 bits drops the flag, which the shift has moved to bit 16.
    address->sin_port = static_cast<in_port_t>(kept >> 32);
    address->sin_addr.s_addr = static_cast<in_addr_t>(kept);
    return true;
}

void TSocket::ForgetUpdateHostAddress()
{
    s_KeptAddress.store(0);
}

int SendTelemetryPacket(const uint8_t* packet, uint32_t size, TTelemetryRoute route)
{
    sockaddr_in address;
    const bool known = route == TelemetryKeptAddress ? TSocket::KeptUpdateHostAddress(&address)
                                                     : TSocket::ResolveUpdateHost(&address);
    if (!known)
        return TelemetryNoAddress;
    const int socket = TSocket::Connect(address, TSocket::ConnectTimeoutMs);
    if (socket < 0)
        return TelemetryNotConnected;
    const bool sent = TSocket::SendAll(socket, packet, size, TSocket::SendTimeoutMs);
    // Runs after a failed send as well, because it is what closes the socket.
    TSocket::Shutdown(socket, TSocket::DrainTimeoutMs);
    return sent ? TelemetrySent : TelemetryNotAllSent;
}
