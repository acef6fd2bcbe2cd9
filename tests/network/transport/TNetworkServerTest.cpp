/*
 * Drives a network server over loopback connections and checks the calls its callbacks report
 * against the peer ids kept in the record. A test typically opens a server, connects raw peers to
 * its port and polls with RunUntil, because connections and packets need several updates to
 * arrive. The recorded calls and the server record are then compared with each other. Where a test
 * has to act in the middle of servicing, it sets serverMethods.reaction, which runs inside the
 * callback and may destroy, reopen or update from there.
 */
#include "network/NetworkFixture.h"
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TNetworkServerTest = NetworkTest;

// Copies only the first peerCount entries, so one comparison covers the number of peers and their
// order and ignores what lies behind them in the array.
std::vector<uint32_t> PeerIds(const TNetworkServer* server)
{
    return std::vector<uint32_t>(server->peerIds, server->peerIds + server->peerCount);
}

TEST_F(TNetworkServerTest, ConnectsListPeersAndADisconnectMovesTheLastIntoItsPlace)
{
    TNetworkServer* server = OpenServer();
    ASSERT_NE(server->host, nullptr);
    TNetPeer& first = RawClient();
    first.Connect(PortOf(server));
    // The first connect must be reported before the second peer starts, or the order of the two
    // ids would depend on which handshake ended first.
    ASSERT_TRUE(RunUntil([&] { return first.IsConnected() && CallsOf("connect").size() == 1; }));
    TNetPeer& second = RawClient();
    second.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return second.IsConnected() && CallsOf("connect").size() == 2; }));

    const std::vector<TNetworkCall> connects = CallsOf("connect");
    const uint32_t firstId = connects[0].peerId;
    const uint32_t secondId = connects[1].peerId;
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(PeerIds(server), (std::vector<uint32_t>{firstId, secondId}));

    first.Disconnect();
    ASSERT_TRUE(RunUntil([&] { return CallsOf("disconnect").size() == 1; }));
    EXPECT_EQ(CallsOf("disconnect")[0].peerId, firstId);
    // The list {firstId, secondId} has become {secondId}: the last entry now stands at index 0 and
    // the count has dropped from 2 to 1.
    EXPECT_EQ(PeerIds(server), std::vector<uint32_t>{secondId});
}

TEST_F(TNetworkServerTest, ReceivesReportPeerChannelLengthAndBytes)
{
    TNetworkServer* server = OpenServer();
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return client.IsConnected() && CallsOf("connect").size() == 1; }));
    const uint32_t peerId = CallsOf("connect")[0].peerId;

    // The zero in the middle shows that the length comes from the packet and not from a
    // terminator. The two payloads also differ in length, so neither can pass for the other.
    const std::vector<uint8_t> reliable{1, 2, 3, 0, 255};
    const std::vector<uint8_t> unsequenced{9, 8, 7};
    client.Send(reliable, TNetPeer::ReliableChannel, true);
    client.Send(unsequenced, TNetPeer::UnsequencedChannel, false);
    ASSERT_TRUE(RunUntil([&] { return CallsOf("receive").size() == 2; }));

    // The channels are told apart, whatever order the two arrive in.
    const std::vector<TNetworkCall> receives = CallsOf("receive");
    for (size_t i = 0; i < receives.size(); ++i)
    {
        EXPECT_EQ(receives[i].peerId, peerId);
        EXPECT_EQ(receives[i].bytes, receives[i].channel == 0 ? reliable : unsequenced);
        // The address is kept in network byte order, so the loopback constant is converted before
        // the comparison.
        EXPECT_EQ(receives[i].source.address, htonl(INADDR_LOOPBACK));
        EXPECT_EQ(receives[i].source.serviceTime, serverMethods.serviceTimes[i]);
    }
    // The loop alone would accept the same packet reported twice; two different channels prove
    // that both payloads came through.
    EXPECT_NE(CallsOf("receive")[0].channel, CallsOf("receive")[1].channel);
}

// The peer ids belong to the host: destroying or reopening it empties them,
// so a new game does not inherit the last one's.
TEST_F(TNetworkServerTest, DestroyingOrReopeningTheHostEmptiesThePeerList)
{
    TNetworkServer* server = OpenServer();
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return server->peerCount == 1; }));

    // Port 0 lets the system choose a free port, so the next connection has to ask PortOf again.
    // The client is still connected here, so the count falls from 1 to 0 through the reopening
    // alone.
    EXPECT_EQ(server->Open(0), 0);
    EXPECT_EQ(server->peerCount, 0);
    TNetPeer& again = RawClient();
    again.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return server->peerCount == 1; }));

    server->Destroy();
    EXPECT_EQ(server->host, nullptr);
    EXPECT_EQ(server->peerCount, 0);
}

// A host that cannot be made leaves the record without one, and says why.
TEST_F(TNetworkServerTest, OpeningOnATakenPortLeavesNoHost)
{
    TNetworkServer* holder = OpenServer();
    // The second record belongs to the same manager but has no host yet; the port it asks for is
    // held by the first.
    TNetworkServer* server = manager->AddServer();
    EXPECT_EQ(server->Open(PortOf(holder)), 1);
    EXPECT_EQ(server->host, nullptr);
    // A count of exactly 1 also rules out that the failure is reported twice.
    EXPECT_EQ(LogLinesHolding("TNetworkServer::Open()").size(), 1u);
    EXPECT_EQ(LogLinesHolding("_perror(): enet_host_create(): no host at 0.0.0.0 port " +
                              std::to_string(PortOf(holder)) + ": Address already in use")
                  .size(),
              1u);
}

// Hosting may end inside a callback of the host's own servicing, and the
// callback may run the update again: the host goes once its servicing has
// returned, and the nested update services nothing.
TEST_F(TNetworkServerTest, ACallbackMayDestroyItsOwnHost)
{
    TNetworkServer* server = OpenServer();
    int nestedUpdates = 0;
    // ENet's memory of the host, read around the destruction: the host is
    // still whole when the callback returns.
    int32_t bytesBeforeDestroy = 0;
    int32_t bytesInCallback = 0;
    // Reacts to the receive only, so the connection is set up undisturbed and the host is
    // destroyed while a packet is being handed over.
    serverMethods.reaction = [&](TNetworkServer* record, const std::string& kind) {
        if (kind != "receive")
            return;
        // The first reading is taken before Destroy and the second after the nested update, so a
        // host freed by either of them would make the second one smaller.
        bytesBeforeDestroy = GetTrackedMemoryCounters().bytesInUse;
        record->Destroy();
        ++nestedUpdates;
        manager->UpdateManager(0.0f);
        bytesInCallback = GetTrackedMemoryCounters().bytesInUse;
    };
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return client.IsConnected(); }));
    // Two packets go out back to back, so that the second can already be waiting when the callback
    // for the first destroys the host.
    client.Send({1}, TNetPeer::ReliableChannel, true);
    client.Send({2}, TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return server->host == nullptr; }));

    // The counter rises once for each receive callback, so a second packet handed on would make it
    // 2.
    EXPECT_EQ(nestedUpdates, 1);
    EXPECT_EQ(bytesInCallback, bytesBeforeDestroy);
    EXPECT_LT(GetTrackedMemoryCounters().bytesInUse, bytesBeforeDestroy);
    // The second packet was not handed on: the host was on its way out.
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"connect", "receive"}));
    EXPECT_EQ(server->peerCount, 0);
    // The record opens again as before.
    serverMethods.reaction = nullptr;
    EXPECT_EQ(server->Open(0), 0);
    TNetPeer& next = RawClient();
    next.Connect(PortOf(server));
    // The calls of the first host stay recorded, so the new peer's connect is the second one.
    EXPECT_TRUE(RunUntil([&] { return CallsOf("connect").size() == 2; }));
}

// A callback that runs the update sees nothing serviced meanwhile: the
// second packet comes after the first callback has returned.
TEST_F(TNetworkServerTest, AnUpdateFromInsideACallbackServicesNothing)
{
    TNetworkServer* server = OpenServer();
    std::vector<size_t> callsAcrossNestedUpdate;
    serverMethods.reaction = [&](TNetworkServer*, const std::string& kind) {
        if (kind != "receive")
            return;
        // Had the nested update serviced the host, the second packet could be recorded inside it
        // and the difference would be 1 instead of 0.
        const size_t before = calls.size();
        manager->UpdateManager(0.0f);
        callsAcrossNestedUpdate.push_back(calls.size() - before);
    };
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return client.IsConnected(); }));
    client.Send({1}, TNetPeer::ReliableChannel, true);
    client.Send({2}, TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return CallsOf("receive").size() == 2; }));

    EXPECT_EQ(callsAcrossNestedUpdate, (std::vector<size_t>{0, 0}));
    EXPECT_EQ(CallsOf("receive")[0].bytes, std::vector<uint8_t>{1});
    EXPECT_EQ(CallsOf("receive")[1].bytes, std::vector<uint8_t>{2});
}

// The host is replaced while it is still reporting a connection. The record must end up with the
// new host and without the peer that was being reported.
TEST_F(TNetworkServerTest, ACallbackMayReopenItsOwnHost)
{
    TNetworkServer* server = OpenServer();
    const ENetHost* firstHost = server->host;
    serverMethods.reaction = [&](TNetworkServer* record, const std::string& kind) {
        if (kind == "connect")
            record->Open(0);
    };
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    // Waits for the callback and not for the client, whose handshake may never finish now that the
    // host it spoke to is replaced.
    ASSERT_TRUE(RunUntil([&] { return !CallsOf("connect").empty(); }));
    // Without this the next connect would reopen the host again and drop the peer that the end of
    // the test waits for.
    serverMethods.reaction = nullptr;

    ASSERT_NE(server->host, nullptr);
    EXPECT_NE(server->host, firstHost);
    EXPECT_EQ(server->peerCount, 0);
    TNetPeer& next = RawClient();
    next.Connect(PortOf(server));
    EXPECT_TRUE(RunUntil([&] { return server->peerCount == 1; }));
}

TEST_F(TNetworkServerTest, WithoutCallbacksEventsOnlyKeepTheList)
{
    // Taken straight from the manager, so the record has no recording callbacks. A connect, a
    // packet and a disconnect must still be worked through, and only peerCount shows it.
    TNetworkServer* server = manager->AddServer();
    ASSERT_EQ(server->Open(0), 0);
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return server->peerCount == 1; }));
    client.Send({5}, TNetPeer::ReliableChannel, true);
    client.Disconnect();
    EXPECT_TRUE(RunUntil([&] { return server->peerCount == 0; }));
    EXPECT_TRUE(calls.empty());
}

} // namespace
