// A datagram on the game port as the game server's master-protocol filter
// takes it: the bytes arrive from the master's endpoint, so results and
// hole-punch orders reach their handlers, and answers (pongs) go out through
// the record's socket to a loopback sink. The record's host is a bare host
// that only holds that socket; everything is made once per process.
#include "FuzzEnvironment.h"

#include "network/transport/TNetworkServer.h"
#include "network/browser/TServerBrowserGame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct TMasterGameHarness
{
    TServerBrowserGame game;
    TNetworkServer record;
    ENetHost host{};
    int sink = -1;
};

int OpenLoopback(uint16_t* port)
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return handle;
}

TMasterGameHarness* s_Harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Harness = new TMasterGameHarness();
    uint16_t hostPort = 0;
    uint16_t sinkPort = 0;
    s_Harness->host.socket = OpenLoopback(&hostPort);
    s_Harness->sink = OpenLoopback(&sinkPort);
    s_Harness->record.host = &s_Harness->host;
    s_Harness->game.masterEndpoint = TNetAddress{INADDR_LOOPBACK, sinkPort, 0};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TMasterGameHarness& harness = *s_Harness;
    const uint32_t length = size < 65536 ? static_cast<uint32_t>(size) : 65536;
    harness.game.OnReceiveDatagram(&harness.record, data, length, harness.game.masterEndpoint);
    // Pending punches and answers are not kept from one input to the next.
    harness.game.pendingCount = 0;
    uint8_t answer[128];
    while (recv(harness.sink, answer, sizeof(answer), MSG_DONTWAIT) >= 0)
    {
    }
    return 0;
}
