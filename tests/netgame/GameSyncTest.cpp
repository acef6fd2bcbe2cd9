// The periodic synchronisation: which objects each side sends and in what
// order, to whom, and how the records are read on the other side.
#include "GameSyncFixture.h"

#include <gtest/gtest.h>

namespace {

// The channel each received message of an id came on.
std::vector<uint32_t> SyncChannels(const TNetPeer& peer, uint16_t id)
{
    std::vector<uint32_t> channels;
    // The id is the first two bytes, low byte first: 0x34, 0x12 gives 0x1234. The size is tested
    // before they are read, so shorter packets are skipped.
    for (const TNetPeerPacket& packet : peer.received)
        if (packet.bytes.size() >= 2 && (packet.bytes[0] | (packet.bytes[1] << 8)) == id)
            channels.push_back(packet.channel);
    return channels;
}

} // namespace

TEST_F(GameSyncTest, TheHostSendsItsObjectsThenAttachedMachinesThenControlledTreesToPlayingPlayers)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    TNetPeer& carol = Player(u"Carol");
    game->players[2].state = TNetPlayer::StateLoading;
    // tree1 is taken before tree0, yet the records below list 3 before 4: the host's trees do not
    // follow the order of taking control.
    tree1.SetControlPlayerId(0);
    tree0.SetControlPlayerId(1);

    game->OnSync();
    ASSERT_TRUE(RunUntil([&] { return !Messages(bob, TClientSync::Id_).empty(); }));
    const TUnpackedSync sync = UnpackSync(Messages(bob, TClientSync::Id_).front());
    EXPECT_EQ(sync.id, TClientSync::Id_);
    // The size field covers the fixed part only, not the lengths and the packed records after it.
    EXPECT_EQ(sync.size, 16);
    EXPECT_EQ(sync.slot, 0u);
    // The puller is missing because its vehicle is not there. In the cutter's record 0xFFFF is the
    // control id -1 in 16 bits.
    EXPECT_EQ(sync.count, 4u);
    // The parameters (the host's own), the cutter (its vehicle is there,
    // nobody drives it), then the trees somebody controls; the log nobody
    // controls stays out.
    EXPECT_EQ(sync.records, (std::vector<TSyncRecord>{{2, 0, Payload(0xA2)},
                                                      {0, 0xFFFF, Payload(0xC0)},
                                                      {3, 1, Payload(0x73)},
                                                      {4, 0, Payload(0x74)}}));
    EXPECT_EQ(SyncChannels(bob, TClientSync::Id_), std::vector<uint32_t>{TNetPeer::UnsequencedChannel});
    RunRounds(10);
    EXPECT_TRUE(Messages(carol, TClientSync::Id_).empty()) << "a joiner still loading gets none";
}

TEST_F(GameSyncTest, AClientThatControlsNothingSendsTheFixedPartAtEveryUpdate)
{
    TNetPeer& host = JoinAsTwo();
    // One update gives one message, even with nothing to report. With a count of 0 it ends after
    // 16 bytes, without lengths or stream.
    for (int i = 0; i < 3; ++i)
        mp->UpdateManager(0.05f);
    ASSERT_TRUE(RunUntil([&] { return Messages(host, TServerSync::Id_).size() == 3; }));
    for (const auto& message : Messages(host, TServerSync::Id_))
        EXPECT_EQ(message, SyncMessage(TServerSync::Id_, 2, {}));
    EXPECT_EQ(SyncChannels(host, TServerSync::Id_), std::vector<uint32_t>(3, TNetPeer::UnsequencedChannel));
}

TEST_F(GameSyncTest, AClientSendsItsControlledObjectsInTheOrderItGotThem)
{
    TNetPeer& host = JoinAsTwo();
    // The tree is taken first although the cutter has the lower index, so the expected order 3, 0
    // differs from the order of registration.
    tree0.SetControlPlayerId(2);
    cutter.SetControlPlayerId(2);
    game->OnSync();
    ASSERT_TRUE(RunUntil([&] { return !Messages(host, TServerSync::Id_).empty(); }));
    const TUnpackedSync sync = UnpackSync(Messages(host, TServerSync::Id_).front());
    EXPECT_EQ(sync.id, TServerSync::Id_);
    EXPECT_EQ(sync.slot, 2u);
    EXPECT_EQ(sync.records, (std::vector<TSyncRecord>{{3, 2, Payload(0x73)}, {0, 2, Payload(0xC0)}}));
}

TEST_F(GameSyncTest, AClientReadsTheHostsRecordsAndIgnoresItsOwnAndOtherPlayers)
{
    TNetPeer& host = JoinAsTwo();
    // No object has index 40. It stands between two known records, so tree0 gets its 0x33 only if
    // the reader steps over exactly that payload.
    const std::vector<TSyncRecord> records{{0, 0, Payload(0x11)}, {40, 0, Payload(0x22)}, {3, 0, Payload(0x33)}};
    // Slot 2 is the client itself, 1 another playing player and 5 a slot that was not set playing.
    // They carry the same records as the host's message, so a wrongly accepted one would show as a
    // second load.
    for (uint32_t sender : {2u, 1u, 5u})
        host.Send(SyncMessage(TClientSync::Id_, sender, records), TNetPeer::UnsequencedChannel, false);
    host.Send(SyncMessage(TClientSync::Id_, 0, records), TNetPeer::UnsequencedChannel, false);
    // The unknown record 40 is passed over by its length.
    ASSERT_TRUE(RunUntil([&] { return !tree0.loads.empty(); }));
    EXPECT_EQ(cutter.loads, std::vector<uint32_t>{0x11});
    EXPECT_EQ(tree0.loads, std::vector<uint32_t>{0x33});
}

TEST_F(GameSyncTest, TheHostReadsAClientsRecordsOfTheObjectsItControls)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    // Control has to be given first, as the host loads a client's record only into an object which
    // that client controls.
    cutter.SetControlPlayerId(1);
    bob.Send(SyncMessage(TServerSync::Id_, 1, {{0, 1, Payload(0x51)}}), TNetPeer::UnsequencedChannel, false);
    ASSERT_TRUE(RunUntil([&] { return !cutter.loads.empty(); }));
    EXPECT_EQ(cutter.loads, std::vector<uint32_t>{0x51});
}
