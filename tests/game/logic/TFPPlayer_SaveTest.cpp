// The player on foot's "player" payload (FootPlayerFixture.h): a round trip
// idle and mid-cut, tree indices outside the level, and each field's error
// on a short transfer.
#include "FootPlayerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Save and Load work on bytes in memory, so a test can change the player between the two, or cut
// the bytes short before they are read.
class FootSaveTest : public FootPlayerTest
{
protected:
    std::string Save()
    {
        // 4096 bytes leave ample room for the longest payload here, 134, so a save through this
        // helper does not run short.
        GameLogicTesting::TBoundedStream stream(1 << 12);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(player.OnSaveGame(context), 0);
        return stream.bytes;
    }
    int Load(const std::string& bytes, int treeCount)
    {
        // The stream is exactly as long as the bytes given, so a shortened string makes the read
        // fail at the first field that no longer fits.
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return player.OnLoadGame(context, treeCount);
    }
};

TEST_F(FootSaveTest, APayloadMidCutRoundTripsAndResumesTheAnimationAtItsTime)
{
    Stand(3.0f, 4.0f);
    player.Rotation[0] = -12.0f;
    player.Rotation[1] = 40.0f;
    // Distance, angle and tree are written directly, so the action starts the cut without an
    // update that would search and overwrite them.
    player.closest.distance = 3.0f;
    player.alignmentangle = 0.0f;
    player.closest.tree = 1;
    player.OnAction(*logic);
    animation.SetTime(420.0f);
    player.fallingtimer = 1.5f;
    const std::string bytes = Save();
    // 130 bytes are in each payload; the animation's frame adds 4 while it plays.
    EXPECT_EQ(bytes.size(), 134u);

    // Place, animation, tree and timer are all changed before the load, so the values checked
    // afterwards can only come from the payload.
    Stand(0.0f, 0.0f);
    animation.Stop();
    animation.SetTime(0.0f);
    player.fallingtree = 0;
    player.closest.tree = 0;
    player.fallingtimer = 0.0f;
    // The level has two trees here, so the saved index 1 is valid; with one tree it would load as
    // none.
    ASSERT_EQ(Load(bytes, 2), 0);
    EXPECT_TRUE(player.IsSawing());
    EXPECT_FLOAT_EQ(animation.time, 420.0f);
    EXPECT_EQ(player.fallingtree, 1);
    EXPECT_EQ(player.closest.tree, 1);
    EXPECT_EQ(player.treeTarget, -1);
    EXPECT_FLOAT_EQ(player.fallingtimer, 1.5f);
    EXPECT_FLOAT_EQ(player.Rotation[1], 40.0f);
    EXPECT_FLOAT_EQ(body->pNode->worldMatrix.m[12], 3.0f);
    EXPECT_FLOAT_EQ(body->pNode->worldMatrix.m[14], 4.0f);

    // Walking, the payload has no frame and the animation stays stopped.
    animation.Stop();
    const std::string idle = Save();
    // The flag for the animation, the last byte here, is 0, and no frame follows it.
    EXPECT_EQ(idle.size(), 130u);
    ASSERT_EQ(Load(idle, 2), 0);
    EXPECT_FALSE(player.IsSawing());
}

TEST_F(FootSaveTest, SavedTreeIndicesOutsideTheLevelLoadAsNoneOnceReadWhole)
{
    player.closest.tree = 7;
    player.treeTarget = -5;
    player.fallingtimer = 2.0f;
    const std::string bytes = Save();
    player.closest.tree = 0;
    player.fallingtimer = 0.0f;
    // Neither index fits a level of one tree, yet the load still succeeds: a bad index costs only
    // that index, not the saved game.
    ASSERT_EQ(Load(bytes, 1), 0);
    EXPECT_EQ(player.closest.tree, -1);
    EXPECT_EQ(player.treeTarget, -1);
    // Read whole: the fields after them arrived.
    EXPECT_FLOAT_EQ(player.fallingtimer, 2.0f);
    EXPECT_EQ(LogLinesAt(90, "TFPPlayer::OnLoadGame(): error: invalid tree 7 (closestobjectid)").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "TFPPlayer::OnLoadGame(): error: invalid tree -5 (treeTarget)").size(), 1u);
}

TEST_F(FootSaveTest, AShortTransferLogsItsField)
{
    player.closest.distance = 3.0f;
    player.alignmentangle = 0.0f;
    player.OnAction(*logic);
    animation.SetTime(300.0f);
    const std::string whole = Save();
    struct TCase
    {
        int size;
        const char* saved;
        const char* loaded;
    };
    // Each size is the offset at which the named field begins, so all fields before it fit and it
    // is the first to fail. The offsets follow from the field sizes: the matrix takes 0 to 64,
    // Rotation 16 bytes to 80, and a flag one byte, 80 to 81. The last row exists only because the
    // payload is saved mid-cut.
    const TCase cases[] = {
        {0, "pBody->GetNode()->GetWorld()", "m"},
        {64, "Rotation", "Rotation"},
        {80, "flag error (active)", "flag error (active)"},
        {81, "showclosestobjectinfo", "showclosestobjectinfo"},
        {85, "closestobjectdist", "closestobjectdist"},
        {89, "closestobject", "closestobject"},
        {105, "closestobjectid", "closestobjectid"},
        {109, "treeTarget", "treeTarget"},
        {113, "fallingtree", "fallingtree"},
        {117, "fallingtreesounded", "fallingtreesounded"},
        {121, "waitforswitch", "waitforswitch"},
        {125, "fallingtimer", "fallingtimer"},
        {129, "flag error (animationplaying)", "flag error (animationplaying)"},
        {130, "frame", "frame"},
    };
    const auto tail = [](const std::string& field) {
        // Flags carry their whole wording in the table, while other fields are named alone and
        // wrapped here; rfind with position 0 tests for the prefix.
        return field.rfind("flag", 0) == 0 ? field : "error (" + field + ")";
    };
    for (const TCase& item : cases)
    {
        GameLogicTesting::TBoundedStream stream(item.size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(player.OnSaveGame(context), 1) << item.saved;
        // Each row names a different field, so its line must stand in the log exactly once,
        // although the log keeps the lines of the earlier rows.
        EXPECT_EQ(LogLinesAt(90, "TFPPlayer::OnSaveGame(): error: save context write " + tail(item.saved)).size(), 1u)
            << item.saved;
        EXPECT_EQ(Load(whole.substr(0, static_cast<size_t>(item.size)), 1), 1) << item.loaded;
        EXPECT_EQ(LogLinesAt(90, "TFPPlayer::OnLoadGame(): error: load context read " + tail(item.loaded)).size(), 1u)
            << item.loaded;
    }
}

} // namespace
