// 10,000 small reliable game messages from a client to the server on the
// loopback address, sent, serviced and dispatched: through the multiplayer
// manager (SendToServer, the network manager's servicing, the checked
// dispatch to a handler) against raw ENet calls on the same two hosts (send,
// service, count the receives). The ratio is the first over the second.
#include "core/system/TrackedMemory.h"
#include "engine/system/commands/TCommandManager.h"
#include "network/multiplayer/NetMessages.h"
#include "network/transport/NetworkVariables.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkManager.h"
#include "network/transport/TNetworkServer.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Hosts and joins a game within one process and times passes of 10,000 reliable messages from its
// client to its server. One benchmark goes through SendToServer, UpdateManager and a registered
// handler, the other straight through the ENet hosts of that same connection. Game() makes the
// connection on first use, and both benchmarks skip if it is not up. A pass sends its whole batch
// first and then services until all of it has arrived.
constexpr int MessageCount = 10000;

class TCountingHandler : public TNetMessageHandler
{
public:
    int Process(const TNetworkPacket*) override
    {
        ++count;
        return 0;
    }
    // Only ever grows, so a pass measures against the value it started from.
    int count = 0;
};

// A game hosted and joined by this process, once for the run.
struct TLoopbackGame
{
    TLoopbackGame()
    {
        g_CommandManager = TrackedNew<TCommandManager>();
        NetworkVariables::gamePortServer.SetInt(0);
        NetworkVariables::gamePortClient.SetInt(0);
        g_NetworkManager->InitializeManager();
        handler = TrackedNew<TCountingHandler>();
        // Id and size are the ones Message() writes into the packet, so the two must stay in step.
        g_MultiPlayerManager->RegisterEntry(TServerStatusChange::Id_, "ServerStateChange", TServerStatusChange::Size_,
                                            0, TNetDirection::ToHost, handler);
        // The loop below passes 0 as the elapsed time, so a delay counted in frame time would not
        // run down.
        g_MultiPlayerManager->joinDelay = 0.0f;
        g_MultiPlayerManager->CreateServer(u"Bench", 8, 0, u"", nullptr);
        // Gives up after five seconds of real time; Connected() then stays false and the
        // benchmarks report it.
        const auto start = std::chrono::steady_clock::now();
        while (!Connected() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
            g_NetworkManager->UpdateManager(0.0f);
    }
    static bool Connected()
    {
        const TNetworkClient* client = g_MultiPlayerManager->client;
        // Asks both ends, since the client's peer may be connected before the server has counted
        // it. The null checks must stay in front of the reads they guard.
        return client && client->peer && client->peer->state == ENET_PEER_STATE_CONNECTED &&
               g_MultiPlayerManager->server->peerCount > 0;
    }

    TCountingHandler* handler = nullptr;
};

TLoopbackGame& Game()
{
    static TLoopbackGame game;
    return game;
}

TServerStatusChange Message()
{
    TServerStatusChange message{};
    message.id = TServerStatusChange::Id_;
    message.size = TServerStatusChange::Size_;
    message.slot = 1;
    message.state = 6;
    return message;
}

void BM_MultiPlayerSend(benchmark::State& state)
{
    TLoopbackGame& game = Game();
    if (!TLoopbackGame::Connected())
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    TServerStatusChange message = Message();
    for (auto _ : state)
    {
        // With 10,000 handled in an earlier pass, the next one waits for 20,000.
        const int target = game.handler->count + MessageCount;
        for (int i = 0; i < MessageCount; ++i)
            message.SendToServer(sizeof(message));
        while (game.handler->count < target)
            g_NetworkManager->UpdateManager(0.0f);
    }
    state.SetItemsProcessed(state.iterations() * MessageCount);
}
BENCHMARK(BM_MultiPlayerSend)->Unit(benchmark::kMillisecond);

// Takes every event of a host; the number of packets received.
int ServiceHost(ENetHost* host)
{
    int received = 0;
    ENetEvent event;
    // A timeout of 0 returns at once; the loop ends when no event is left or on an error.
    while (enet_host_service(host, &event, 0) > 0)
    {
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
        {
            ++received;
            // A received packet belongs to the receiver, so without this each message would leak.
            enet_packet_destroy(event.packet);
        }
    }
    return received;
}

void BM_RawEnetSend(benchmark::State& state)
{
    // Called only so that the connection exists.
    Game();
    if (!TLoopbackGame::Connected())
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    ENetHost* serverHost = g_MultiPlayerManager->server->host;
    ENetHost* clientHost = g_MultiPlayerManager->client->host;
    ENetPeer* peer = g_MultiPlayerManager->client->peer;
    const TServerStatusChange message = Message();
    for (auto _ : state)
    {
        for (int i = 0; i < MessageCount; ++i)
            enet_peer_send(peer, 0, enet_packet_create(&message, sizeof(message), ENET_PACKET_FLAG_RELIABLE));
        int received = 0;
        while (received < MessageCount)
        {
            // ENet queues sends until the client host is serviced, and that host also takes in the
            // acknowledgements. Both therefore need servicing, though only the server's receives
            // count.
            received += ServiceHost(serverHost);
            ServiceHost(clientHost);
        }
    }
    state.SetItemsProcessed(state.iterations() * MessageCount);
}
BENCHMARK(BM_RawEnetSend)->Unit(benchmark::kMillisecond);

} // namespace
