#include "network/NetworkFixture.h"
#include "WaitUntil.h"
#include "network/transport/NetworkAddress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class TNetworkClientTest : public NetworkTest
{
protected:
    // A client record connecting to the raw server.
    TNetworkClient* ConnectTo(const TNetPeer& server, const char* name = "127.0.0.1")
    {
        TNetworkClient* client = manager->AddClient();
        client->callbacks = &clientMethods;
        EXPECT_EQ(client->Connect(TName(name), server.Port(), 0), TNetworkClient::Connected);
        return client;
    }
};

TEST_F(TNetworkClientTest, ConnectsAndReceivesFromARawServer)
{
    TNetPeer& server = RawServer();
    TNetworkClient* client = ConnectTo(server);
    ASSERT_NE(client->host, nullptr);
    ASSERT_NE(client->peer, nullptr);
    EXPECT_EQ(client->host->address.host, NetworkAddress::LocalHost());
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected() && CallsOf("connect").size() == 1; }));
    EXPECT_EQ(CallsOf("connect")[0].peerId, client->peer->incomingPeerID);

    server.Send({4, 5, 6}, TNetPeer::ReliableChannel, true);
    server.Send({7}, TNetPeer::UnsequencedChannel, false);
    ASSERT_TRUE(RunUntil([&] { return CallsOf("receive").size() == 2; }));
    const std::vector<uint8_t> reliable{4, 5, 6};
    const std::vector<uint8_t> unsequenced{7};
    for (const TNetworkCall& receive : CallsOf("receive"))
    {
        EXPECT_EQ(receive.peerId, client->peer->incomingPeerID);
        EXPECT_EQ(receive.bytes, receive.channel == 0 ? reliable : unsequenced);
        EXPECT_EQ(receive.source.address, htonl(INADDR_LOOPBACK));
    }
    EXPECT_NE(CallsOf("receive")[0].channel, CallsOf("receive")[1].channel);

    // And sends: the raw server hears the record's peer.
    ENetPacket* packet = enet_packet_create("hi", 2, ENET_PACKET_FLAG_RELIABLE);
    enet_peer_send(client->peer, 0, packet);
    ASSERT_TRUE(RunUntil([&] { return server.received.size() == 1; }));
    EXPECT_EQ(server.received[0].bytes, (std::vector<uint8_t>{'h', 'i'}));
}

// The server leaves: the record hears it, and has neither peer nor host; the
// next Connect makes a new host.
TEST_F(TNetworkClientTest, AServerDisconnectEndsPeerAndHost)
{
    TNetPeer& server = RawServer();
    TNetworkClient* client = ConnectTo(server);
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected() && !CallsOf("connect").empty(); }));
    const uint32_t peerId = CallsOf("connect")[0].peerId;

    server.Disconnect();
    ASSERT_TRUE(RunUntil([&] { return !CallsOf("disconnect").empty(); }));
    EXPECT_EQ(CallsOf("disconnect")[0].peerId, peerId);
    EXPECT_EQ(client->peer, nullptr);
    EXPECT_EQ(client->host, nullptr);

    EXPECT_EQ(client->Connect(TName("127.0.0.1"), server.Port(), 0), TNetworkClient::Connected);
    EXPECT_NE(client->host, nullptr);
    EXPECT_TRUE(RunUntil([&] { return CallsOf("connect").size() == 2; }));
}

// A callback that connects again on the disconnect keeps its new host.
TEST_F(TNetworkClientTest, ADisconnectCallbackMayConnectAgain)
{
    TNetPeer& server = RawServer();
    TNetworkClient* client = ConnectTo(server);
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected() && !CallsOf("connect").empty(); }));
    clientMethods.reaction = [&](TNetworkClient* record) {
        record->Connect(TName("127.0.0.1"), server.Port(), 0);
    };
    server.Disconnect();
    ASSERT_TRUE(RunUntil([&] { return !CallsOf("disconnect").empty(); }));
    clientMethods.reaction = nullptr;

    EXPECT_NE(client->host, nullptr);
    EXPECT_NE(client->peer, nullptr);
    EXPECT_TRUE(RunUntil([&] { return CallsOf("connect").size() == 2; }));
}

// Close drops the connection without a word: the server hears nothing.
TEST_F(TNetworkClientTest, CloseSendsNoDisconnect)
{
    TNetPeer& server = RawServer();
    TNetworkClient* client = ConnectTo(server);
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected() && !CallsOf("connect").empty(); }));

    client->Close();
    EXPECT_EQ(client->host, nullptr);
    EXPECT_EQ(client->peer, nullptr);
    RunRounds(50);
    EXPECT_EQ(server.disconnects, 0);
    EXPECT_TRUE(server.IsConnected());
    EXPECT_TRUE(CallsOf("disconnect").empty());
}

// Leaving sends what is queued, then ENet's disconnect, and waits for the
// server's answer: the server hears both, in that order. The server runs on
// a thread of its own, as another program would. The record's own leave
// reaches none of its callbacks.
TEST_F(TNetworkClientTest, LeaveSendsWhatIsQueuedThenTheDisconnectAndWaitsForTheAnswer)
{
    TNetPeer& server = RawServer();
    TNetworkClient* client = ConnectTo(server);
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected() && !CallsOf("connect").empty(); }));
    ENetPacket* packet = enet_packet_create("bye", 3, ENET_PACKET_FLAG_RELIABLE);
    ASSERT_EQ(enet_peer_send(client->peer, 0, packet), 0);

    std::atomic<bool> left{false};
    std::thread serving([&] {
        while (!left)
            server.Service(2);
    });
    const int waited = client->Leave(static_cast<int>(WaitBound.count()));
    left = true;
    serving.join();
    EXPECT_GE(waited, 0);
    EXPECT_EQ(client->host, nullptr);
    EXPECT_EQ(client->peer, nullptr);
    EXPECT_EQ(server.disconnects, 1);
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].bytes, (std::vector<uint8_t>{'b', 'y', 'e'}));
    RunRounds(10);
    EXPECT_TRUE(CallsOf("disconnect").empty());
}

// A server that answers nothing within the bound still hears the
// disconnect, once it looks.
TEST_F(TNetworkClientTest, LeaveGivesUpWaitingAfterTheBoundAndStillSaysGoodbye)
{
    TNetPeer& server = RawServer();
    TNetworkClient* client = ConnectTo(server);
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected() && !CallsOf("connect").empty(); }));
    EXPECT_EQ(client->Leave(100), -1);
    EXPECT_EQ(client->host, nullptr);
    EXPECT_EQ(client->peer, nullptr);
    EXPECT_TRUE(RunUntil([&] { return server.disconnects == 1; }));
}

TEST_F(TNetworkClientTest, LeaveWithoutAConnectionOnlyCloses)
{
    TNetworkClient* client = manager->AddClient();
    EXPECT_EQ(client->Leave(100), -1);
    TNetPeer& server = RawServer();
    client = ConnectTo(server);
    // Still connecting.
    EXPECT_EQ(client->Leave(100), -1);
    EXPECT_EQ(client->host, nullptr);
    EXPECT_EQ(client->peer, nullptr);
}

TEST_F(TNetworkClientTest, TheEmptyNameAndLocalhostMeanTheLoopbackAddress)
{
    for (const char* name : {"", "localhost"})
    {
        TNetPeer& server = RawServer();
        TNetworkClient* client = manager->clientCount == 0 ? manager->AddClient() : &manager->clients[0];
        client->callbacks = &clientMethods;
        const TName serverName = name[0] ? TName(name) : TName();
        ASSERT_EQ(client->Connect(serverName, server.Port(), -1), TNetworkClient::Connected) << name;
        EXPECT_EQ(client->peer->address.host, htonl(INADDR_LOOPBACK)) << name;
        EXPECT_TRUE(RunUntil([&] { return server.IsConnected(); })) << name;
    }
}

// A client host that cannot be made (its port held by another socket) and a
// name that resolves neither way leave no host and no peer, say so, and
// answer nonzero.
TEST_F(TNetworkClientTest, FailedConnectsAreLoggedAndAnswered)
{
    TNetPeer& server = RawServer();
    // Whatever address the client host binds, this socket holds its port.
    const TUdpSender holder(INADDR_ANY);
    TNetworkClient* client = manager->AddClient();
    client->callbacks = &clientMethods;

    EXPECT_EQ(client->Connect(TName("127.0.0.1"), server.Port(), holder.Port()), TNetworkClient::NoClientHost);
    EXPECT_EQ(client->host, nullptr);
    EXPECT_EQ(client->peer, nullptr);
    EXPECT_EQ(client->Connect(TName("no-such-host.invalid"), server.Port(), 0), TNetworkClient::ServerUnresolved);
    EXPECT_EQ(client->host, nullptr);
    EXPECT_EQ(client->peer, nullptr);
    // A name whose text nobody knows has nothing to resolve.
    EXPECT_EQ(client->Connect(TName(0x12345678u), server.Port(), 0), TNetworkClient::ServerUnresolved);

    const std::string port = std::to_string(server.Port());
    EXPECT_EQ(LogLinesHolding("TNetworkClient::Connect()"),
              (std::vector<std::string>{
                  "Add( 90 , 0 , \"TNetworkClient::Connect(): error: unable to connect to '127.0.0.1' port " + port +
                      " from local port " + std::to_string(holder.Port()) + ": no client host\" );",
                  "Add( 90 , 0 , \"TNetworkClient::Connect(): error: unable to connect to 'no-such-host.invalid' "
                  "port " + port + " from local port 0: the name does not resolve\" );",
                  "Add( 90 , 0 , \"TNetworkClient::Connect(): error: unable to connect to '' port " + port +
                      " from local port 0: the name does not resolve\" );"}));
    RunRounds(20);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(server.IsConnected());
}

} // namespace
