// A datagram on a browsing client's job socket: the bytes are dispatched with
// a fresh client as owner, as if they came from the master's endpoint, over
// a set that already holds a few servers; the screens then read the list in
// every sort order. Nothing carries over from one input to the next.
#include "FuzzEnvironment.h"

#include "network/browser/TServerBrowserClient.h"

#include <memory>
#include <new>

namespace {

constexpr TNetAddress FuzzMaster{0x7F000001u, 43106, 0};

// Dispatches bytes from the sender with the client as owner.
void Deliver(TServerBrowserClient& client, TServerBrowserSocket& socket, const void* data, uint32_t length,
             const TNetAddress& sender)
{
    socket.Borrow(-1, data, length, sender);
    if (TServerBrowserClient::Dispatch(&client, &socket) != 0)
        socket.ClearReceivedHeader();
}

// Three servers, ids 0x100 to 0x102, each listed on a page of its own.
void ListServers(TServerBrowserClient& client, TServerBrowserSocket& socket)
{
    for (uint32_t id = 0x100; id < 0x103; ++id)
    {
        TMsgServerGetPageResult page{};
        page.recordCount = 1;
        page.first.serverId = id;
        page.first.publicEndpoint = TNetAddress{0x7F000001u, static_cast<uint16_t>(id), 0};
        page.first.privateEndpoint = TNetAddress{0xC0A80005u, static_cast<uint16_t>(id), 0};
        page.first.game.name[0] = static_cast<char16_t>(u'A' + id - 0x100);
        socket.Build(page);
        Deliver(client, socket, socket.sendBuffer, MasterProtocol::HeaderSize + sizeof(page), FuzzMaster);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    auto client = std::make_unique<TServerBrowserClient>();
    // The socket's 128 KB of buffers are built afresh every run in one block
    // kept for the process: a new allocation of that size is mapped, faulted
    // in and unmapped by the sanitizer's allocator each time, most of a
    // run's cost.
    alignas(TServerBrowserSocket) static unsigned char socketBlock[sizeof(TServerBrowserSocket)];
    TServerBrowserSocket* socket = new (socketBlock) TServerBrowserSocket();
    client->masterEndpoint = FuzzMaster;
    client->pageCount = 4;
    ListServers(*client, *socket);
    const uint32_t length = size < MasterProtocol::BufferSize ? static_cast<uint32_t>(size) : MasterProtocol::BufferSize;
    Deliver(*client, *socket, data, length, FuzzMaster);
    for (int column = 0; column < TServerBrowserClient::SortColumns; ++column)
    {
        client->sortColumn = column;
        TServerListEntry entry;
        for (int i = 0; client->GetServer(i, &entry) == 0; ++i)
        {
        }
    }
    socket->~TServerBrowserSocket();
    return 0;
}
