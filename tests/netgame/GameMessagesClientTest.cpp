// The joiner's side against a scripted host: connect, client information,
// start, the change to playing once the level has loaded, the disconnect
// reasons, other players joining and leaving, and a host that vanishes.
#include "GameMessagesFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A reason number as the host sends it, with the text id and the colour of the chat line it must
// produce.
struct TReasonCase
{
    uint32_t reason;
    const char* textId;
    int colour;
};

} // namespace

// Tests here reach the client in two ways. What is sent through the scripted host needs RunUntil
// before its effect can be seen, while Deliver hands the bytes over at once, so its effect is
// checked on the next line.
class GameMessagesClientTest : public GameMessagesTest
{
protected:
    // Joins the scripted host with a password and is given slot 2.
    TNetPeer& Joined()
    {
        TNetPeer& host = ScriptedHost(u"pw");
        auto connect = Header<TClientConnect>();
        // The peer number differs from the slot on purpose of the checks: the local player id must
        // become 2, so a mix-up of the two fields would show as 7.
        connect.peer = 7;
        connect.slot = 2;
        connect.level.Set("data/level3.data");
        host.Send(Bytes(connect), TNetPeer::ReliableChannel, true);
        // The client information is the answer to the connect message, so on return the client has
        // its slot. This is an EXPECT because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(RunUntil([&] { return !Messages(host, TServerClientInfo::Id_).empty(); }));
        return host;
    }
};

TEST_F(GameMessagesClientTest, ConnectSendsTheClientInformationWithTheProfilesNameAndPasswordHash)
{
    // The name has to be set before joining, because the client information that carries it goes
    // out while Joined() runs.
    services.profileName = u"Carol";
    TNetPeer& host = Joined();
    EXPECT_EQ(mp->localPlayerId, 2);
    EXPECT_EQ(services.chat, (std::vector<TChatLine>{{"LocaMPConnected", "", 1}}));
    EXPECT_EQ(Messages(host, TServerClientInfo::Id_).front(), ClientInfo(2, u"Carol", NetPasswordHash(u"pw"), 1000));
    EXPECT_EQ(LogLinesHolding("TClientConnect::Process(): ").size(), 1u);
}

TEST_F(GameMessagesClientTest, StartGameLoadsTheLevelAndTheLoadedLevelStartsPlay)
{
    TNetPeer& host = Joined();
    host.Send(Level(TClientStartGame::Id_, 2, "data/level3.data"), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(host, TServerStatusChange::Id_).empty(); }));
    EXPECT_EQ(services.requested, std::vector<std::string>{"data/level3.data"});
    // Until the level is loaded the client reports state 5 and stays in ClientLoading, and no menu
    // switch may happen yet.
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientLoading);
    EXPECT_EQ(Messages(host, TServerStatusChange::Id_).front(), StateChange(TServerStatusChange::Id_, 2, 5));
    EXPECT_TRUE(services.menus.empty());

    // The services only record which level was requested, so the test itself reports the load as
    // finished. The update after it gives the manager its turn to go on to playing.
    mp->OnClusterLoad();
    mp->UpdateManager(0.05f);
    // The second status message is the change to 6, following the 5 sent when loading began.
    ASSERT_TRUE(RunUntil([&] { return Messages(host, TServerStatusChange::Id_).size() == 2; }));
    auto fullSync = Header<TServerFullSync>();
    fullSync.slot = 2;
    // Comparing the whole list, not just its first entry, also shows that the full state is asked
    // for exactly once.
    EXPECT_EQ(Messages(host, TServerFullSync::Id_), std::vector<std::vector<uint8_t>>{Bytes(fullSync)});
    EXPECT_EQ(Messages(host, TServerStatusChange::Id_).back(), StateChange(TServerStatusChange::Id_, 2, 6));
    const std::pair<TMenuView, TMenuSwitch> backToGame{TMenuView::Game, TMenuSwitch::Unforced};
    EXPECT_EQ(services.menus, (std::vector<std::pair<TMenuView, TMenuSwitch>>{backToGame}));
    EXPECT_EQ(services.afterRebuild, TMenuView::Game);
    EXPECT_EQ(services.joinedStarts, 1);
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientPlaying);
}

TEST_F(GameMessagesClientTest, EachDisconnectReasonShowsItsTextAndLeavesTheGame)
{
    Joined();
    const TReasonCase cases[] = {
        {0, "LocaMPDisconnectNormal", 1},          {1, "LocaMPInvalidversion", 1},
        {2, "LocaMPDisconnectServerShutdown", 1},  {3, "LocaMPDisconnectServerIsFull", 3},
        {4, "LocaMPDisconnect", 1},                {5, "LocaMPDisconnectInvalidPassword", 3},
        {6, "LocaMPDisconnectKicked", 3},          {7, "LocaMPDisconnectBanned", 3},
        {9, "LocaMPDisconnectUnknownReason", 3},
    };
    for (const TReasonCase& reason : cases)
    {
        SCOPED_TRACE(reason.reason);
        // The round before left the client in ClientLeaving, so the id and the state are put back
        // and every reason meets a client in play.
        mp->SetLocalPlayerId(2);
        mp->clientState = TMultiPlayerManager::ClientPlaying;
        services.chat.clear();
        // The count of leaves runs on through all rounds, so each round compares with its own
        // starting value.
        const int leavesBefore = services.leaves;
        auto message = Header<TClientDisconnect>();
        message.reason = reason.reason;
        Deliver(Bytes(message), TNetDirection::ToClient);
        ASSERT_FALSE(services.chat.empty());
        // Two lines are expected in order: first the reason's own text, last the general
        // "LocaMPDisconnected". Reason 9 has no text of its own and gets the one for an unknown
        // reason.
        EXPECT_EQ(services.chat.front(), (TChatLine{reason.textId, "", reason.colour}));
        EXPECT_EQ(services.chat.back(), (TChatLine{"LocaMPDisconnected", "", 3}));
        EXPECT_GT(services.leaves, leavesBefore);
        EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientLeaving);
    }
}

TEST_F(GameMessagesClientTest, OtherPlayersJoinAndLeaveWithTheirNames)
{
    Joined();
    auto added = Header<TClientPlayerNew>();
    added.slot = 3;
    added.name.Set(u"Dave");
    Deliver(Bytes(added), TNetDirection::ToClient);
    EXPECT_EQ(game->players[3].state, TNetPlayer::StatePlaying);
    EXPECT_EQ(services.chat.back(), (TChatLine{"LocaMPNewPlayerConnected", "Dave", 2}));
    auto deleted = Header<TClientPlayerDelete>();
    deleted.slot = 3;
    Deliver(Bytes(deleted), TNetDirection::ToClient);
    EXPECT_EQ(game->players[3].state, TNetPlayer::StateFree);
    // The delete message carries only a slot, so the name in the chat line comes from the stored
    // player and must be read before the slot is given up.
    EXPECT_EQ(services.chat.back(), (TChatLine{"LocaMPNewPlayerDisconnected", "Dave", 2}));
    const size_t lines = services.chat.size();
    // Deleting the same slot again must add no chat line, as there is no longer a player to name.
    Deliver(Bytes(deleted), TNetDirection::ToClient);
    EXPECT_EQ(services.chat.size(), lines) << "a free slot names nobody";
}

// The multiplayer screen's Disconnect leaves at once: the leave and ENet's
// disconnect after it go out, and the host has answered, before the
// connection closes, so the host hears of it without waiting for its
// time-out. The host runs on a thread of its own meanwhile, as another
// program would.
TEST_F(GameMessagesClientTest, LeavingAtOnceSendsTheLeaveAndTheDisconnectBeforeClosing)
{
    TNetPeer& host = Joined();
    // Written by this thread and read by the serving one, hence atomic.
    std::atomic<bool> left{false};
    std::thread serving([&] {
        while (!left)
            host.Service(2);
    });
    // The call blocks until the host has answered or the wait runs out, so this thread cannot
    // serve the host in the meantime.
    EXPECT_EQ(mp->Disconnect(TMultiPlayerManager::CloseNow), 0);
    // The flag is set only after Disconnect has returned, so the host keeps answering for the
    // whole call. Joining the thread before the checks means the host's messages and counters are
    // no longer being changed while they are read.
    left = true;
    serving.join();
    EXPECT_EQ(mp->localPlayerId, -1);
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientIdle);
    EXPECT_EQ(mp->client->host, nullptr);
    EXPECT_EQ(LogLinesHolding("TMultiPlayerManager::Disconnect(): the host acknowledged the leave after ").size(), 1u);
    // The host must see both signs of the departure: one ENet disconnect and, below, one leave
    // message with the slot in it.
    EXPECT_EQ(host.disconnects, 1);
    const std::vector<std::vector<uint8_t>> leaves = Messages(host, TServerDisconnect::Id_);
    ASSERT_EQ(leaves.size(), 1u);
    auto leave = Header<TServerDisconnect>();
    leave.slot = 2;
    leave.reason = 2;
    EXPECT_EQ(leaves[0], Bytes(leave));
}

// A host that answers nothing within a second is not waited for longer: the
// connection closes, and the host hears the disconnect once it looks.
TEST_F(GameMessagesClientTest, LeavingAtOnceWaitsASecondAtMostForTheHost)
{
    TNetPeer& host = Joined();
    // Nothing serves the host during this call, so no answer can come and the wait runs its full
    // length.
    EXPECT_EQ(mp->Disconnect(TMultiPlayerManager::CloseNow), 0);
    EXPECT_EQ(mp->localPlayerId, -1);
    EXPECT_EQ(LogLinesHolding("TMultiPlayerManager::Disconnect(): no acknowledgement of the leave within 1000 ms")
                  .size(),
              1u);
    EXPECT_TRUE(RunUntil([&] { return host.disconnects == 1; }));
}

TEST_F(GameMessagesClientTest, StateChangesOfOtherPlayersAreStored)
{
    Joined();
    auto added = Header<TClientPlayerNew>();
    added.slot = 4;
    added.name.Set(u"Eve");
    Deliver(Bytes(added), TNetDirection::ToClient);
    // The player is added first, which leaves slot 4 in StatePlaying; the 5 found afterwards can
    // therefore only come from this message.
    Deliver(StateChange(TClientStatusChange::Id_, 4, 5), TNetDirection::ToClient);
    EXPECT_EQ(game->players[4].state, 5);
    EXPECT_EQ(LogLinesHolding("TClientStatusChange::Process(): playedid=4 newstate=5").size(), 1u);
}

TEST_F(GameMessagesClientTest, AHostThatGoesIsLostAndTheClientResetsAfterTwoSeconds)
{
    TNetPeer& host = Joined();
    // The connection is dropped without a TClientDisconnect message, so the client learns of it
    // from the connection alone and has no reason to show, only the general line.
    host.Disconnect();
    ASSERT_TRUE(RunUntil([&] { return mp->clientState == TMultiPlayerManager::ClientLeaving; }));
    EXPECT_EQ(services.chat.back(), (TChatLine{"LocaMPDisconnected", "", 3}));
    EXPECT_GE(services.leaves, 1);
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientLeaving);
    EXPECT_EQ(LogLinesHolding("TMultiPlayerGameManager::OnClientDisconnect(): client connection closed").size(), 1u);
    // Five updates of 0.5 make 2.5 seconds, enough to pass the two-second delay after which the
    // client goes from ClientLeaving to ClientIdle and gives up its player id.
    for (int i = 0; i < 5; ++i)
        mp->UpdateManager(0.5f);
    EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientIdle);
    EXPECT_EQ(mp->localPlayerId, -1);
}
