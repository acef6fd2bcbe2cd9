// The full state a joiner asks for once its level has loaded: what the host
// sends, to whom it announces the joiner, and what the joiner takes of it.
#include "GameSyncFixture.h"

#include <gtest/gtest.h>

namespace {

// Bytes that do not compress: the room for the packed state must be more
// than their count.
std::vector<uint8_t> NoisyState(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t seed = 12345;
    for (uint8_t& byte : bytes)
    {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    return bytes;
}

std::vector<uint8_t> Inflated(const std::vector<uint8_t>& stream, size_t size)
{
    std::vector<uint8_t> bytes(size + 1);
    uLongf length = static_cast<uLongf>(bytes.size());
    EXPECT_EQ(uncompress(bytes.data(), &length, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    bytes.resize(length);
    return bytes;
}

} // namespace

TEST_F(GameSyncTest, TheJoinerGetsStatesNamesAndTheGameStateAndTheOthersHearOfIt)
{
    services.savedGame = NoisyState(5000);
    Host();
    TNetPeer& bob = Player(u"Bob");
    TNetPeer& carol = Player(u"Carol");
    auto request = Header<TServerFullSync>();
    request.slot = 2;
    carol.Send(Bytes(request), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(carol, TClientFullSync::Id_).empty(); }));
    ASSERT_TRUE(RunUntil([&] { return !Messages(bob, TClientPlayerNew::Id_).empty(); }));
    EXPECT_EQ(LogLinesHolding("TServerFullSync::Process(): playerid=2").size(), 1u);

    const std::vector<uint8_t> full = Messages(carol, TClientFullSync::Id_).front();
    ASSERT_GT(full.size(), TClientFullSync::Size_);
    TClientFullSync head;
    std::memcpy(&head, full.data(), sizeof(head));
    EXPECT_EQ(head.uncompressedLength, 5000u);
    const char* const names[] = {"Hostess", "Bob", "Carol"};
    for (int slot = 0; slot < 16; ++slot)
    {
        SCOPED_TRACE(slot);
        char16_t name[32];
        head.names[slot].Get(name);
        EXPECT_EQ(head.states[slot], slot < 3 ? 6u : 0u);
        EXPECT_EQ(Narrow(name), slot < 3 ? names[slot] : "");
    }
    const std::vector<uint8_t> stream(full.begin() + TClientFullSync::Size_, full.end());
    EXPECT_EQ(Inflated(stream, 5000), services.savedGame);

    // Bob hears of Carol; Carol knows Bob from her full state.
    auto announced = Header<TClientPlayerNew>();
    announced.slot = 2;
    announced.name.Set(u"Carol");
    EXPECT_EQ(Messages(bob, TClientPlayerNew::Id_), std::vector<std::vector<uint8_t>>{Bytes(announced)});
    RunRounds(10);
    EXPECT_TRUE(Messages(carol, TClientPlayerNew::Id_).empty());
}

// Building the state saves and compresses the whole game: a join gets it
// once, and a player asking again gets nothing; the next connection that
// takes the slot gets it again.
TEST_F(GameSyncTest, AJoinGetsTheGameStateOnce)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    auto request = Header<TServerFullSync>();
    request.slot = 1;
    bob.Send(Bytes(request), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(bob, TClientFullSync::Id_).empty(); }));
    bob.Send(Bytes(request), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] {
        return !LogLinesHolding("TServerFullSync::Process(): refused: playerid=1 has had the game state").empty();
    }));
    RunRounds(10);
    EXPECT_EQ(Messages(bob, TClientFullSync::Id_).size(), 1u);

    bob.Disconnect();
    ASSERT_TRUE(RunUntil([&] { return game->players[1].state == TNetPlayer::StateLeaving; }));
    for (int i = 0; i < 5; ++i)
        mp->UpdateManager(0.5f);
    ASSERT_EQ(game->players[1].state, TNetPlayer::StateFree);
    TNetPeer& carol = Player(u"Carol");
    ASSERT_EQ(SlotOf(carol), 1u);
    carol.Send(Bytes(request), TNetPeer::ReliableChannel, true);
    EXPECT_TRUE(RunUntil([&] { return !Messages(carol, TClientFullSync::Id_).empty(); }));
}

TEST_F(GameSyncTest, TheJoinerTakesTheStatesAndNamesKeepsItsOwnStateAndLoadsTheGameState)
{
    TNetPeer& host = JoinAsTwo({2});
    const std::vector<uint8_t> state{1, 2, 3, 4, 5, 6, 7};
    host.Send(FullSyncBytes(7, {6, 6, 5, 0, 6}, {u"Hostess", u"Bob", u"Me", u"", u"Dave"}, Deflated(state)),
              TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !services.loadedGames.empty(); }));

    EXPECT_EQ(services.loadedGames, std::vector<std::vector<uint8_t>>{state});
    EXPECT_EQ(LogLinesHolding("TClientFullSync::Process(): ").size(), 1u);
    const int expectedStates[] = {6, 6, 6, 0, 6};
    const int expectedSlots[] = {0, 1, 2, -1, 4};
    const char* const expectedNames[] = {"Hostess", "Bob", "Me", "", "Dave"};
    for (int slot = 0; slot < 5; ++slot)
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(game->players[slot].state, expectedStates[slot]);
        EXPECT_EQ(game->players[slot].slot, expectedSlots[slot]);
        EXPECT_EQ(Narrow(game->players[slot].name.text), expectedNames[slot]);
    }
}

// The joiner counts the players of the state it got, and every later join
// and leave: its player list shows who is online.
TEST_F(GameSyncTest, TheJoinersPlayerCountFollowsTheStateAndLaterJoinsAndLeaves)
{
    TNetPeer& host = JoinAsTwo({2});
    host.Send(FullSyncBytes(1, {6, 6, 5, 0, 6}, {u"Hostess", u"Bob", u"Me", u"", u"Dave"}, Deflated({9})),
              TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !services.loadedGames.empty(); }));
    EXPECT_EQ(mp->playerCount, 4);
    auto added = Header<TClientPlayerNew>();
    added.slot = 5;
    added.name.Set(u"Eve");
    host.Send(Bytes(added), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return game->players[5].state == TNetPlayer::StatePlaying; }));
    EXPECT_EQ(mp->playerCount, 5);
    auto deleted = Header<TClientPlayerDelete>();
    deleted.slot = 1;
    host.Send(Bytes(deleted), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return game->players[1].state == TNetPlayer::StateFree; }));
    EXPECT_EQ(mp->playerCount, 4);
}
