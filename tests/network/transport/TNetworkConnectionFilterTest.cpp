#include "network/NetworkFixture.h"
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TNetworkConnectionFilterTest : public NetworkTest
{
protected:
    TNetworkServer* FilteredServer()
    {
        TNetworkServer* server = OpenServer();
        server->SetFilter(&filter);
        return server;
    }
};

TEST_F(TNetworkConnectionFilterTest, ARawDatagramReachesTheFilterWithItsSender)
{
    TNetworkServer* server = FilteredServer();
    const TUdpSender sender;
    ASSERT_TRUE(sender.Send(PortOf(server), {0x49, 0x53, 1, 0}));
    ASSERT_TRUE(RunUntil([&] { return !CallsOf("datagram").empty(); }));

    const TNetworkCall datagram = CallsOf("datagram")[0];
    EXPECT_EQ(datagram.bytes, (std::vector<uint8_t>{0x49, 0x53, 1, 0}));
    EXPECT_EQ(datagram.sender.address, 0x7F000001u);
    EXPECT_EQ(datagram.sender.port, sender.Port());
}

TEST_F(TNetworkConnectionFilterTest, OnUpdateComesBeforeEachServicing)
{
    TNetworkServer* server = FilteredServer();
    manager->UpdateManager(0.0f);
    const TUdpSender sender;
    ASSERT_TRUE(sender.Send(PortOf(server), {1, 2, 3}));
    manager->UpdateManager(0.0f);
    manager->UpdateManager(0.0f);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"update", "update", "datagram", "update"}));
}

// A consumed datagram never reaches ENet: a raw connect whose datagrams are
// all taken off never connects, and nothing of it reaches the callbacks.
TEST_F(TNetworkConnectionFilterTest, AConsumedDatagramNeverReachesEnet)
{
    TNetworkServer* server = FilteredServer();
    filter.answer = 1;
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    RunRounds(50);

    ASSERT_FALSE(CallsOf("datagram").empty());
    for (const TNetworkCall& datagram : CallsOf("datagram"))
        EXPECT_EQ(datagram.sender.port, client.Port());
    EXPECT_TRUE(CallsOf("connect").empty());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(server->peerCount, 0);

    // Let through, the same datagrams connect.
    filter.answer = 0;
    EXPECT_TRUE(RunUntil([&] { return client.IsConnected() && CallsOf("connect").size() == 1; }));
}

TEST_F(TNetworkConnectionFilterTest, ASecondFilterDoesNotReplaceTheFirstAndNoneRemovesIt)
{
    TNetworkServer* server = FilteredServer();
    std::vector<TNetworkCall> otherCalls;
    TRecordingFilter other(otherCalls);
    server->SetFilter(&other);
    EXPECT_EQ(server->filter, &filter);
    const TUdpSender sender;
    sender.Send(PortOf(server), {1});
    ASSERT_TRUE(RunUntil([&] { return !CallsOf("datagram").empty(); }));
    EXPECT_TRUE(otherCalls.empty());

    server->SetFilter(nullptr);
    EXPECT_EQ(server->filter, nullptr);
    // The host keeps only the hook every host has (the drop of malformed
    // datagrams).
    EXPECT_EQ(server->host->intercept, OpenServer()->host->intercept);
    calls.clear();
    sender.Send(PortOf(server), {2});
    RunRounds(10);
    EXPECT_TRUE(calls.empty());

    // With none installed, another may come.
    server->SetFilter(&other);
    sender.Send(PortOf(server), {3});
    ASSERT_TRUE(RunUntil([&] { return !otherCalls.empty(); }));
    EXPECT_EQ(otherCalls.back().bytes, std::vector<uint8_t>{3});
}

// A filter installed before the host opens is on the host Open makes, and on
// every later one.
TEST_F(TNetworkConnectionFilterTest, TheFilterFollowsTheRecordToItsNextHost)
{
    TNetworkServer* server = manager->AddServer();
    server->SetFilter(&filter);
    ASSERT_EQ(server->Open(0), 0);
    const TUdpSender sender;
    sender.Send(PortOf(server), {1});
    ASSERT_TRUE(RunUntil([&] { return CallsOf("datagram").size() == 1; }));
    ASSERT_EQ(server->Open(0), 0);
    sender.Send(PortOf(server), {2});
    ASSERT_TRUE(RunUntil([&] { return CallsOf("datagram").size() == 2; }));
}

// A filter, called from inside ENet's service call, may end the host: it is
// destroyed once the servicing has returned, and nothing more of it arrives,
// not even a connection waiting behind the datagram.
TEST_F(TNetworkConnectionFilterTest, AFilterMayDestroyTheHostItIsCalledFor)
{
    TNetworkServer* server = FilteredServer();
    int32_t bytesBeforeDestroy = 0;
    int32_t bytesInFilter = 0;
    filter.reaction = [&](TNetworkHostRecord*) {
        bytesBeforeDestroy = GetTrackedMemoryCounters().bytesInUse;
        server->Destroy();
        bytesInFilter = GetTrackedMemoryCounters().bytesInUse;
    };
    const TUdpSender sender;
    const uint16_t port = PortOf(server);
    sender.Send(port, {1});
    TNetPeer& client = RawClient();
    client.Connect(port);
    manager->UpdateManager(0.0f);

    EXPECT_EQ(server->host, nullptr);
    EXPECT_EQ(bytesInFilter, bytesBeforeDestroy);
    EXPECT_LT(GetTrackedMemoryCounters().bytesInUse, bytesBeforeDestroy);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"update", "datagram"}));
    RunRounds(10);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"update", "datagram"}));
    EXPECT_FALSE(client.IsConnected());
}

// A client record's filter sees its host's datagrams, with the client record.
TEST_F(TNetworkConnectionFilterTest, AClientRecordsFilterSeesItsHostsDatagrams)
{
    TNetPeer& server = RawServer();
    TNetworkClient* client = manager->AddClient();
    client->filter = &filter;
    TNetworkHostRecord* seen = nullptr;
    filter.reaction = [&](TNetworkHostRecord* record) { seen = record; };
    ASSERT_EQ(client->Connect(TName("127.0.0.1"), server.Port(), 0), TNetworkClient::Connected);
    ASSERT_TRUE(RunUntil([&] { return !CallsOf("datagram").empty(); }));
    EXPECT_EQ(seen, client);
    EXPECT_EQ(CallsOf("datagram")[0].sender.port, server.Port());
}

} // namespace
