/*
 * Tests a multiplayer manager as host and as client over loopback connections, with raw network
 * peers playing the other side. Time comes from two sources: UpdateManager is handed frame time,
 * which moves the kick and leave timers, while RunUntil and RunRounds give the network a chance to
 * deliver. A timer test therefore steps the frame time first and then runs rounds to see what
 * reached the peer. The listener keeps the player records, slots and peer ids the manager worked
 * with, and the tests compare them with the manager's own answers.
 */
#include "network/MultiPlayerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TMultiPlayerManagerTest = MultiPlayerTest;

// Frame time in steps of a second, the manager's update after each.
void AdvanceSeconds(TMultiPlayerManager* manager, int seconds)
{
    // Whole seconds add up exactly in a float, so a test can stop right on a limit and cross it
    // with one further step of 0.1.
    for (int i = 0; i < seconds; ++i)
        manager->UpdateManager(1.0f);
}

TEST_F(TMultiPlayerManagerTest, TheHostsOwnPlayerIsSlotZeroAndCannotBeKicked)
{
    Host();
    EXPECT_TRUE(mp->IsServer());
    EXPECT_TRUE(mp->IsConnected());
    EXPECT_EQ(listener.slots, std::vector<int>{0});
    EXPECT_EQ(mp->playerCount, 1);
    EXPECT_TRUE(Called("OnServerCreate"));
    // The checks above hold as soon as Host returns, but the connect notice of the host's own
    // client has to be waited for.
    EXPECT_TRUE(RunUntil([&] { return Called("OnClientConnect"); }));
    EXPECT_TRUE(Printed("multiplayer joining server :" + std::to_string(GamePort()) + " (from localhost:0)"));
    EXPECT_EQ(mp->KickSlot(0), TMultiPlayerManager::KickHost);
    EXPECT_EQ(mp->FindSlotByPeer(listener.peers[0]), 0);
    EXPECT_EQ(mp->GetPlayer(0), &listener.records[0]);
    EXPECT_EQ(mp->GetPlayer(1), nullptr);
    EXPECT_EQ(mp->GetPlayer(16), nullptr);
}

TEST_F(TMultiPlayerManagerTest, ARemoteConnectionQueuedDuringTheJoinTakesSlotOne)
{
    TNetPeer& early = RawClient();
    // The remote connection is on its way before the host's own client
    // connects.
    listener.onServerCreate = [&] { early.Connect(GamePort()); };
    Host();
    ASSERT_TRUE(RunUntil([&] { return early.IsConnected() && listener.slots.size() == 2; }));
    std::vector<int> slots = listener.slots;
    // Sorting leaves open which of the two connections was reported first; the peer lookup below
    // settles that the remote one has slot 1.
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{0, 1}));
    // In ENet, outgoingPeerID on this side is the index the remote host gave the connection, so it
    // is the peer id the manager knows it by.
    EXPECT_EQ(mp->FindSlotByPeer(static_cast<int>(early.connected[0]->outgoingPeerID)), 1);
}

TEST_F(TMultiPlayerManagerTest, WithMaxPlayersTwoAThirdConnectionGetsNoSlot)
{
    // The limit includes the host's own player: slots 0 and 1 already fill a game of two.
    Host(2);
    int second = -1;
    Player(&second);
    EXPECT_EQ(second, 1);
    // Starting at 0 makes sure that the -1 expected below was written by Player and is not left
    // over from here.
    int third = 0;
    Player(&third);
    EXPECT_EQ(third, -1);
    EXPECT_EQ(mp->playerCount, 2);
}

TEST_F(TMultiPlayerManagerTest, AKickedPlayerIsFoundByNameIgnoringCaseAndDisconnectedWithDataOneAfterFourSeconds)
{
    Host();
    int slot = -1;
    TNetPeer& kicked = Player(&slot);
    listener.records[slot].SetName(u"Bob");
    EXPECT_EQ(mp->KickPlayer("nobody"), TMultiPlayerManager::KickNobody);
    EXPECT_EQ(mp->KickPlayer("bOB"), TMultiPlayerManager::KickDone);
    EXPECT_TRUE(Called("OnKick " + std::to_string(slot) + " 3"));
    // A kick does not free the slot at once. The record stays in StateLeaving until the timer runs
    // out, so a second kick finds nobody playing there.
    EXPECT_EQ(listener.records[slot].state, TNetPlayer::StateLeaving);
    EXPECT_EQ(mp->KickSlot(slot), TMultiPlayerManager::KickNotPlaying);

    AdvanceSeconds(mp, 4);
    // A disconnect sent too early would still need some rounds to reach the peer. Without them the
    // next check could pass although the timer had already fired.
    RunRounds(20);
    EXPECT_TRUE(kicked.IsConnected()) << "4 seconds are not yet past";
    // The limit has to be passed, not just reached: 4.0 seconds keep the connection, 4.1 end it.
    mp->UpdateManager(0.1f);
    ASSERT_TRUE(RunUntil([&] { return !kicked.IsConnected(); }));
    EXPECT_EQ(kicked.disconnectData, std::vector<uint32_t>{1});
    EXPECT_EQ(listener.records[slot].state, TNetPlayer::StateFree);
    EXPECT_EQ(mp->playerCount, 1);
}

TEST_F(TMultiPlayerManagerTest, ALeavingPlayerIsDisconnectedAfterTwoSeconds)
{
    Host();
    int slot = -1;
    TNetPeer& leaving = Player(&slot);
    mp->RemovePlayer(slot);
    EXPECT_TRUE(Called("OnPlayerDelete " + std::to_string(slot)));
    // Leaving without a kick has the shorter wait: 2.0 seconds keep the connection and 2.1 end it,
    // with the same disconnect data as a kick.
    AdvanceSeconds(mp, 2);
    RunRounds(20);
    EXPECT_TRUE(leaving.IsConnected());
    mp->UpdateManager(0.1f);
    ASSERT_TRUE(RunUntil([&] { return !leaving.IsConnected(); }));
    EXPECT_EQ(leaving.disconnectData, std::vector<uint32_t>{1});
}

TEST_F(TMultiPlayerManagerTest, AFreedSlotsNextConnectionIsNotDisconnectedByTheOldTimer)
{
    Host();
    int oldSlot = -1;
    TNetPeer& first = Player(&oldSlot);
    // Kept because the id will be used again: the old slot's pending timer must not hit the
    // connection that gets it next.
    const int oldPeer = listener.peers.back();
    // The player leaves and its connection ends while its slot still waits.
    first.Disconnect();
    ASSERT_TRUE(RunUntil([&] { return Called("OnServerDisconnect"); }));
    EXPECT_EQ(listener.records[oldSlot].state, TNetPlayer::StateLeaving);
    // The slot stops answering for the peer id when the connection ends, not when the slot is
    // freed. Otherwise two slots could claim the same id during the wait.
    EXPECT_EQ(mp->FindSlotByPeer(oldPeer), -1);

    int newSlot = -1;
    TNetPeer& second = Player(&newSlot);
    ASSERT_EQ(listener.peers.back(), oldPeer) << "ENet gives the freed peer id to the next connection";
    // The old slot is still waiting in StateLeaving and may not be handed out yet.
    EXPECT_NE(newSlot, oldSlot);
    // Three seconds go past the two-second leave limit, so the old slot's timer has run out. The
    // rounds that follow give a wrong disconnect time to show.
    AdvanceSeconds(mp, 3);
    EXPECT_EQ(listener.records[oldSlot].state, TNetPlayer::StateFree);
    RunRounds(50);
    EXPECT_TRUE(second.IsConnected());
    EXPECT_EQ(mp->FindSlotByPeer(oldPeer), newSlot);
}

TEST_F(TMultiPlayerManagerTest, ThePasswordHashAndFlagTwoFollowThePassword)
{
    struct Case
    {
        const char16_t* password;
        uint32_t flags;
        uint32_t hash;
        uint32_t serverFlags;
    };
    // Flag 2 is worked out from the password, whatever the caller passes, and flag 1 is kept.
    // Flags 0 with a password become 2, flags 1 with one become 3, and flags 3 with an empty one
    // drop to 1 with hash 0.
    for (const Case& test : {Case{u"abc", 0, 0x1C572413u, 2}, Case{u"", 3, 0, 1}, Case{u"abc", 1, 0x1C572413u, 3}})
    {
        mp->joinDelay = 0.0f;
        ASSERT_EQ(mp->CreateServer(u"Test", 8, test.flags, test.password, nullptr), 0);
        EXPECT_EQ(mp->passwordHash, test.hash);
        EXPECT_EQ(mp->serverFlags, test.serverFlags);
    }
}

TEST_F(TMultiPlayerManagerTest, SendToPlayersSelectsSlotsAndCountsTheSentTraffic)
{
    Host();
    std::vector<TNetPeer*> players;
    for (int i = 0; i < 4; ++i)
        players.push_back(&Player());
    ASSERT_EQ(listener.slots, (std::vector<int>{0, 1, 2, 3, 4}));
    // Slot 2 stays connected but no longer counts as playing, which only the second send below
    // takes into account.
    listener.records[2].state = TNetPlayer::StateLoading;
    const auto receivedBy = [&](size_t count) {
        std::vector<size_t> slots;
        for (size_t i = 0; i < players.size(); ++i)
        {
            if (players[i]->received.size() == count)
                slots.push_back(i + 1);
        }
        return slots;
    };

    TClientPlayerDelete message{};
    message.id = TClientPlayerDelete::Id_;
    message.size = sizeof(message);
    // The second argument names one slot to leave out, here 3. Slot 2 is still loading and gets
    // the message all the same.
    EXPECT_EQ(message.SendToPlayers(0x14, 3, sizeof(message)), 0);
    ASSERT_TRUE(RunUntil([&] { return receivedBy(1).size() == 3; }));
    EXPECT_EQ(receivedBy(1), (std::vector<size_t>{1, 2, 4}));
    EXPECT_EQ(players[0]->received[0].channel, 0u);

    // With -1 no single slot is left out; the flags drop the host and the loading slot 2.
    EXPECT_EQ(message.SendToPlayers(TNetMessage::OnlyPlaying | TNetMessage::SkipHost, -1, sizeof(message)), 0);
    // Slots 1, 3 and 4 are playing: slot 3 gets its first message.
    ASSERT_TRUE(RunUntil([&] { return receivedBy(2).size() == 2 && receivedBy(1).size() == 2; }));
    EXPECT_EQ(receivedBy(2), (std::vector<size_t>{1, 4}));
    // Slot 2 has its one message from the first send, slot 3 its one from the second.
    EXPECT_EQ(receivedBy(1), (std::vector<size_t>{2, 3}));

    const TNetMessageEntry& entry = mp->messages[TClientPlayerDelete::Id_];
    // Traffic is counted for each receiver: two sends to three slots make 6 messages, and at 8
    // bytes each 48 bytes.
    EXPECT_EQ(entry.traffic[TNetMessageEntry::SentCount], 6.0f);
    EXPECT_EQ(entry.traffic[TNetMessageEntry::SentBytes], 48.0f);
    EXPECT_EQ(entry.traffic[TNetMessageEntry::IntervalSentCount], 6.0f);

    mp->DestroyServer();
    // Without a server the send answers 1 instead of 0.
    EXPECT_EQ(message.SendToPlayers(0, -1, sizeof(message)), 1);
}

TEST_F(TMultiPlayerManagerTest, SendToServerGoesReliablyOnChannelZeroAndOtherwiseUnsequencedOnOne)
{
    TNetPeer& server = RawServer();
    ASSERT_EQ(mp->JoinServer("127.0.0.1", server.Port(), -1, u""), 0);
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected(); }));
    TServerFullSync message{};
    message.id = TServerFullSync::Id_;
    message.size = sizeof(message);
    message.slot = 5;
    mp->SendToServer(&message, sizeof(message), 1);
    mp->SendToServer(&message, sizeof(message), 0);
    ASSERT_TRUE(RunUntil([&] { return server.received.size() == 2; }));
    // The messages travel on different channels, so their order of arrival is open and the
    // channels are sorted before the comparison.
    std::vector<uint32_t> channels{server.received[0].channel, server.received[1].channel};
    std::sort(channels.begin(), channels.end());
    EXPECT_EQ(channels, (std::vector<uint32_t>{0, 1}));
    // Low byte first: the 16-bit id 106, the 16-bit size 8 and the 32-bit slot 5. Both messages
    // have these bytes, so it does not matter which came first.
    const std::vector<uint8_t> expected{106, 0, 8, 0, 5, 0, 0, 0};
    EXPECT_EQ(server.received[0].bytes, expected);
    EXPECT_EQ(mp->messages[106].traffic[TNetMessageEntry::SentCount], 2.0f);
}

TEST_F(TMultiPlayerManagerTest, JoinServerAnswersNonzeroWhenTheServerDoesNotResolve)
{
    // The top-level name "invalid" is reserved and never resolves, so the result does not depend
    // on the network the test runs in.
    EXPECT_NE(mp->JoinServer("no.such.host.invalid", 1, -1, u""), 0);
}

TEST_F(TMultiPlayerManagerTest, ALeavingClientClosesAfterTwoSecondsOfFrameTime)
{
    TNetPeer& server = RawServer();
    ASSERT_EQ(mp->JoinServer("127.0.0.1", server.Port(), -1, u""), 0);
    ASSERT_TRUE(RunUntil([&] { return server.IsConnected(); }));
    TTestSyncObject object;
    // The registered object, the local slot and the playing state give the leave something to
    // undo; the checks at the end find all three reset.
    mp->AddSyncObject(&object);
    mp->SetLocalPlayerId(2);
    mp->SetClientState(TMultiPlayerManager::ClientPlaying, 0);
    EXPECT_EQ(mp->Disconnect(0), 0);
    EXPECT_TRUE(Called("OnLeave 2"));
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientLeaving);
    // Four steps of 0.5 make exactly 2.0 seconds, which keeps the host open; the fifth step passes
    // the limit and closes it.
    for (int i = 0; i < 4; ++i)
        mp->UpdateManager(0.5f);
    EXPECT_NE(mp->client->host, nullptr) << "2 seconds are not yet past";
    mp->UpdateManager(0.5f);
    EXPECT_EQ(mp->client->host, nullptr);
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientIdle);
    EXPECT_EQ(mp->localPlayerId, -1);
    EXPECT_EQ(object.syncIndex, -1);
    EXPECT_EQ(mp->Disconnect(0), 1);
}

TEST_F(TMultiPlayerManagerTest, AClusterLoadWhileLoadingTheLevelPutsTheClientInTheGame)
{
    mp->SetClientState(TMultiPlayerManager::ClientLoading, 0);
    // An update alone must not end the loading; it takes the OnClusterLoad call below.
    mp->UpdateManager(0.05f);
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientLoading);
    mp->OnClusterLoad();
    mp->UpdateManager(0.05f);
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientPlaying);
    // 5 and 6 are ClientLoading and ClientPlaying, the states before and after the change.
    EXPECT_TRUE(Called("OnClientStateChange 5 6"));
    EXPECT_EQ(LogLinesHolding("TMultiPlayerManager::SetClientState(): 5->6").size(), 1u);
}

TEST_F(TMultiPlayerManagerTest, DestroyServerAnswersWhatItHadAndMayRunFromTheHostsOwnCallback)
{
    EXPECT_EQ(mp->DestroyServer(), 1);
    Host();
    EXPECT_EQ(mp->DestroyServer(), 0);
    EXPECT_FALSE(mp->IsServer());
    EXPECT_EQ(mp->localPlayerId, -1);
    // The answers differ: 1 before there was any server, 0 when a running one was ended, 2 when it
    // had already been ended.
    EXPECT_EQ(mp->DestroyServer(), 2);

    // A connection that ends the game from inside the host's servicing.
    Host();
    listener.afterConnect = [&](int) { mp->DestroyServer(); };
    TNetPeer& peer = RawClient();
    peer.Connect(GamePort());
    ASSERT_TRUE(RunUntil([&] { return !mp->IsServer(); }));
    // IsServer turns false first. The host pointer is checked only after further rounds, because
    // the callback ran while that host was still being serviced.
    RunRounds(5);
    EXPECT_EQ(mp->server->host, nullptr);
}

} // namespace
