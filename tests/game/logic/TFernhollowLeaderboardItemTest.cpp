/*
 * Checks how two leaderboard entries rank against each other and how one entry travels through a
 * stream. Compare gives -1 when the entry belongs before the other, 1 when it belongs after and 0
 * for a tie. The stream test saves into a bounded memory stream, then rewinds it by setting
 * position to 0 before each load.
 */
#include "GameLogicFixture.h"
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TFernhollowPlayerProfile.h"

#include <gtest/gtest.h>

#include <string>

using GameLogicTesting::FloatBytes;
using GameLogicTesting::Int32Bytes;
using GameLogicTesting::TBoundedStream;

namespace {

struct TRankCase
{
    int32_t gameType;
    float time;
    int32_t logs, trees;
    float otherTime;
    int32_t otherLogs, otherTrees;
    int expected;
};

// No profile is passed, so two entries differ only in the values that are ranked.
TFernhollowLeaderboardItem Entry(int32_t gameType, float time, int32_t logs, int32_t trees)
{
    return TFernhollowLeaderboardItem(nullptr, gameType, time, logs, trees);
}

} // namespace

TEST(FernhollowLeaderboardItemTest, TimedGamesRankByTimeAndOthersByLogsAndTrees)
{
    const TRankCase cases[] = {
        {1, 250.0f, 0, 0, 300.0f, 9, 9, -1}, // timed: the smaller time first
        {1, 300.0f, 9, 9, 250.0f, 0, 0, 1},
        {1, 250.0f, 4, 4, 250.0f, 3, 3, -1}, // equal times: more logs and trees first
        {1, 250.0f, 3, 3, 250.0f, 3, 3, 0},
        {3, 10.0f, 2, 5, 500.0f, 3, 3, -1}, // untimed: the time does not count
        {3, 10.0f, 2, 3, 500.0f, 3, 3, 1},
    };
    for (const TRankCase& item : cases)
    {
        const TFernhollowLeaderboardItem entry = Entry(item.gameType, item.time, item.logs, item.trees);
        const TFernhollowLeaderboardItem other = Entry(item.gameType, item.otherTime, item.otherLogs, item.otherTrees);
        EXPECT_EQ(entry.Compare(&other), item.expected) << item.gameType << " " << item.time << " " << item.logs;
    }
}

TEST(FernhollowLeaderboardItemTest, TheFourValuesAreStoredInOrderAndReadOnlyAbovePatchLevelZero)
{
    TFernhollowPlayerProfile profile(u"Ann");
    TFernhollowLeaderboardItem entry(&profile, 1, 92.5f, 7, 3);
    EXPECT_EQ(std::u16string(entry.name.Data()), u"Ann");
    TBoundedStream stream(64);
    ASSERT_EQ(entry.OnSave(&stream), 0);
    EXPECT_EQ(stream.bytes, Int32Bytes(1) + FloatBytes(92.5f) + Int32Bytes(7) + Int32Bytes(3));

    TFernhollowLeaderboardItem loaded;
    stream.position = 0;
    ASSERT_EQ(loaded.OnLoad(1, &stream), 0);
    EXPECT_EQ(loaded.gameType, 1);
    EXPECT_EQ(loaded.time, 92.5f);
    EXPECT_EQ(loaded.logCount, 7);
    EXPECT_EQ(loaded.treeCount, 3);

    // Patch level 0 takes nothing from the stream: the load succeeds, position stays at 0 and the
    // entry keeps its game type of 0.
    TFernhollowLeaderboardItem old;
    stream.position = 0;
    EXPECT_EQ(old.OnLoad(0, &stream), 0);
    EXPECT_EQ(stream.position, 0);
    EXPECT_EQ(old.gameType, 0);

    // Six bytes hold the 4-byte game type and half of the time, so the load has to report 1.
    TBoundedStream cut(6, stream.bytes);
    EXPECT_EQ(TFernhollowLeaderboardItem().OnLoad(1, &cut), 1);
    // An entry built without a profile gets an empty name.
    EXPECT_EQ(std::u16string(Entry(0, 0.0f, 0, 0).name.Data()), u"");
}
