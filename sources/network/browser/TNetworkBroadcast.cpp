/*
 * Runs LAN discovery over two UDP sockets, one for each role. Broadcast opens the client socket
 * and sends one query from it. On the host, _Update reads that query, lets serverCallbacks rewrite
 * it and sends it back to its sender; on the querier, _Update reads the reply and passes it to
 * clientCallbacks. Both roles share one read loop and part only in _Take. The reads do not wait
 * for data, so answers come in only while _Update keeps being called.
 */
#include "network/browser/TNetworkBroadcast.h"

#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "network/browser/TNetworkBroadcastMethods.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* BroadcastPrefix = "TNetworkBroadcast::Broadcast(): error: ";
constexpr const char* ListenPrefix = "TNetworkBroadcast::Listen(): error: ";
constexpr const char* UpdatePrefix = "TNetworkBroadcast::_Update(): error: ";

// Logs a failed socket call with the error code, the call and the system's
// text; nothing for code 0.
void LogSocketError(const char* prefix, int code, const char* call)
{
    if (code == 0)
        return;
    LOG_ERROR(prefix, "%d: %s: %s", code, call, std::strerror(code));
}

// Resets the handle to -1, so closing twice does nothing and callers need not check first.
void CloseSocket(int& socketHandle)
{
    if (socketHandle >= 0)
        close(socketHandle);
    socketHandle = -1;
}

// A UDP socket bound to every local address at the port; -1 after logging
// the bind's failure with its call text.
int OpenBound(int port, const char* prefix, const char* bindCall)
{
    const int socketHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketHandle < 0)
    {
        LogSocketError(prefix, errno, "socket( AF_INET , SOCK_DGRAM , 0 )");
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system pick a free port, which BoundPort can then report.
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(socketHandle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        // Saved before close, which may overwrite errno.
        const int code = errno;
        close(socketHandle);
        LogSocketError(prefix, code, bindCall);
        return -1;
    }
    return socketHandle;
}

int BoundPort(int socketHandle)
{
    if (socketHandle < 0)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// The broadcast address in network order: the environment's, or every
// host of the local network.
in_addr_t BroadcastAddress()
{
    const char* text = std::getenv("TIMBERFALL_LAN_BROADCAST");
    in_addr address{};
    // inet_pton returns 1 only for a well-formed dotted address, so an unset or malformed variable
    // falls through to the default.
    if (text && inet_pton(AF_INET, text, &address) == 1)
        return address.s_addr;
    return htonl(INADDR_BROADCAST);
}

} // namespace

uint32_t TNetworkBroadcast::GameKey()
{
    // 18 is the text's length without its terminator. TServerBrowser puts this key in its query
    // and expects the same key in the answer.
    return NameHash("ThornvaleFieldgame", 18, 0);
}

TNetworkBroadcast::~TNetworkBroadcast()
{
    CloseServer();
    CloseClient();
}

int TNetworkBroadcast::Listen(int port)
{
    // The old socket must go first: while it held the port, binding the same port again would
    // fail. If the new one cannot be opened, the server side stays closed.
    CloseServer();
    serverSocket = OpenBound(port, ListenPrefix, "bind( Server , (LPSOCKADDR)&address , sizeof(address) )");
    return serverSocket >= 0 ? 0 : 1;
}

void TNetworkBroadcast::CloseServer()
{
    CloseSocket(serverSocket);
}

void TNetworkBroadcast::CloseClient()
{
    CloseSocket(clientSocket);
}

int TNetworkBroadcast::GetServerPort() const
{
    return BoundPort(serverSocket);
}

int TNetworkBroadcast::GetClientPort() const
{
    return BoundPort(clientSocket);
}

int TNetworkBroadcast::Broadcast(int destinationPort, int sourcePort, const TBroadcastAnswer& datagram)
{
    // Frees the source port for the new socket. Answers to the previous query that were not read
    // yet are lost with the old one.
    CloseClient();
    clientSocket = OpenBound(sourcePort, BroadcastPrefix, "bind( Client , (LPSOCKADDR)&address , sizeof(address) )");
    if (clientSocket < 0)
        return 1;
    const int enable = 1;
    // Without this option the system refuses to send to a broadcast address. A failure here or in
    // the send leaves the client socket open until the next Broadcast or CloseClient.
    if (setsockopt(clientSocket, SOL_SOCKET, SO_BROADCAST, &enable, sizeof(enable)) != 0)
    {
        LogSocketError(BroadcastPrefix, errno,
                       "setsockopt( Client , SOL_SOCKET, SO_BROADCAST, (const char *)&OptVal, sizeof( int ) )");
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = BroadcastAddress();
    address.sin_port = htons(static_cast<uint16_t>(destinationPort));
    if (sendto(clientSocket, &datagram, sizeof(datagram), 0, reinterpret_cast<const sockaddr*>(&address),
               sizeof(address)) != static_cast<ssize_t>(sizeof(datagram)))
    {
        LogSocketError(BroadcastPrefix, errno,
                       "sendto( Client , (const char*)&data , sizeof( data ) , 0 , (struct sockaddr *)&addr , "
                       "sizeof(sockaddr_in) )");
        return 3;
    }
    return 0;
}

int TNetworkBroadcast::_Update(int side)
{
    // A side other than ServerSide counts as the client, so the index stays within lastReads.
    const int index = side == ServerSide ? ServerSide : ClientSide;
    const int socketHandle = index == ServerSide ? serverSocket : clientSocket;
    // Cleared before the socket is checked, so a closed side reports 0 reads and not those of an
    // earlier update.
    lastReads[index] = 0;
    if (socketHandle < 0)
        return 1;
    int pending = 0;
    if (ioctl(socketHandle, FIONREAD, &pending) != 0)
    {
        LogSocketError(UpdatePrefix, errno, "ioctlsocket( consocket , FIONREAD , (u_long*)&bufferdata )");
        return 2;
    }
    int taken = 0;
    for (int read = 0; read < MaxDatagramsPerUpdate; ++read)
    {
        // One datagram: its real length comes back, its first 84 bytes in
        // the buffer. A short one is dropped, so it cannot hold up the rest.
        uint8_t datagram[DatagramSize];
        sockaddr_in sender{};
        socklen_t senderLength = sizeof(sender);
        // MSG_TRUNC returns the datagram's full length even when it exceeds the buffer: 200 bytes
        // sent give 200 here, with 84 stored. MSG_DONTWAIT turns an empty queue into EAGAIN, where
        // a plain read would stall the frame.
        const ssize_t length = recvfrom(socketHandle, datagram, sizeof(datagram), MSG_DONTWAIT | MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (length < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            LogSocketError(UpdatePrefix, errno,
                           "recvfrom( consocket , (char*)&serverdata , datalen , 0 , (struct sockaddr *)&clientaddr "
                           ", &len )");
            // A read error after at least one full datagram gives 6; before any it gives 2, the
            // same as nothing pending.
            return taken > 0 ? 6 : 2;
        }
        // Counted before the length test, so short datagrams show in lastReads although they do
        // not count as taken.
        ++lastReads[index];
        if (length < DatagramSize)
            continue;
        ++taken;
        const int result = _Take(socketHandle, index, datagram, &sender);
        // A failed take ends this update; datagrams still queued wait for the next one.
        if (result != 0)
            return result;
    }
    return taken > 0 ? 0 : 2;
}

int TNetworkBroadcast::_Take(int socketHandle, int side, const uint8_t* bytes, const void* from)
{
    const auto* sender = static_cast<const sockaddr_in*>(from);
    TBroadcastAnswer datagram;
    std::memcpy(&datagram, bytes, sizeof(datagram));
    if (side == ServerSide)
    {
        // Without callbacks the query goes back unchanged.
        if (serverCallbacks)
            serverCallbacks->OnQuery(&datagram);
        // Answering from the listening socket sends the reply from the port the query was
        // addressed to, back to the port it came from.
        if (sendto(socketHandle, &datagram, sizeof(datagram), 0, reinterpret_cast<const sockaddr*>(sender),
                   sizeof(*sender)) != static_cast<ssize_t>(sizeof(datagram)))
        {
            LogSocketError(UpdatePrefix, errno,
                           "sendto( consocket , (const char*)&serverdata , datalen , 0 , (struct sockaddr *)&clientaddr "
                           ", len )");
            return 4;
        }
        return 0;
    }
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender->sin_addr, address, sizeof(address));
    char hostName[128] = {};
    // An address without a name normally comes back as its numeric text, not as an error. The
    // lookup may wait for the resolver, and when it fails the answer is not passed on.
    const int lookup = getnameinfo(reinterpret_cast<const sockaddr*>(sender), sizeof(*sender), hostName,
                                   sizeof(hostName), nullptr, 0, NI_NUMERICSERV);
    if (lookup != 0)
    {
        LOG_ERROR(UpdatePrefix, "%d: %s: %s", lookup,
                  "getnameinfo( (struct sockaddr *)&clientaddr, sizeof(sockaddr_in), clientname, 128, 0 , 0 , "
                  "NI_NUMERICSERV )",
                  gai_strerror(lookup));
        return 6;
    }
    if (clientCallbacks)
        clientCallbacks->OnAnswer(address, hostName, &datagram);
    return 0;
}
