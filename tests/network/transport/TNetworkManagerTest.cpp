/*
 * Exercises the network manager: its registration, its fixed pools of server and client records,
 * the port variables, and ENet's logging and memory accounting. The plain tests work on the
 * fixture's manager directly, and where a connection is needed they run update rounds until the
 * expected entries appear in calls. The parameterized tests at the end connect one manager record
 * to a raw ENet peer, then stop the updates for a while. They compare a spell with no servicing
 * against one with KeepAlive, which must hold the connection without running callbacks.
 */
#include "FatalMatcher.h"
#include "network/NetworkFixture.h"
#include "core/system/TrackedMemory.h"
#include "network/LinkAnchorNetwork.h"
#include "network/transport/NetworkError.h"
#include "network/transport/NetworkVariables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

TEST_F(NetworkTest, TheUnitRegistersTheManagerEveryFrameWithoutSkipping)
{
    EXPECT_NE(__LinkAnchorNetwork(), 0);
    TManager* registered = previousSystem->FindManager(TName("Network"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered, previousNetwork);
    EXPECT_EQ(registered->implementationName, TName("Network", 0));
    EXPECT_EQ(registered->tier, TManager::TierEveryFrame);
    // Only the idle-skipping bit is tested, so other flags may be set without failing here.
    EXPECT_EQ(registered->flags & TManager::FlagSkipIdle, 0);
}

TEST_F(NetworkTest, RecordsAreHandedOutInOrderWithoutHostFilterOrPeers)
{
    // The pool entries are dirtied before they are handed out, so the null and zero checks below
    // prove that AddServer and AddClient reset them. The peer pointer is merely a non-null marker
    // aimed at the calls vector: AddClient has to overwrite it without following it.
    TNetworkConnectionFilter* stale = &filter;
    for (int i = 0; i < TNetworkManager::PoolSize; ++i)
    {
        manager->servers[i].filter = stale;
        manager->servers[i].peerCount = 7;
        manager->clients[i].filter = stale;
        manager->clients[i].peer = reinterpret_cast<ENetPeer*>(&calls);
    }
    for (int i = 0; i < TNetworkManager::PoolSize; ++i)
    {
        TNetworkServer* server = manager->AddServer();
        EXPECT_EQ(server, &manager->servers[i]);
        EXPECT_EQ(server->host, nullptr);
        EXPECT_EQ(server->filter, nullptr);
        EXPECT_EQ(server->peerCount, 0);
        TNetworkClient* client = manager->AddClient();
        EXPECT_EQ(client, &manager->clients[i]);
        EXPECT_EQ(client->host, nullptr);
        EXPECT_EQ(client->filter, nullptr);
        EXPECT_EQ(client->peer, nullptr);
    }
    EXPECT_EQ(manager->serverCount, TNetworkManager::PoolSize);
    EXPECT_EQ(manager->clientCount, TNetworkManager::PoolSize);
    // Every entry is taken by now, so one more request must end fatally rather than hand out a
    // record past the array's end.
    EXPECT_FATAL(manager->AddServer(), "TNetworkManager::AddServer", "count too big");
    EXPECT_FATAL(manager->AddClient(), "TNetworkManager::AddClient", "count too big");
}

TEST_F(NetworkTest, InitializeAnswersZeroAndUpdateWithoutHostsDoesNothing)
{
    EXPECT_EQ(manager->InitializeManager(), 0);
    // Neither Open nor Connect is called on these records, so both have a null host that the
    // update has to step over.
    manager->AddServer();
    manager->AddClient();
    manager->UpdateManager(0.5f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(NetworkTest, EnetErrorsAreLoggedAsMessages)
{
    _perror("enet_host_service(): %s", "Bad file descriptor");
    EXPECT_EQ(LogLinesHolding("_perror()"),
              std::vector<std::string>{"Add( 0 , 0 , \"_perror(): enet_host_service(): Bad file descriptor\" );"});
}

TEST_F(NetworkTest, PortVariablesHaveTheirDefaultsAndHelpTexts)
{
    struct TPortCase
    {
        const char* name;
        int value;
        const char* help;
    };
    const TPortCase cases[] = {
        {"multiplayer.game.port.client", 43306, "UDP port for game client data packets."},
        {"multiplayer.game.port.server", 43307, "UDP port for game server data packets."},
        {"multiplayer.broadcast.port.client", 43316, "Source UDP port number for LAN game server discovery."},
        {"multiplayer.broadcast.port.server", 43317, "Destination UDP port number for LAN game server discovery."},
    };
    for (const TPortCase& test : cases)
    {
        const int index = commands->FindVariable(TName(test.name));
        ASSERT_GE(index, 0) << test.name;
        const TVariable* variable = commands->GetVariable(index);
        EXPECT_EQ(variable->value.type, TVariableValue::TypeInt) << test.name;
        EXPECT_EQ(variable->value.ToInt(), test.value) << test.name;
        EXPECT_STREQ(variable->helpText, test.help) << test.name;
        // The same variable is read a second way, through a deferred lookup by name, which must
        // agree with the direct lookup above.
        TDeferredVariable port(test.name);
        EXPECT_EQ(NetworkVariables::ReadPort(port), test.value) << test.name;
    }
}

TEST_F(NetworkTest, PortsReadAsIntegersTruncatedFromFloatsAndMinusOneWhenMissing)
{
    // This variable outlives the test, so its value and flags are saved here and put back below.
    // The checks in between are EXPECTs, because a failing ASSERT would return before the restore.
    TVariable& variable = NetworkVariables::gamePortServer;
    const TVariableValue saved = variable.value;
    const int32_t savedFlags = variable.flags;
    // Spelled with underscores where the table above uses dots; the reads below show that this
    // name still reaches gamePortServer. The 5000.9 set next must read as 5000, not be rounded to
    // 5001.
    TDeferredVariable port("multiplayer_game_port_server");
    variable.SetFloat(5000.9f);
    EXPECT_EQ(NetworkVariables::ReadPort(port), 5000);
    variable.SetInt(40000);
    EXPECT_EQ(NetworkVariables::ReadPort(port), 40000);
    variable.value = saved;
    variable.flags = savedFlags;

    TDeferredVariable missing("multiplayer_game_port_nowhere");
    EXPECT_EQ(NetworkVariables::ReadPort(missing), -1);
}

// ENet allocates through the tracked allocator, and everything it took is
// given back once the hosts are gone.
TEST_F(NetworkTest, EnetMemoryIsTrackedAndReturnedWithTheHosts)
{
    // Taken before any host exists, as the baseline for the exact comparison at the end: a single
    // block left behind by either host would show.
    const int32_t before = GetTrackedMemoryCounters().bytesInUse;
    TNetworkServer* server = OpenServer();
    TNetworkClient* client = manager->AddClient();
    client->callbacks = &clientMethods;
    ASSERT_EQ(client->Connect(TName("127.0.0.1"), PortOf(server), 0), TNetworkClient::Connected);
    // Two connects are expected because the same manager owns both ends, and the server record and
    // the client record each report their own.
    EXPECT_TRUE(RunUntil([&] { return CallsOf("connect").size() == 2; }));
    EXPECT_GT(GetTrackedMemoryCounters().bytesInUse, before);

    client->Close();
    server->Destroy();
    EXPECT_EQ(GetTrackedMemoryCounters().bytesInUse, before);
}

// A raw peer that gives up on a connection whose acknowledgements stop for a
// second, and a spell of the main thread busy for longer than that.
constexpr uint32_t KeptTimeoutMinimum = 200;
constexpr uint32_t KeptTimeoutMaximum = 1000;
// Leaves 1500 ms beyond the 1000 ms maximum, so an unacknowledged packet times out well before the
// spell ends.
constexpr std::chrono::milliseconds KeptBusySpell{2500};

// One run of the keep-alive tests: record names it in test names and failure messages, and server
// tells which end the manager owns, the raw peer taking the other.
struct TKeptCase
{
    const char* record;
    bool server;
};

class TKeepAliveTest : public NetworkTest, public ::testing::WithParamInterface<TKeptCase>
{
protected:
    // A record of the case's kind connected to a raw peer of the other kind,
    // which gives up soon, then sends it a reliable packet; the raw peer.
    TNetPeer& Connected()
    {
        TNetPeer* raw = nullptr;
        if (GetParam().server)
        {
            raw = &RawClient();
            raw->Connect(PortOf(OpenServer()));
        }
        else
        {
            raw = &RawServer();
            TNetworkClient* client = manager->AddClient();
            client->callbacks = &clientMethods;
            EXPECT_EQ(client->Connect(TName("127.0.0.1"), raw->Port(), 0), TNetworkClient::Connected);
        }
        EXPECT_TRUE(RunUntil([&] { return raw->IsConnected() && CallsOf("connect").size() == 1; }));
        // Set on the raw peer's side only, and after the handshake, so connecting itself still has
        // ENet's default time-outs.
        enet_peer_timeout(raw->connected.front(), ENET_PEER_TIMEOUT_LIMIT, KeptTimeoutMinimum, KeptTimeoutMaximum);
        // Drops the connect entry, so whatever a test later finds in calls came after this point.
        // The packet is reliable and so needs an acknowledgement: without one the raw peer's
        // time-out runs, and with KeepAlive it becomes the event held for the next update.
        calls.clear();
        raw->Send({1, 2, 3}, TNetPeer::ReliableChannel, true);
        return *raw;
    }

    // The busy spell: the raw peer serviced, and the manager only through
    // keep(), which may do nothing.
    void Busy(TNetPeer& raw, const std::function<void()>& keep)
    {
        const auto start = std::chrono::steady_clock::now();
        // Ends early once the raw peer has given up, so the run without servicing need not last
        // the full 2500 ms.
        while (std::chrono::steady_clock::now() - start < KeptBusySpell && raw.IsConnected())
        {
            // Both ends take turns on this one thread, so keep() must return promptly for the raw
            // peer to be serviced too.
            keep();
            raw.Service(1);
        }
    }
};

// Nobody answering, the raw peer gives up within the spell: what a joining
// player's host did while the player's level loaded.
TEST_P(TKeepAliveTest, WithoutServiceThePeerDropsTheConnection)
{
    TNetPeer& raw = Connected();
    Busy(raw, [] {});
    EXPECT_EQ(raw.disconnects, 1) << GetParam().record;
}

// Kept alive through the spell, the connection holds; no callback runs in
// it, and the next update hands on what came meanwhile.
TEST_P(TKeepAliveTest, KeepAliveHoldsTheConnectionAndKeepsItsEventsForTheUpdate)
{
    TNetPeer& raw = Connected();
    // KeepAlive has to get the packet acknowledged yet hold back its receive callback, which is
    // why calls must still be empty after the spell.
    Busy(raw, [this] { manager->KeepAlive(); });
    EXPECT_TRUE(raw.IsConnected()) << GetParam().record;
    EXPECT_EQ(raw.disconnects, 0) << GetParam().record;
    EXPECT_TRUE(calls.empty()) << GetParam().record;

    ASSERT_TRUE(RunUntil([&] { return !CallsOf("receive").empty(); })) << GetParam().record;
    // The single entry shows that the packet was delivered once and that no disconnect was queued
    // with it.
    EXPECT_EQ(Kinds(), std::vector<std::string>{"receive"}) << GetParam().record;
    EXPECT_EQ(CallsOf("receive")[0].bytes, (std::vector<uint8_t>{1, 2, 3})) << GetParam().record;
}

// The last argument names each instance after its record, so these texts must stay unique and use
// only characters GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Records, TKeepAliveTest,
                         ::testing::Values(TKeptCase{"server", true}, TKeptCase{"client", false}),
                         [](const ::testing::TestParamInfo<TKeptCase>& info) { return info.param.record; });

} // namespace
