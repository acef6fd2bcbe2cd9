// The host's side: joiners get their slot and the level, their client
// information is checked, their states are stored and relayed, they leave,
// are kicked, and chat.
#include "GameMessagesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The whole text field as it travels: a four-byte count and 32 characters, 36 bytes in all. The
// field starts zeroed, so the bytes behind the text compare equal too.
std::vector<uint8_t> LevelText(const char* level)
{
    TNetText<char, 32> text{};
    text.Set(level);
    const auto* data = reinterpret_cast<const uint8_t*>(&text);
    return std::vector<uint8_t>(data, data + sizeof(text));
}

// Joins the parts without padding, so an expected message can be spelled out field by field.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Low byte first: 48 becomes 30 00 in hexadecimal.
std::vector<uint8_t> Word16(uint16_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

// Low byte first, built by shifts so that the result does not depend on the machine's byte order:
// 6 becomes 06 00 00 00.
std::vector<uint8_t> Word32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

} // namespace

// Follows the join in two steps: the host answers the connection with a slot and the level, and
// answers the client information with the start message.
TEST_F(GameMessagesTest, AJoinerGetsItsSlotAndTheLevelAndStartsOnceItsInformationIsAccepted)
{
    Host();
    TNetPeer& joiner = Joiner();
    // The peer id is given out at run time, so the expected bytes take it from the host's table.
    // Slot 0 belongs to the host's own player, which makes the first joiner slot 1.
    const uint32_t peer = static_cast<uint32_t>(game->players[1].peer);
    // The size 48 is 2 + 2 for id and size, 4 for the peer, 4 for the slot and 36 for the level
    // field.
    EXPECT_EQ(Messages(joiner, TClientConnect::Id_).front(),
              Concat({Word16(1), Word16(48), Word32(peer), Word32(1), LevelText("data/level3.data")}));
    // The name is still empty at this point because the joiner has not sent its information yet.
    EXPECT_EQ(services.chat, (std::vector<TChatLine>{{"LocaMPAcceptingNewPlayer", "", 1}}));

    // The hash 0x1234 does no harm, because this game has no password.
    joiner.Send(ClientInfo(1, u"Bob", 0x1234, 1000), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(joiner, TClientStartGame::Id_).empty(); }));
    // The size is 44 here, four less than in the connect message, since no peer id is carried.
    EXPECT_EQ(Messages(joiner, TClientStartGame::Id_).front(),
              Concat({Word16(3), Word16(44), Word32(1), LevelText("data/level3.data")}));
    EXPECT_EQ(LogLinesHolding("TServerClientInfo::Process(): playerid=1 'Bob'").size(), 1u);
    EXPECT_EQ(services.chat.back(), (TChatLine{"LocaMPConnecting", "Bob", 1}));
    EXPECT_EQ(Narrow(game->players[1].name.text), "Bob");
}

TEST_F(GameMessagesTest, TheHostsOwnPlayerTakesSlotZeroStraightIntoPlayWithTheProfilesName)
{
    Host();
    EXPECT_EQ(mp->localPlayerId, 0);
    EXPECT_EQ(game->players[0].state, TNetPlayer::StatePlaying);
    EXPECT_EQ(Narrow(game->players[0].name.text), "Hostess");
    // Gives a late message time to go out; a count of zero taken right after hosting would prove
    // little.
    RunRounds(20);
    // The host's own player gets its place without sending client information, and no full
    // synchronization is sent for it.
    EXPECT_EQ(mp->messages[TServerClientInfo::Id_].traffic[TNetMessageEntry::SentCount], 0.0f);
    EXPECT_EQ(mp->messages[TServerFullSync::Id_].traffic[TNetMessageEntry::SentCount], 0.0f);
    EXPECT_TRUE(services.chat.empty());
}

TEST_F(GameMessagesTest, WithoutASelectedProfileTheHostsPlayerStaysAnonymous)
{
    // Has to be cleared before hosting, because the player already has its name when Host()
    // returns.
    services.profileName = nullptr;
    Host();
    EXPECT_EQ(Narrow(game->players[0].name.text), "Anonymous");
}

TEST_F(GameMessagesTest, AStateChangeIsStoredAndRelayedToTheOtherPlayersOnly)
{
    Host();
    TNetPeer& first = Player(u"Bob");
    TNetPeer& second = Player(u"Carol");
    // Bob may already have received relays about Carol starting to play, so the test compares the
    // count before and after instead of expecting none.
    const size_t relayedBefore = Messages(first, TClientStatusChange::Id_).size();
    first.Send(StateChange(TServerStatusChange::Id_, 1, TNetPlayer::StateLoading), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(second, TClientStatusChange::Id_).empty(); }));
    EXPECT_EQ(game->players[1].state, TNetPlayer::StateLoading);
    EXPECT_EQ(Messages(second, TClientStatusChange::Id_).back(), StateChange(TClientStatusChange::Id_, 1, 5));
    // These rounds leave time for a wrong echo to the sender to arrive before the count is
    // compared.
    RunRounds(10);
    EXPECT_EQ(Messages(first, TClientStatusChange::Id_).size(), relayedBefore);
    EXPECT_EQ(LogLinesHolding("TServerStatusChange::Process(): playedid=1 newstate=5").size(), 1u);
}

// One set of client information sent to a host, with the answer expected. The name becomes part of
// the test's name, so it has to be unique and made of letters and digits.
struct TRefusalCase
{
    const char* name;
    const char16_t* hostPassword;
    uint32_t hash;
    uint32_t version;
    uint32_t reason;  // 0xFFFFFFFF: accepted
    // The text id expected in the host's chat, for accepted players as well as refused ones.
    const char* line;
};

class GameMessagesRefusalTest : public GameMessagesTest, public ::testing::WithParamInterface<TRefusalCase>
{
};

TEST_P(GameMessagesRefusalTest, ClientInformationIsCheckedForVersionAndPassword)
{
    const TRefusalCase& refusal = GetParam();
    Host(8, refusal.hostPassword);
    TNetPeer& joiner = Joiner();
    joiner.Send(ClientInfo(1, u"Bob", refusal.hash, refusal.version), TNetPeer::ReliableChannel, true);
    // Waits for either answer, so a wrong decision fails in the checks below and not through a
    // timeout.
    ASSERT_TRUE(RunUntil([&] {
        return !Messages(joiner, TClientDisconnect::Id_).empty() || !Messages(joiner, TClientStartGame::Id_).empty();
    }));
    // An accepted player is shown in colour 1, a refused one in colour 3.
    EXPECT_EQ(services.chat.back(), (TChatLine{refusal.line, "Bob", refusal.reason == 0xFFFFFFFFu ? 1 : 3}));
    if (refusal.reason == 0xFFFFFFFFu)
    {
        // Acceptance alone does not make the joiner play: the slot stays connecting until the
        // joiner reports its own state, as Player() does. The count of 2 includes the host.
        EXPECT_EQ(game->players[1].state, TNetPlayer::StateConnecting);
        EXPECT_EQ(mp->playerCount, 2);
        return;
    }
    EXPECT_EQ(Messages(joiner, TClientDisconnect::Id_).front(),
              Concat({Word16(2), Word16(8), Word32(refusal.reason)}));
    EXPECT_TRUE(Messages(joiner, TClientStartGame::Id_).empty());
    // A refusal also gives the slot back, which leaves the host as the one counted player.
    EXPECT_EQ(game->players[1].state, TNetPlayer::StateFree);
    EXPECT_EQ(mp->playerCount, 1);
}

// The two refusals differ in their reason: version 999 gives 1, and hash 0 against a set password
// gives 5. The last case shows that the hash does not matter when the host has no password.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameMessagesRefusalTest,
    ::testing::Values(TRefusalCase{"WrongVersion", u"", 0, 999, 1, "LocaMPInvalidversion"},
                      TRefusalCase{"WrongPassword", u"secret", 0, 1000, 5, "LocaMPDisconnectInvalidPassword"},
                      TRefusalCase{"RightPassword", u"secret", NetPasswordHash(u"secret"), 1000, 0xFFFFFFFFu,
                                   "LocaMPConnecting"},
                      TRefusalCase{"NoPasswordAcceptsAnyHash", u"", 0xBADF00D, 1000, 0xFFFFFFFFu, "LocaMPConnecting"}),
    [](const ::testing::TestParamInfo<TRefusalCase>& info) { return std::string(info.param.name); });

TEST_F(GameMessagesTest, AFullGameAnswersReasonThreeBeforeASlotIsTaken)
{
    // The limit counts the host's own player, so Bob alone fills a game for two.
    Host(2);
    Player(u"Bob");
    TNetPeer& late = RawClient();
    late.Connect(GamePort());
    ASSERT_TRUE(RunUntil([&] { return !Messages(late, TClientDisconnect::Id_).empty(); }));
    EXPECT_EQ(Messages(late, TClientDisconnect::Id_).front(), Concat({Word16(2), Word16(8), Word32(3)}));
    // The refusal comes instead of a ClientConnect, not after one, so the late peer is at no time
    // told a slot.
    EXPECT_TRUE(Messages(late, TClientConnect::Id_).empty());
    EXPECT_EQ(mp->playerCount, 2);
}

TEST_F(GameMessagesTest, APlayerWhoDisconnectsLeavesAfterTwoSecondsAndTheOthersHearOfIt)
{
    Host();
    TNetPeer& leaving = Player(u"Bob");
    TNetPeer& staying = Player(u"Carol");
    auto message = Header<TServerDisconnect>();
    message.slot = 1;
    message.reason = 2;
    leaving.Send(Bytes(message), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(staying, TClientPlayerDelete::Id_).empty(); }));
    EXPECT_EQ(LogLinesHolding("TServerDisconnect::Process(): playerid=1 disconnect 2").size(), 1u);
    EXPECT_EQ(Messages(staying, TClientPlayerDelete::Id_).front(), Concat({Word16(6), Word16(8), Word32(1)}));
    EXPECT_EQ(game->players[1].state, TNetPlayer::StateLeaving);
    // Five updates of half a second make 2.5 seconds, past the two-second wait. Until then the
    // slot is kept as leaving.
    for (int i = 0; i < 5; ++i)
        mp->UpdateManager(0.5f);
    EXPECT_EQ(game->players[1].state, TNetPlayer::StateFree);
    // The host and Carol remain.
    EXPECT_EQ(mp->playerCount, 2);
}

// A player who says it leaves and then ends its connection is let go once:
// the others hear of it once, and the host's own chat shows it once.
TEST_F(GameMessagesTest, ALeaveHeardTwiceIsToldOnceAndShownInTheHostsChat)
{
    Host();
    TNetPeer& leaving = Player(u"Bob");
    TNetPeer& staying = Player(u"Carol");
    auto message = Header<TServerDisconnect>();
    message.slot = 1;
    message.reason = 2;
    leaving.Send(Bytes(message), TNetPeer::ReliableChannel, true);
    // Ends the connection right behind the message, so the host hears of the same leave by two
    // routes.
    leaving.Disconnect();
    // Waits until both routes have shown their effect; counting after the first one could miss a
    // repeated notice.
    ASSERT_TRUE(RunUntil([&] {
        return !Messages(staying, TClientPlayerDelete::Id_).empty() &&
               !LogLinesHolding("TMultiPlayerGameManager::OnServerDisconnect(): ").empty();
    }));
    RunRounds(20);
    EXPECT_EQ(Messages(staying, TClientPlayerDelete::Id_).size(), 1u);
    EXPECT_EQ(LogLinesHolding("TMultiPlayerManager::RemovePlayer(): playerid=1 leaves the game").size(), 1u);
    const TChatLine left{"LocaMPNewPlayerDisconnected", "Bob", 2};
    EXPECT_EQ(std::count(services.chat.begin(), services.chat.end(), left), 1);
    // The slot is still leaving here, so the second notice has not freed it ahead of the wait.
    EXPECT_EQ(game->players[1].state, TNetPlayer::StateLeaving);
    for (int i = 0; i < 5; ++i)
        mp->UpdateManager(0.5f);
    EXPECT_EQ(game->players[1].state, TNetPlayer::StateFree);
    EXPECT_EQ(mp->playerCount, 2);
}

// Calls the listener directly, so only the messages are tested. The player stays connected and
// receives all four.
TEST_F(GameMessagesTest, KickKindsSendTheirReasons)
{
    Host();
    TNetPeer& player = Player(u"Bob");
    for (int kind : {1, 2, 3, 9})
        game->OnKick(1, kind);
    ASSERT_TRUE(RunUntil([&] { return Messages(player, TClientDisconnect::Id_).size() == 4; }));
    std::vector<uint32_t> reasons;
    for (const auto& message : Messages(player, TClientDisconnect::Id_))
        reasons.push_back(Field32(message, 4));
    // Kinds 1, 2 and 3 give reasons 2, 4 and 6, while kind 9 gives 0. The order is that of the
    // calls, as the messages arrive in sequence.
    EXPECT_EQ(reasons, (std::vector<uint32_t>{2, 4, 6, 0}));
}

TEST_F(GameMessagesTest, AKickedPlayerIsToldReasonSix)
{
    Host();
    TNetPeer& player = Player(u"Bob");
    // Goes through the multiplayer manager this time; the reason that arrives is the one kind 3
    // gives above.
    ASSERT_EQ(mp->KickSlot(1), TMultiPlayerManager::KickDone);
    ASSERT_TRUE(RunUntil([&] { return !Messages(player, TClientDisconnect::Id_).empty(); }));
    EXPECT_EQ(Field32(Messages(player, TClientDisconnect::Id_).front(), 4), 6u);
}

TEST_F(GameMessagesTest, AChatLineComesBackOnceToItsWriterAndReachesEveryPlayer)
{
    Host();
    TNetPeer& writer = Player(u"Bob");
    TNetPeer& reader = Player(u"Carol");
    writer.Send(Chat(TServerChat::Id_, 1, u"Hello"), TNetPeer::ReliableChannel, true);
    // The host's chat already holds the lines from both joins, so the wait looks at the text of
    // the last line and not just for any line.
    ASSERT_TRUE(RunUntil([&] {
        return !Messages(writer, TClientChat::Id_).empty() && !Messages(reader, TClientChat::Id_).empty() &&
               !services.chat.empty() && services.chat.back().text == "Hello";
    }));
    // Leaves time for a second copy to arrive, so the exact counts below mean something.
    RunRounds(10);
    EXPECT_EQ(Messages(writer, TClientChat::Id_), std::vector<std::vector<uint8_t>>{Chat(TClientChat::Id_, 1, u"Hello")});
    EXPECT_EQ(Messages(reader, TClientChat::Id_).size(), 1u);
    // The message carries only slot and text, so the name Bob comes from the host's own player
    // table.
    EXPECT_EQ(services.chat.back(), (TChatLine{"Hello", "Bob", 0}));
    EXPECT_EQ(LogLinesHolding("TServerChat::Process(): playerid=1 message='Hello'").size(), 1u);
}
