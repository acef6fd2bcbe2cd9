// Synchronisation and actions from peers that lie: lengths that do not agree
// with the bytes, data that does not inflate, records for objects the sender
// does not hold, slots that are not the sender's. Each is dropped with its
// log line and the game goes on.
#include "GameSyncFixture.h"

#include <gtest/gtest.h>

namespace {

// Sends malformed or unauthorised synchronisation and action messages to a host or a client and
// checks that each leaves its log line and changes no object. BadSyncCases builds one set of
// broken messages, used for both directions with a different id, slot and log prefix. Each test
// first waits for the log line or for a valid load, which proves that the message was handled, and
// only then checks that nothing else happened. Objects are given a controlling slot beforehand, so
// that a refusal has the tested cause and not a missing right.
struct TBadSyncCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    // The full text expected in the log, so the numbers in it are checked too.
    std::string line;
};

// The same bytes at every run: 11, 48, 85 and so on, wrapping at 256. A zlib stream cannot begin
// with 11, since the low four bits of its first byte must be 8, so inflating fails at the header.
std::vector<uint8_t> Garbage(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

// The bad forms of a message of one record from a slot.
std::vector<TBadSyncCase> BadSyncCases(uint16_t id, uint32_t slot, const std::string& prefix)
{
    // One record is 2 + 2 + 4 + 4 = 12 bytes, so u is 12 and the cases below claim 11 and 13.
    const std::vector<uint8_t> raw = RecordBytes({{0, static_cast<uint16_t>(slot), WordPayload(0x66)}});
    const std::vector<uint8_t> packed = Deflated(raw);
    const uint32_t u = static_cast<uint32_t>(raw.size());
    const uint32_t c = static_cast<uint32_t>(packed.size());
    const std::string player = prefix + "playerid=" + std::to_string(slot) + ": ";
    // A count of 0 yields the fixed 16 bytes alone. The count lies at offset 8 after id, size and
    // slot, so setting its low byte to 1 promises a record while the two lengths are absent.
    std::vector<uint8_t> bare = SyncMessage(id, slot, 0, {}, 0, 0);
    bare[8] = 1;
    // Each case spoils one thing and keeps the rest valid, so its log line names the check that
    // caught it. The lines all differ, which keeps a line from an earlier case from ending a later
    // wait.
    return {
        {"CompressedLengthPastThePacket", SyncMessage(id, slot, 1, packed, u, c + 100),
         player + "compressed length " + std::to_string(c + 100) + ", " + std::to_string(c) + " bytes follow"},
        {"CompressedLengthShort", SyncMessage(id, slot, 1, packed, u, c - 1),
         player + "compressed length " + std::to_string(c - 1) + ", " + std::to_string(c) + " bytes follow"},
        {"HugeUncompressedLength", SyncMessage(id, slot, 1, packed, 0xFFFFFFFFu, c),
         prefix + "uncompressed length 4294967295 over 16777216"},
        {"UncompressedLengthShort", SyncMessage(id, slot, 1, packed, u - 1, c),
         prefix + "the data does not inflate to " + std::to_string(u - 1) + " bytes"},
        {"UncompressedLengthLong", SyncMessage(id, slot, 1, packed, u + 1, c),
         prefix + "the data does not inflate to " + std::to_string(u + 1) + " bytes"},
        {"BadStream", SyncMessage(id, slot, 1, Garbage(20), u, 20),
         prefix + "the data does not inflate to " + std::to_string(u) + " bytes"},
        {"NoLengths", bare, player + "1 records without their lengths"},
    };
}

} // namespace

TEST_F(GameSyncTest, TheHostDropsSyncMessagesWhoseLengthsOrDataAreWrong)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    // Bob does control the cutter, so only the broken message can keep its loads empty.
    cutter.SetControlPlayerId(1);
    for (const TBadSyncCase& bad : BadSyncCases(TServerSync::Id_, 1, "TServerSync::Process(): error: "))
    {
        SCOPED_TRACE(bad.name);
        bob.Send(bad.bytes, TNetPeer::UnsequencedChannel, false);
        ASSERT_TRUE(RunUntil([&] { return !LogLinesAt(90, bad.line).empty(); }));
        EXPECT_TRUE(cutter.loads.empty());
    }
    // A count far above the records reads the whole records there are.
    const std::vector<uint8_t> raw = RecordBytes({{0, 1, WordPayload(0x67)}});
    const std::vector<uint8_t> packed = Deflated(raw);
    // The count claims 4294967295 records but the inflated data holds one, so reading has to end
    // with the data. The single load of 0x67 also shows that Bob's messages are still taken after
    // the bad ones.
    bob.Send(SyncMessage(TServerSync::Id_, 1, 0xFFFFFFFFu, packed, static_cast<uint32_t>(raw.size()),
                         static_cast<uint32_t>(packed.size())),
             TNetPeer::UnsequencedChannel, false);
    ASSERT_TRUE(RunUntil([&] { return !cutter.loads.empty(); }));
    EXPECT_EQ(cutter.loads, std::vector<uint32_t>{0x67});
}

TEST_F(GameSyncTest, AClientDropsAClientSyncWhoseLengthsAreWrong)
{
    // Slot 0 plays and is the sender named in the messages, so they are not ignored for their
    // sender.
    TNetPeer& host = JoinAsTwo({0});
    for (const TBadSyncCase& bad : BadSyncCases(TClientSync::Id_, 0, "TClientSync::Process(): error: "))
    {
        SCOPED_TRACE(bad.name);
        host.Send(bad.bytes, TNetPeer::UnsequencedChannel, false);
        ASSERT_TRUE(RunUntil([&] { return !LogLinesAt(90, bad.line).empty(); }));
    }
    EXPECT_TRUE(cutter.loads.empty());
}

TEST_F(GameSyncTest, TheHostAppliesAClientsRecordsOnlyToObjectsThatClientControls)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    Player(u"Carol");
    cutter.SetControlPlayerId(1);
    tree1.SetControlPlayerId(2);
    // Every record claims control by slot 1, but only the cutter is really Bob's: tree0 was given
    // to nobody, the parameters are the host's and tree1 is Carol's. The cutter comes last, so its
    // load shows that the refused records were passed over and not the whole message dropped.
    bob.Send(SyncMessage(TServerSync::Id_, 1,
                         {{3, 1, Payload(0x91)}, {2, 1, Payload(0x92)}, {4, 1, Payload(0x93)}, {0, 1, Payload(0x94)}}),
             TNetPeer::UnsequencedChannel, false);
    ASSERT_TRUE(RunUntil([&] { return !cutter.loads.empty(); }));
    EXPECT_EQ(cutter.loads, std::vector<uint32_t>{0x94});
    EXPECT_TRUE(tree0.loads.empty());
    EXPECT_TRUE(tree1.loads.empty());
    EXPECT_TRUE(services.parameters.loads.empty());
}

TEST_F(GameSyncTest, TheHostRefusesStateAndActionMessagesNamingAnotherSlot)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    Player(u"Carol");
    // Carol holds the cutter, so a host that believed the named slot would apply the sync record
    // below.
    cutter.SetControlPlayerId(2);
    const uint32_t peer = static_cast<uint32_t>(game->players[1].peer);
    struct TNamed
    {
        const char* prefix;
        std::vector<uint8_t> bytes;
    };
    auto control = Header<TServerControlActivate>();
    control.slot = 2;
    auto release = Header<TServerControlDeactivate>();
    release.slot = 2;
    auto full = Header<TServerFullSync>();
    full.slot = 2;
    const TServerLights lights = TServerLights::Make(2, 0, true);
    const TServerSpecial special = TServerSpecial::Make(2, 0, TSpecialCode::CutterAction, -1);
    const TServerKeyInfo keys = TServerKeyInfo::Make(2, 0, TInputState{});
    const TNamed named[] = {
        {"TServerControlActivate::Process(): ", Bytes(control)},
        {"TServerControlDeactivate::Process(): ", Bytes(release)},
        {"TServerFullSync::Process(): ", Bytes(full)},
        {"TServerSync::Process(): ", SyncMessage(TServerSync::Id_, 2, {{0, 2, Payload(0x99)}})},
        {"TServerLights::Process(): ", Bytes(lights)},
        {"TServerSpecial::Process(): ", Bytes(special)},
        {"TServerKeyInfo::Process(): ", Bytes(keys)},
    };
    for (const TNamed& message : named)
    {
        SCOPED_TRACE(message.prefix);
        // Sent reliably, the sync message included, so that no case can be lost on the way.
        bob.Send(message.bytes, TNetPeer::ReliableChannel, true);
        const std::string line =
            std::string(message.prefix) + "refused: peer " + std::to_string(peer) + " (playerid=1) names playerid=2";
        ASSERT_TRUE(RunUntil([&] { return !LogLinesHolding(line).empty(); }));
    }
    // Further rounds give a late effect time to show before the checks that nothing happened.
    RunRounds(5);
    EXPECT_EQ(cutter.controlPlayerId, 2);
    EXPECT_TRUE(cutter.loads.empty());
    EXPECT_TRUE(services.actions.empty());
    EXPECT_TRUE(Messages(bob, TClientFullSync::Id_).empty());
}

TEST_F(GameSyncTest, AFullStateThatDoesNotInflateOrLoadIsLoggedAndNotApplied)
{
    TNetPeer& host = JoinAsTwo({});
    const std::vector<uint8_t> state{1, 2, 3, 4, 5, 6, 7};
    // The message would put Bob into slot 1 with state 6; that slot staying free shows that the
    // player table was not applied either.
    const auto full = [](uint32_t u, const std::vector<uint8_t>& stream) {
        return FullSyncBytes(u, {0, 6}, {u"", u"Bob"}, stream);
    };
    const std::string prefix = "TClientFullSync::Process(): error: ";
    // The true state has 7 bytes. The cases are a stream that is no zlib data, a length one too
    // small, a length over the limit and a length with no stream at all.
    const std::pair<std::vector<uint8_t>, std::string> bad[] = {
        {full(7, Garbage(30)), prefix + "the data does not inflate to 7 bytes"},
        {full(6, Deflated(state)), prefix + "the data does not inflate to 6 bytes"},
        {full(0xFFFFFFFFu, Deflated(state)), prefix + "uncompressed length 4294967295 over 16777216"},
        {full(8, {}), prefix + "the data does not inflate to 8 bytes"},
    };
    for (const auto& [bytes, line] : bad)
    {
        SCOPED_TRACE(line);
        host.Send(bytes, TNetPeer::ReliableChannel, true);
        ASSERT_TRUE(RunUntil([&] { return LogLinesAt(90, line).size() >= 1; }));
    }
    EXPECT_TRUE(services.loadedGames.empty());
    EXPECT_EQ(game->players[1].state, TNetPlayer::StateFree);

    // Now the data inflates properly and the loading itself reports failure, which has its own log
    // line.
    services.loadResult = 1;
    host.Send(full(7, Deflated(state)), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !services.loadedGames.empty(); }));
    EXPECT_EQ(LogLinesAt(90, prefix + "the game state of 7 bytes does not load").size(), 1u);
}

TEST_F(GameSyncTest, AGameStateThatIsNotWrittenSendsNothing)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    TNetPeer& carol = Player(u"Carol");
    // Carol's request is in order and names her own slot; only writing the state fails. Then she
    // gets no state and Bob no news of a new player.
    services.saveResult = 1;
    auto request = Header<TServerFullSync>();
    request.slot = 2;
    carol.Send(Bytes(request), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] {
        return !LogLinesAt(90, "TServerFullSync::Process(): error: playerid=2: the game state is not written").empty();
    }));
    RunRounds(10);
    EXPECT_TRUE(Messages(carol, TClientFullSync::Id_).empty());
    EXPECT_TRUE(Messages(bob, TClientPlayerNew::Id_).empty());
}
