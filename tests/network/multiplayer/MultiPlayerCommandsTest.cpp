/*
 * Runs the network console commands as text and checks what they do to the multiplayer manager and
 * what they print. Raw peers take the other end of the connection, so that hosting, joining and
 * leaving are seen from outside the manager as well. The tests also pin down the defaults for
 * omitted arguments and the order in which errors are reported.
 */
#include "network/MultiPlayerFixture.h"

#include <gtest/gtest.h>

namespace {

using MultiPlayerCommandsTest = MultiPlayerTest;

TEST_F(MultiPlayerCommandsTest, CreateHostsAGameThatDestroyEnds)
{
    commands->ExecuteString("network.create");
    EXPECT_TRUE(mp->IsServer());
    EXPECT_EQ(mp->maxPlayers, 8);
    EXPECT_EQ(mp->serverFlags, 0u);
    EXPECT_EQ(std::u16string(mp->serverName.text), u"Unnamed Server");
    EXPECT_TRUE(Printed("multiplayer joining server :" + std::to_string(GamePort()) + " (from localhost:0)"));
    // A raw client reaches the game port.
    TNetPeer& peer = RawClient();
    peer.Connect(GamePort());
    EXPECT_TRUE(RunUntil([&] { return peer.IsConnected(); }));

    // Kept before the game ends, since the late client needs the port that was in use.
    const uint16_t port = GamePort();
    commands->ExecuteString("network.destroy");
    EXPECT_FALSE(mp->IsServer());
    // The port takes no connection any more.
    TNetPeer& late = RawClient();
    late.Connect(port);
    // A refusal can only be shown by giving the connection time to succeed.
    RunRounds(50);
    EXPECT_FALSE(late.IsConnected());

    commands->ExecuteString("network.create abcdefghijklmnopqrstuvwxyz0123456789");
    // Of the 36 characters given, the first 31 are kept.
    EXPECT_EQ(std::u16string(mp->serverName.text), u"abcdefghijklmnopqrstuvwxyz01234");
}

TEST_F(MultiPlayerCommandsTest, KickPrintsWhatBecameOfThePlayer)
{
    // The parameter count is checked before the server role: without a name the count is the
    // error, and with one it is the missing server.
    commands->ExecuteString("network.kick");
    EXPECT_TRUE(Printed("^Ierror: command does not take 0 parameter (1 expected)"));
    commands->ExecuteString("network.kick bob");
    EXPECT_TRUE(Printed("^Ierror: command can be used only on network server"));

    Host();
    listener.records[0].SetName(u"Host");
    int slot = -1;
    Player(&slot);
    listener.records[slot].SetName(u"Bob");
    // Names match regardless of case, so "host" finds "Host" in slot 0, which cannot be kicked.
    // The last message repeats the name as typed, "BOB", not as stored.
    commands->ExecuteString("network.kick host");
    EXPECT_TRUE(Printed("client0 cannot be kicked"));
    commands->ExecuteString("network.kick nobody");
    EXPECT_TRUE(Printed("'nobody': undefined player"));
    commands->ExecuteString("network.kick BOB");
    EXPECT_TRUE(Printed("player 'BOB' kicked"));
}

TEST_F(MultiPlayerCommandsTest, JoinGoesToTheHostGivenAloneOrElseToLocalhost)
{
    NetworkVariables::gamePortServer.SetInt(1);
    NetworkVariables::gamePortClient.SetInt(-1);
    // Two arguments are not taken as a host, so the command falls back to localhost. Exactly one
    // argument names the host.
    commands->ExecuteString("network.join a b");
    EXPECT_TRUE(Printed("multiplayer joining server localhost:1 (from localhost:-1)"));
    commands->ExecuteString("network.join 127.0.0.1");
    EXPECT_TRUE(Printed("multiplayer joining server 127.0.0.1:1 (from localhost:-1)"));
    EXPECT_NE(mp->client->host, nullptr);
}

TEST_F(MultiPlayerCommandsTest, DisconnectLeavesOnlyAGameThatWasJoined)
{
    commands->ExecuteString("network.disconnect");
    EXPECT_FALSE(Called("OnLeave 2"));
    TNetPeer& server = RawServer();
    mp->JoinServer("127.0.0.1", server.Port(), -1, u"");
    mp->SetLocalPlayerId(3);
    commands->ExecuteString("network.disconnect");
    EXPECT_TRUE(Called("OnLeave 2"));
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientLeaving);
    EXPECT_NE(mp->client->host, nullptr) << "the connection stays for the leaving time";
}

} // namespace
