// A log of the sawmill's pool (TreeFixture.h): hidden at its first
// activation, spawned still at its spawn pose, released, consumed, and its
// chunk written and read back.
#include "GameLogicFixture.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Follows one log through its life and its chunk. The first activation records the body's pose and
// hides the log; Spawn shows it at that pose, standing still; Release puts it in play and Consume
// hides it again. In the fields this reads as wakeup 1 after Spawn, active 1 and wakeup 0 after
// Release, then active 0 and sleeping 1 after Consume. OneLog gives a test a log whose first
// activation is already over, and SaveTrunk and LoadTrunk carry its chunk as a string.
class TTrunkTest : public TreeTest
{
protected:
    TTrunk& OneLog()
    {
        LogInstance();
        MakeLogs(1);
        Install();
        TTrunk& log = trunks[0];
        log.pProp->Activate(2);
        return log;
    }

    std::string SaveTrunk(TTrunk& log)
    {
        GameLogicTesting::TBoundedStream stream(1 << 12);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(log.OnSaveGame(context), 0);
        return stream.bytes;
    }
    int LoadTrunk(TTrunk& log, const std::string& bytes)
    {
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return log.OnLoadGame(context);
    }
};

TEST_F(TTrunkTest, TheFirstActivationRecordsTheSpawnPoseAndHidesTheLog)
{
    TTrunk& log = OneLog();
    EXPECT_EQ(log.pBody, logBodies[0]);
    EXPECT_EQ(log.initialize, 0);
    EXPECT_EQ(log.sleeping, 1);
    EXPECT_FALSE(log.pProp->pNode->IsEnabled());
    EXPECT_FLOAT_EQ(log.InitialBodyMatrix.m[14], -10.0f);
}

TEST_F(TTrunkTest, ASpawnedLogStandsStillAtItsSpawnPoseUntilReleasedAndHidesWhenConsumed)
{
    TTrunk& log = OneLog();
    // Moved away and given speed, so Spawn has both a pose and a velocity to undo.
    logBodies[0]->pNode->SetWorldTransform(Translation(30, 2, 30), TName());
    logBodies[0]->SetLinearVelocity(TVector(3, 0, 0, 0));
    log.Spawn();
    EXPECT_TRUE(log.pProp->pNode->IsEnabled());
    EXPECT_EQ(log.wakeup, 1);
    EXPECT_EQ(log.sleeping, 0);
    EXPECT_FLOAT_EQ(logBodies[0]->pNode->worldMatrix.m[12], log.InitialBodyMatrix.m[12]);
    EXPECT_FLOAT_EQ(logBodies[0]->pNode->worldMatrix.m[14], -10.0f);
    const TVector velocity = logBodies[0]->GetLinearVelocity();
    EXPECT_EQ(velocity.x, 0.0f);

    log.Release();
    EXPECT_EQ(log.active, 1);
    EXPECT_EQ(log.wakeup, 0);
    log.Consume();
    EXPECT_EQ(log.active, 0);
    EXPECT_EQ(log.sleeping, 1);
    EXPECT_FALSE(log.pProp->pNode->IsEnabled());
}

// The sawmill may spawn a log whose prop has never had an instance: the
// spawn's own activation brings the first one, which must not hide it.
TEST_F(TTrunkTest, ALogSpawnedBeforeItsFirstInstanceComesOutAtItsSpawnPose)
{
    LogInstance();
    MakeLogs(1);
    Install();
    TTrunk& log = trunks[0];
    // Nothing has activated the prop before this, unlike in OneLog, so the instance is first bound
    // inside Spawn.
    log.Spawn();
    EXPECT_EQ(log.pBody, logBodies[0]);
    EXPECT_EQ(log.wakeup, 1);
    EXPECT_EQ(log.sleeping, 0);
    EXPECT_TRUE(log.pProp->pNode->IsEnabled());
    EXPECT_FLOAT_EQ(logBodies[0]->pNode->worldMatrix.m[14], -10.0f);
}

TEST_F(TTrunkTest, TheChunkRestoresTheStateAndThePoses)
{
    TTrunk& log = OneLog();
    log.Spawn();
    log.wakeupmovingdistance = 7.5f;
    // Placed after Spawn, which would move the body back to its spawn pose; the y of 2 is what the
    // load must bring back.
    logBodies[0]->pNode->SetWorldTransform(Translation(1, 2, 3), TName());
    const std::string bytes = SaveTrunk(log);
    ASSERT_EQ(bytes.size(), 1u + 4 * 4 + 4 + 64 + 64 + 4 + 1);

    log.Consume();
    log.wakeupmovingdistance = 0.0f;
    log.CurrentBodyMatrix = TMatrix(1.0f);
    ASSERT_EQ(LoadTrunk(log, bytes), 0);
    EXPECT_EQ(log.wakeup, 1);
    EXPECT_EQ(log.sleeping, 0);
    EXPECT_EQ(log.wakeupmovingdistance, 7.5f);
    EXPECT_TRUE(log.pProp->pNode->IsEnabled());
    ASSERT_NE(log.pBody, nullptr);
    EXPECT_FLOAT_EQ(log.pBody->pNode->worldMatrix.m[13], 2.0f);
}

TEST_F(TTrunkTest, AShortOrNotFiniteChunkReportsItsField)
{
    struct TCase
    {
        size_t length;
        int nanAt;
        const char* text;
    };
    // The chunk is a flag byte, four words, the distance, two matrices, a word and the shown flag,
    // 154 bytes in all. Length 3 stops inside the first word, 19 inside the distance and 153 just
    // before the last flag. The fourth case keeps the whole chunk and puts its NaN at 29, the
    // third float of the matrix that starts at 21, so full length alone does not make a chunk
    // acceptable.
    const TCase cases[] = {
        {0, -1, "load context read flag error (isactive)"},
        {3, -1, "load context read error (active)"},
        {1 + 16 + 2, -1, "load context read error (wakeupmovingdistance)"},
        {1000, 1 + 16 + 4 + 8, "load context read error (InitialBodyMatrix)"},
        {1 + 16 + 4 + 128 + 4, -1, "load context read flag error (isshown)"},
    };
    TTrunk& log = OneLog();
    const std::string whole = SaveTrunk(log);
    for (const TCase& item : cases)
    {
        std::string bytes = whole.substr(0, std::min(item.length, whole.size()));
        // A nanAt of -1 leaves the bytes alone; otherwise four bytes replace four, so the length
        // stays the same.
        if (item.nanAt >= 0)
            bytes.replace(static_cast<size_t>(item.nanAt), 4, GameLogicTesting::FloatBytes(std::nanf("")));
        EXPECT_EQ(LoadTrunk(log, bytes), 1) << item.text;
        EXPECT_EQ(LogLinesAt(90, std::string("TTrunk::OnLoadGame(): error: ") + item.text).size(), 1u) << item.text;
    }
}

} // namespace
