// Peers that lie: a client speaking for other slots or the host, reporting
// states it may not, sending texts without ends; a host naming slots that
// do not exist and levels outside the data folder. Everyone goes on.
#include "GameMessagesFixture.h"
#include "netgame/LevelName.h"

#include <gtest/gtest.h>

// The liar holds slot 1 and the honest player slot 2. Each false message must be refused or cut
// without disturbing the hosted game or the other player.
TEST_F(GameMessagesTest, AClientCannotSpeakForAnotherSlotNorEndTheHostedGame)
{
    Host();
    TNetPeer& liar = Player(u"Mallory");
    TNetPeer& honest = Player(u"Bob");
    const uint32_t liarPeer = static_cast<uint32_t>(game->players[1].peer);

    // Slot 0 is the host's own player, whose leaving would end the game.
    auto endGame = Header<TServerDisconnect>();
    endGame.slot = 0;
    endGame.reason = 2;
    liar.Send(Bytes(endGame), TNetPeer::ReliableChannel, true);
    liar.Send(Chat(TServerChat::Id_, 2, u"I am Bob"), TNetPeer::ReliableChannel, true);
    // The slot is the sender's own in these two messages, so it is the state that gets them
    // refused.
    liar.Send(StateChange(TServerStatusChange::Id_, 1, 0), TNetPeer::ReliableChannel, true);
    liar.Send(StateChange(TServerStatusChange::Id_, 1, 99), TNetPeer::ReliableChannel, true);
    auto longName = Header<TServerClientInfo>();
    longName.slot = 1;
    // The count is far too large and every unit is filled, so neither the count nor a terminator
    // marks an end inside the field.
    longName.name.count = 0xFFFFFFFFu;
    for (char16_t& unit : longName.name.text)
        unit = u'x';
    longName.version = 1000;
    for (int i = 0; i < 1000; ++i)
        liar.Send(Bytes(longName), TNetPeer::ReliableChannel, true);
    auto longChat = Header<TServerChat>();
    longChat.slot = 1;
    longChat.text.count = 0xFFFFFFFFu;
    for (char16_t& unit : longChat.text.text)
        unit = u'y';
    liar.Send(Bytes(longChat), TNetPeer::ReliableChannel, true);
    // One start message came from the join and one answers each of the 1000 repeats, so 1001 shows
    // that the host handled them all.
    ASSERT_TRUE(RunUntil([&] { return Messages(liar, TClientStartGame::Id_).size() == 1001; }));
    // A line from the other player proves that the host still serves the rest after the flood.
    honest.Send(Chat(TServerChat::Id_, 2, u"Still here"), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !services.chat.empty() && services.chat.back().text == "Still here"; }));

    const std::string peer = std::to_string(liarPeer);
    EXPECT_EQ(LogLinesHolding("TServerDisconnect::Process(): refused: peer " + peer + " (playerid=1) names playerid=0")
                  .size(),
              1u);
    EXPECT_EQ(
        LogLinesHolding("TServerChat::Process(): refused: peer " + peer + " (playerid=1) names playerid=2").size(),
        1u);
    EXPECT_EQ(LogLinesHolding("TServerStatusChange::Process(): refused: playedid=1 newstate=0").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TServerStatusChange::Process(): refused: playedid=1 newstate=99").size(), 1u);
    EXPECT_TRUE(mp->IsServer());
    EXPECT_EQ(mp->localPlayerId, 0);
    EXPECT_EQ(game->players[0].state, TNetPlayer::StatePlaying);
    EXPECT_EQ(game->players[1].state, TNetPlayer::StatePlaying);
    // The stored name is cut to 31 units, which leaves the last place of the field for the
    // terminator.
    EXPECT_EQ(Narrow(game->players[1].name.text), std::string(31, 'x'));
    // The endless chat text travels on cut to 127 units and terminated.
    const auto relayed = Messages(honest, TClientChat::Id_);
    ASSERT_FALSE(relayed.empty());
    // Being first also shows that the false line in Bob's name was not relayed, since it was sent
    // earlier.
    EXPECT_EQ(relayed.front(), Chat(TClientChat::Id_, 1, std::u16string(127, u'y').c_str()));
}

TEST_F(GameMessagesTest, SlotsFromTheHostOutsideTheSixteenNameNobody)
{
    ScriptedHost();
    // 16 is the first number past the last slot, 15; 0xFFFFFFFF would be -1 if it were read as
    // signed.
    for (uint32_t slot : {16u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(slot);
        auto connect = Header<TClientConnect>();
        connect.slot = slot;
        auto added = Header<TClientPlayerNew>();
        added.slot = slot;
        added.name.Set(u"Ghost");
        auto deleted = Header<TClientPlayerDelete>();
        deleted.slot = slot;
        // Each kind of message that carries a slot here is delivered directly, so the checks can
        // follow at once.
        for (const auto& bytes : {Bytes(connect), Bytes(added), Bytes(deleted),
                                  StateChange(TClientStatusChange::Id_, slot, 6), Chat(TClientChat::Id_, slot, u"Boo")})
            Deliver(bytes, TNetDirection::ToClient);
        // The joiner still has no slot of its own, as a bad ClientConnect must not give it one.
        EXPECT_EQ(mp->localPlayerId, -1);
        EXPECT_EQ(mp->playerCount, 0);
        EXPECT_TRUE(services.chat.empty());
    }
}

TEST_F(GameMessagesTest, ALevelOutsideTheDataFolderIsRefusedAndTheJoinerLeaves)
{
    for (const char* level : {"/x/level", "../../x"})
    {
        SCOPED_TRACE(level);
        ScriptedHost();
        // Stands in for the ClientConnect that the scripted host does not send, so the start
        // message for slot 2 is meant for this joiner.
        mp->SetLocalPlayerId(2);
        Deliver(Level(TClientStartGame::Id_, 2, level), TNetDirection::ToClient);
        EXPECT_TRUE(services.requested.empty());
        EXPECT_EQ(mp->clientState, TMultiPlayerManager::ClientLeaving);
        // Ends this session so that the next pass can join a new scripted host.
        mp->Disconnect(1);
    }
    EXPECT_EQ(LogLinesHolding("TClientStartGame::Process(): refused level name: absolute path").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TClientStartGame::Process(): refused level name: '..' component").size(), 1u);
}

namespace {

// Exactly one of refusal and accepted is set in each case; a null refusal means the name must
// pass.
struct TLevelNameCase
{
    // The count includes the terminator: "data/level3.data" has 16 characters and is sent with 17.
    uint32_t count;
    const char* text;  // copied into the field; null fills it with 'a'
    const char* refusal;
    const char* accepted;
};

} // namespace

TEST(LevelNameTest, ReceivedNamesAreRelativePathsInsideTheirField)
{
    // A count of 0 gives an empty name whatever the bytes hold, and 33 is refused although the
    // text itself is good. Both kinds of slash and a drive letter count as absolute. Two dots are
    // refused only as a whole component, so "..level" passes.
    const TLevelNameCase cases[] = {
        {17, "data/level3.data", nullptr, "data/level3.data"},
        {0, "ignored", nullptr, ""},
        {17, "data\\level3.data", nullptr, "data\\level3.data"},
        {33, "data/level3.data", "count above 32", nullptr},
        {32, nullptr, "no terminator", nullptr},
        {9, "/x/level", "absolute path", nullptr},
        {9, "\\x\\level", "absolute path", nullptr},
        {9, "c:/level", "absolute path", nullptr},
        {8, "../../x", "'..' component", nullptr},
        {12, "data/../x/y", "'..' component", nullptr},
        {3, "..", "'..' component", nullptr},
        {14, "data/..level", nullptr, "data/..level"},
    };
    for (const TLevelNameCase& test : cases)
    {
        SCOPED_TRACE(test.text ? test.text : "(full)");
        TNetText<char, 32> field{};
        field.count = test.count;
        // The copy stops at 31 characters in a zeroed field, so it stays terminated; filling all
        // 32 with 'a' gives the case without a terminator.
        if (test.text)
            std::strncpy(field.text, test.text, sizeof(field.text) - 1);
        else
            std::memset(field.text, 'a', sizeof(field.text));
        // As large as the field's text, so the longest accepted name fits with its terminator.
        char out[32];
        const char* refusal = LevelName::Check(field, out);
        if (test.refusal)
        {
            ASSERT_NE(refusal, nullptr);
            EXPECT_STREQ(refusal, test.refusal);
        }
        else
        {
            EXPECT_EQ(refusal, nullptr);
            EXPECT_STREQ(out, test.accepted);
        }
    }
}
