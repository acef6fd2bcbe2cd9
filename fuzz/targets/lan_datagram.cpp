// A LAN discovery datagram as the host's listener takes it (the answer is
// built and sent back) and as a querier's socket takes it, twice: once
// listed on the console, once by a server browser of its own for the run
// into its LAN list. The bytes travel as one datagram over loopback from a
// sender socket to each socket, which were opened once.
#include "FuzzEnvironment.h"

#include "network/browser/TBroadcast2Msg.h"
#include "network/browser/TBroadcastMsg.h"
#include "network/browser/TNetworkBroadcast.h"
#include "network/browser/TServerBrowser.h"

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Loopback's largest datagram.
constexpr size_t MaxDatagram = 65507;

int OpenLoopback()
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    return handle;
}

struct TSockets
{
    TNetworkBroadcast broadcast;
    int sender = -1;
};

TSockets* s_Sockets = nullptr;

void SendTo(int sender, int port, const uint8_t* data, size_t size)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    sendto(sender, data, size, 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Sockets = new TSockets();
    s_Sockets->broadcast.Listen(0);
    s_Sockets->broadcast.serverCallbacks = &TBroadcastMsg::Instance();
    s_Sockets->broadcast.clientSocket = OpenLoopback();
    s_Sockets->broadcast.clientCallbacks = &TBroadcast2Msg::Instance();
    s_Sockets->sender = OpenLoopback();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TSockets& sockets = *s_Sockets;
    const size_t length = size < MaxDatagram ? size : MaxDatagram;
    SendTo(sockets.sender, sockets.broadcast.GetServerPort(), data, length);
    sockets.broadcast._Update(TNetworkBroadcast::ServerSide);
    SendTo(sockets.sender, sockets.broadcast.GetClientPort(), data, length);
    sockets.broadcast._Update(TNetworkBroadcast::ClientSide);
    auto browser = std::make_unique<TServerBrowser>();
    sockets.broadcast.clientCallbacks = &browser->lanMethods;
    SendTo(sockets.sender, sockets.broadcast.GetClientPort(), data, length);
    sockets.broadcast._Update(TNetworkBroadcast::ClientSide);
    sockets.broadcast.clientCallbacks = &TBroadcast2Msg::Instance();
    // The host's answers are not kept.
    uint8_t answer[128];
    while (recv(sockets.sender, answer, sizeof(answer), MSG_DONTWAIT) >= 0)
    {
    }
    return 0;
}
