/*
 * Wraps an IPv4 UDP handle for message traffic, converting between host-order endpoints and the
 * system's network-order addresses at each call. Receiving and sending first wait with select for
 * a bounded time, then make one attempt; the message-level calls add the record's buffers, lengths
 * and peer on top. A handle is either opened here and closed with the record, or borrowed together
 * with a datagram someone else already read. Bind, Connect and the endpoint lookup share
 * ReadLocalAddress, which drops the handle when the system cannot report its address.
 */
#include "network/browser/TServerBrowserSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in ToSockaddr(const TNetAddress& endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

TNetAddress FromSockaddr(const sockaddr_in& address)
{
    return TNetAddress{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port), 0};
}

// Waits until the handle is readable (or writable): true when it is.
bool WaitReady(int handle, int timeoutMs, bool forWriting)
{
    // FD_SET on a descriptor at or above FD_SETSIZE would write outside the set, so such a handle
    // counts as not ready.
    if (handle >= FD_SETSIZE)
        return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(handle, &set);
    // Splits milliseconds into seconds and microseconds: 1250 becomes 1 s and 250000 us.
    timeval wait{timeoutMs / 1000, timeoutMs % 1000 * 1000};
    const int ready = select(handle + 1, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &wait);
    // An error or interruption of select gives -1 and so looks the same as a time-out.
    return ready > 0;
}

} // namespace

TServerBrowserSocket::~TServerBrowserSocket()
{
    Close();
}

int TServerBrowserSocket::Open()
{
    // Close must run before the flag is reset; otherwise a handle still borrowed from the host
    // would be closed under its owner.
    Close();
    borrowed = 0;
    handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return 1;
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) != 0)
    {
        Close();
        return 2;
    }
    return 0;
}

int TServerBrowserSocket::Bind(int port)
{
    if (handle < 0)
        return 1;
    // With port 0 the system's choice is known only after ReadLocalAddress has stored it in
    // localPort.
    const sockaddr_in address = ToSockaddr(TNetAddress{INADDR_ANY, static_cast<uint16_t>(port), 0});
    if (bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return 2;
    return ReadLocalAddress();
}

int TServerBrowserSocket::ReadLocalAddress()
{
    if (handle < 0)
        return 1;
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        Close();
        return 3;
    }
    const TNetAddress local = FromSockaddr(address);
    localAddress = local.address;
    localPort = local.port;
    return 0;
}

int TServerBrowserSocket::Connect(const TNetAddress& endpoint)
{
    if (handle < 0)
        return 1;
    const sockaddr_in address = ToSockaddr(endpoint);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        Close();
        return 1;
    }
    return ReadLocalAddress();
}

int TServerBrowserSocket::Receive(int timeoutMs, TNetAddress* sender, uint32_t* size, void* buffer)
{
    if (handle < 0)
        return 1;
    // Returns success without touching the sender or the buffer.
    if (*size == 0)
        return 0;
    if (!WaitReady(handle, timeoutMs, false))
        return 3;
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    // MSG_DONTWAIT keeps this from blocking if the datagram select announced is gone by now. An
    // empty datagram is a success with length 0.
    const ssize_t length =
        recvfrom(handle, buffer, *size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0)
    {
        *size = 0;
        return 2;
    }
    *size = static_cast<uint32_t>(length);
    if (sender)
        *sender = FromSockaddr(from);
    return 0;
}

int TServerBrowserSocket::ReceiveMessage(int timeoutMs)
{
    TNetAddress sender{};
    uint32_t size = MasterProtocol::BufferSize;
    const int result = Receive(timeoutMs, &sender, &size, receiveBuffer);
    // A failed receive leaves the old bytes and peer in place; the zero length is what makes
    // Dispatch reject them.
    receivedLength = result == 0 ? size : 0;
    if (result == 0)
    {
        peerAddress = sender.address;
        peerPort = sender.port;
    }
    return result;
}

int TServerBrowserSocket::Send(uint32_t size, const TNetAddress& endpoint, const void* data)
{
    if (handle < 0)
        return 1;
    if (size == 0)
        return 0;
    if (!WaitReady(handle, 200, true))
        return 3;
    const sockaddr_in address = ToSockaddr(endpoint);
    const ssize_t sent =
        sendto(handle, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    return sent == static_cast<ssize_t>(size) ? 0 : 4;
}

int TServerBrowserSocket::SendMessage(const TNetAddress& endpoint)
{
    TMsgHeader header;
    std::memcpy(&header, sendBuffer, sizeof(header));
    // The length comes from the header in the buffer, so Build must run before each send.
    const uint32_t size = MasterProtocol::HeaderSize + header.fixedSize + header.extraSize;
    const int result = Send(size, endpoint, sendBuffer);
    // Cleared only after Send has read the buffer. The failure codes 1, 3 and 4 all become 2 for
    // the caller.
    std::memset(sendBuffer, 0, MasterProtocol::HeaderSize);
    if (result != 0)
        return 2;
    peerAddress = endpoint.address;
    peerPort = endpoint.port;
    return 0;
}

void TServerBrowserSocket::Close()
{
    if (handle >= 0 && !borrowed)
        close(handle);
    handle = -1;
}

void TServerBrowserSocket::Borrow(int borrowedHandle, const void* data, uint32_t length, const TNetAddress& sender)
{
    // Releases the previous handle while the flag still tells whether it was owned.
    Close();
    handle = borrowedHandle;
    borrowed = 1;
    // A longer datagram is cut to the buffer, and receivedLength holds the cut length.
    const uint32_t kept = length < MasterProtocol::BufferSize ? length : MasterProtocol::BufferSize;
    if (data && kept > 0)
        std::memcpy(receiveBuffer, data, kept);
    receivedLength = kept;
    peerAddress = sender.address;
    peerPort = sender.port;
}

TNetAddress GetPrivateEndpoint(const TNetAddress& master, TServerBrowserSocket& socket)
{
    TNetAddress endpoint{};
    TServerBrowserSocket route;
    // Connecting a UDP socket sends nothing; it only makes the system pick a local address. A
    // temporary socket is used because connecting the caller's would limit it to datagrams from
    // the master.
    if (route.Open() == 0 && route.Bind(0) == 0 && route.Connect(master) == 0)
        endpoint.address = route.localAddress;
    if (socket.ReadLocalAddress() == 0)
        endpoint.port = socket.localPort;
    return endpoint;
}

int TSocket::ResolveAddress(const char* port, TNetAddress* endpoint, const char* host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (!host || getaddrinfo(host, port, &hints, &found) != 0 || !found)
        return 3;
    *endpoint = FromSockaddr(*reinterpret_cast<const sockaddr_in*>(found->ai_addr));
    // Only the first result is used, and it is copied out before the list is freed.
    freeaddrinfo(found);
    return 0;
}
