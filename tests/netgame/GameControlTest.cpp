// Control of synchronised objects: asked of the host, granted to one
// player, denied to the next, given back; and the clients' copies.
#include "GameSyncFixture.h"

#include <gtest/gtest.h>

namespace {

// Requests and answers about control carry the same two fields, a slot and a sync index, so one
// template builds them all and only the id and size come from the type.
template <class M>
std::vector<uint8_t> ControlBytes(uint32_t slot, uint32_t syncIndex)
{
    M message{};
    message.id = M::Id_;
    message.size = static_cast<uint16_t>(M::Size_);
    message.slot = slot;
    message.syncIndex = syncIndex;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&message);
    return std::vector<uint8_t>(bytes, bytes + sizeof(message));
}

} // namespace

TEST_F(GameSyncTest, TheHostGrantsAnUncontrolledObjectDeniesAHeldOneAndTakesItBackFromItsHolder)
{
    Host();
    TNetPeer& bob = Player(u"Bob");
    TNetPeer& carol = Player(u"Carol");

    bob.Send(ControlBytes<TServerControlActivate>(1, 0), TNetPeer::ReliableChannel, true);
    // The grant goes to the asker and to the other player alike. Each has a connection of its own,
    // so each arrival is awaited separately.
    ASSERT_TRUE(RunUntil([&] { return !Messages(carol, TClientControlActivate::Id_).empty(); }));
    ASSERT_TRUE(RunUntil([&] { return !Messages(bob, TClientControlActivate::Id_).empty(); }));
    EXPECT_EQ(cutter.controlPlayerId, 1);
    // The slot in the grant is that of the new holder, 1 for Bob, and not that of the player
    // receiving it.
    EXPECT_EQ(Messages(carol, TClientControlActivate::Id_).front(), (ControlBytes<TClientControlActivate>(1, 0)));
    EXPECT_EQ(LogLinesHolding("TServerControlActivate::Process(): playerid=1 objectid=0").size(), 1u);

    carol.Send(ControlBytes<TServerControlActivate>(2, 0), TNetPeer::ReliableChannel, true);
    // Carol asked, but the denial is looked for at Bob: it is sent to others than the asker, and
    // its slot 2 tells whose request failed.
    ASSERT_TRUE(RunUntil([&] { return !Messages(bob, TClientControlDenied::Id_).empty(); }));
    EXPECT_EQ(Messages(bob, TClientControlDenied::Id_).front(), (ControlBytes<TClientControlDenied>(2, 0)));
    EXPECT_EQ(cutter.controlPlayerId, 1);

    // Carol never got the object, so her release must leave it with Bob. No message is expected
    // for it, hence the wait on the log.
    carol.Send(ControlBytes<TServerControlDeactivate>(2, 0), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !LogLinesHolding("TServerControlDeactivate::Process(): error: ").empty(); }));
    EXPECT_EQ(LogLinesAt(90, "TServerControlDeactivate::Process(): error: object owned by 1").size(), 1u);
    EXPECT_EQ(cutter.controlPlayerId, 1);

    bob.Send(ControlBytes<TServerControlDeactivate>(1, 0), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return !Messages(carol, TClientControlDeactivate::Id_).empty(); }));
    EXPECT_EQ(Messages(carol, TClientControlDeactivate::Id_).front(), (ControlBytes<TClientControlDeactivate>(1, 0)));
    // An object without a holder has -1, which is what lets the next request be granted.
    EXPECT_EQ(cutter.controlPlayerId, -1);
    EXPECT_EQ(LogLinesHolding("TSyncObject::SetControlPlayerId(): obj #0 id (1)->(-1)=(-1)").size(), 1u);
}

TEST_F(GameSyncTest, AClientAsksForControlAndItsCopyFollowsTheHostsAnswers)
{
    EXPECT_EQ(game->OnRequestControl(&tree1), 1) << "outside a game";
    TNetPeer& host = JoinAsTwo({0, 1, 2});

    // A result of 0 means only that the request went out. The local copy stays without a holder
    // until the host answers.
    EXPECT_EQ(mp->RequestControl(&tree1), 0);
    EXPECT_EQ(mp->ReleaseControl(&tree1), 0);
    // The release is sent second, so once it is there the request before it is expected to be
    // there as well.
    ASSERT_TRUE(RunUntil([&] { return !Messages(host, TServerControlDeactivate::Id_).empty(); }));
    EXPECT_EQ(Messages(host, TServerControlActivate::Id_).front(), (ControlBytes<TServerControlActivate>(2, 4)));
    EXPECT_EQ(Messages(host, TServerControlDeactivate::Id_).front(), (ControlBytes<TServerControlDeactivate>(2, 4)));
    EXPECT_EQ(tree1.controlPlayerId, -1) << "control comes with the grant";

    // This player is slot 2. The four answers grant it object 4, deny it object 3, deny slot 1
    // object 0 and finally grant slot 1 that object. The last one changes the cutter's holder, so
    // waiting for that covers the three before it.
    for (const auto& bytes : {ControlBytes<TClientControlActivate>(2, 4), ControlBytes<TClientControlDenied>(2, 3),
                              ControlBytes<TClientControlDenied>(1, 0), ControlBytes<TClientControlActivate>(1, 0)})
        host.Send(bytes, TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return cutter.controlPlayerId == 1; }));
    EXPECT_EQ(tree1.controlPlayerId, 2);
    // The local list holds only what this player controls: tree1, granted to slot 2, is in it, and
    // the cutter, granted to slot 1, is not.
    ASSERT_EQ(mp->localControlCount, 1);
    EXPECT_EQ(mp->localControl[0], &tree1);
    EXPECT_EQ(LogLinesHolding("TClientControlActivate::Process(): objectid=4").size(), 1u);
    // Only the player who asked logs the denial.
    EXPECT_EQ(LogLinesHolding("TClientControlDenied::Process(): ").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TClientControlDenied::Process(): objectid=3").size(), 1u);

    host.Send(ControlBytes<TClientControlDeactivate>(2, 4), TNetPeer::ReliableChannel, true);
    ASSERT_TRUE(RunUntil([&] { return tree1.controlPlayerId == -1; }));
    // Losing control must also take the object off the local list, not just reset its holder.
    EXPECT_EQ(mp->localControlCount, 0);
    EXPECT_EQ(LogLinesHolding("TClientControlDeactivate::Process(): objectid=4").size(), 1u);
}
