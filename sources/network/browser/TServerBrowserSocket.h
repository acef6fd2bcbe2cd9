#pragma once
// TServerBrowserSocket: the UDP socket record of both sides of the master
// protocol: the handle (-1 for none), the local endpoint the system reports,
// a receive buffer that takes one whole datagram header first, a send buffer
// in which a message is built header first, the peer (sender of the last
// received datagram or destination of the last successful send), the last
// received length, and whether the handle is only borrowed (then closing the
// record leaves it open).
//
// Endpoints are in host byte order (see TNetAddress).

#include "network/browser/MasterMessages.h"

#include <cstdint>
#include <cstring>

class TServerBrowserSocket
{
public:
    TServerBrowserSocket() = default;
    ~TServerBrowserSocket();
    TServerBrowserSocket(const TServerBrowserSocket&) = delete;
    TServerBrowserSocket& operator=(const TServerBrowserSocket&) = delete;

    // A non-blocking IPv4 UDP socket: 0, nonzero when either step fails.
    int Open();
    // Binds to every local address at the port (0: the system picks), then
    // ReadLocalAddress: 1 without a handle, 2 when binding fails.
    int Bind(int port);
    // 1 without a handle; on failure closes the socket and gives 3.
    int ReadLocalAddress();
    // Fixes the route to the endpoint, then ReadLocalAddress: 1 without a
    // handle, 1 (socket closed) when connecting fails.
    int Connect(const TNetAddress& endpoint);
    // Waits up to the time-out (0 polls) for one datagram of at most *size
    // bytes: 1 without a handle; 0 when *size is 0; 3 nothing readable; 2
    // receive error (*size 0); else 0 with *size the length and the sender.
    int Receive(int timeoutMs, TNetAddress* sender, uint32_t* size, void* buffer);
    // 1 without a handle; 0 for an empty send; 3 not writable within 200 ms;
    // 4 the send failed; else 0.
    int Send(uint32_t size, const TNetAddress& endpoint, const void* data);
    // Receives one datagram into the receive buffer, keeping its length and
    // its sender as the peer: Receive's result (the length is 0 unless 0).
    int ReceiveMessage(int timeoutMs);
    // Sends the message in the send buffer (header and sizes) to the
    // endpoint and clears the header either way: 0 (peer := endpoint), or 2.
    int SendMessage(const TNetAddress& endpoint);
    // Closes the handle unless borrowed; the handle becomes -1.
    void Close();
    // Borrows the handle and takes a copy of one received datagram (at most
    // the buffer's size), its length and its sender.
    void Borrow(int handle, const void* data, uint32_t length, const TNetAddress& sender);

    // Builds a message in the send buffer: its header and payload.
    template <class Message>
    void Build(const Message& payload)
    {
        const TMsgHeader header = MasterProtocol::HeaderOf<Message>();
        std::memcpy(sendBuffer, &header, sizeof(header));
        std::memcpy(sendBuffer + sizeof(header), &payload, sizeof(payload));
    }
    const TMsgHeader& ReceivedHeader() const { return *reinterpret_cast<const TMsgHeader*>(receiveBuffer); }
    void ClearReceivedHeader() { std::memset(receiveBuffer, 0, MasterProtocol::HeaderSize); }
    TNetAddress Peer() const { return TNetAddress{peerAddress, peerPort, 0}; }

    int handle = -1;
    uint32_t localAddress = 0;
    uint16_t localPort = 0;
    alignas(8) uint8_t receiveBuffer[MasterProtocol::BufferSize] = {};
    alignas(8) uint8_t sendBuffer[MasterProtocol::BufferSize] = {};
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
    uint32_t receivedLength = 0;
    int borrowed = 0;
};

// The private endpoint towards the master: the local address a route to it
// takes (address 0 when that cannot be found) and the record's local port.
TNetAddress GetPrivateEndpoint(const TNetAddress& master, TServerBrowserSocket& socket);

namespace TSocket {
// Resolves a host name or dotted address with the port: 0, or 3 when it
// does not resolve.
int ResolveAddress(const char* port, TNetAddress* endpoint, const char* host);
} // namespace TSocket
