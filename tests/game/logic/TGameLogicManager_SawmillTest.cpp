// Trees and logs in the level's updates (TreeFixture.h): lying trees
// delivered at the sawmill's entrance one per update, the logs of the queue
// spawned when their place is clear and released after their delay, the
// branches of lying trees cleared far from the camera, and what the start of
// free play and of the lifter's and the puller's levels does to them.
#include "TreeFixture.h"
#include "game/logic/TFernhollowPlayerProfile.h"

#include <gtest/gtest.h>

namespace {

class SawmillTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        cameraNode = &MakeNode(0, 0, 0);
        camera.pNode = cameraNode;
        logic->SetArray(TOrbitCamera::TypeId, &camera, 1);
        logic->gameState.currentProfile = &profile;
        logic->parameters.gametype = 2;
        logic->parameters.state = 2;
        logic->startCountdown = 0;
        logic->tutorialFlag = 0;
        entrance = &MakeNode(100, 0, 100);
        logic->pSawmillEntrance = entrance;
    }
    void TearDown() override
    {
        logic->pSawmillEntrance = nullptr;
        logic->SetArray(TOrbitCamera::TypeId, nullptr, 0);
        logic->SetArray(TTree::TypeId, nullptr, 0);
        logic->SetArray(TTrunk::TypeId, nullptr, 0);
        TreeTest::TearDown();
    }

    // trees lying where they stood (their ends 5 below and above the
    // trunk's middle at (10 i, 5, 10)) and logs in the pool.
    void Level(int treeCount, int logCount)
    {
        for (int i = 0; i < treeCount; ++i)
        {
            StandingInstance();
            LyingInstance(1);
        }
        for (int i = 0; i < logCount; ++i)
            LogInstance();
        MakeTrees(treeCount);
        MakeLogs(logCount);
        Install();
        if (treeCount > 0)
            logic->SetArray(TTree::TypeId, trees.data(), treeCount);
        if (logCount > 0)
            logic->SetArray(TTrunk::TypeId, trunks.data(), logCount);
        for (TTree& tree : trees)
        {
            tree.pProp->Activate(2);
            tree.Land();
        }
        for (TTrunk& log : trunks)
            log.pProp->Activate(2);
    }
    void PlaceEntrance(float x, float y, float z) { entrance->SetWorldTransform(Translation(x, y, z), TName()); }
    void Update(float dt = 0.1f) { logic->UpdateManager(dt); }
    int Removed() const
    {
        int removed = 0;
        for (const TTree& tree : trees)
            removed += (tree.mpmessage & TTree::MessageRemoved) ? 1 : 0;
        return removed;
    }

    TNode* cameraNode = nullptr;
    TNode* entrance = nullptr;
    TOrbitCamera camera;
    TFernhollowPlayerProfile profile;
};

TEST_F(SawmillTest, TwoTreesAtTheEntranceGoInTwoUpdatesAndQueueFourLogsEach)
{
    Level(2, 0);
    // The second tree lies beside the first: both lower ends within reach.
    lyingBodies[1]->pNode->SetWorldTransform(Translation(1, 5, 10), TName());
    PlaceEntrance(0.5f, 0, 10);
    Update();
    EXPECT_EQ(Removed(), 1);
    EXPECT_EQ(logic->parameters.logstack, 4);
    EXPECT_EQ(logic->parameters.remotelogstack, 4);
    Update();
    EXPECT_EQ(Removed(), 2);
    EXPECT_EQ(logic->parameters.logstack, 8);
    Update();
    EXPECT_EQ(logic->parameters.logstack, 8);
}

TEST_F(SawmillTest, AnEndExactlyAtTheReachIsNotDelivered)
{
    struct TCase
    {
        float x;
        int removed;
    };
    const TCase cases[] = {{1.5f, 0}, {1.49f, 1}};
    Level(1, 0);
    for (const TCase& item : cases)
    {
        PlaceEntrance(item.x, 0, 10);
        Update();
        EXPECT_EQ(Removed(), item.removed) << item.x;
    }
}

TEST_F(SawmillTest, ATypeSixDeliveryCountsTheTreeAndTurnsTheTutorialPage)
{
    Level(1, 0);
    logic->parameters.gametype = 6;
    logic->parameters.targettrees = 2;
    PlaceEntrance(0, 0, 10);
    Update();
    EXPECT_EQ(logic->parameters.treecount, 1);
    // One tree of two: the page that says to bring the next.
    EXPECT_EQ(logic->parameters.tutorialpage, 1);
    EXPECT_EQ(logic->parameters.logstack, 4);
}

TEST_F(SawmillTest, TheNextLogWaitsUntilTheLogInPlayIsEightAway)
{
    struct TCase
    {
        float distance;
        bool spawned;
    };
    const TCase cases[] = {{7.9f, false}, {8.0f, true}};
    Level(0, 2);
    TTrunk& inPlay = trunks[0];
    inPlay.Spawn();
    inPlay.Release();
    logic->parameters.logstack = 2;
    logic->parameters.remotelogstack = 2;
    for (const TCase& item : cases)
    {
        // The next spawn position is log 1's: (2, 0.5, -10).
        logBodies[0]->pNode->SetWorldTransform(Translation(2 + item.distance, 0.5f, -10), TName());
        Update();
        EXPECT_EQ(trunks[1].wakeup, item.spawned ? 1 : 0) << item.distance;
        EXPECT_EQ(logic->parameters.logstack, item.spawned ? 1 : 2) << item.distance;
        EXPECT_EQ(logic->parameters.remotelogstack, logic->parameters.logstack) << item.distance;
    }
}

TEST_F(SawmillTest, ASpawnedLogIsReleasedAfterMoreThanFifteenSeconds)
{
    Level(0, 1);
    logic->parameters.logstack = 1;
    logic->parameters.remotelogstack = 1;
    Update(7.5f);
    ASSERT_EQ(trunks[0].wakeup, 1);
    EXPECT_EQ(logic->parameters.logstack, 0);
    // 7.5 and 15 waited: not more than 15 yet.
    Update(7.5f);
    Update(7.5f);
    Update(7.5f);
    EXPECT_EQ(trunks[0].active, 0);
    Update(7.5f);
    EXPECT_EQ(trunks[0].active, 1);
    EXPECT_EQ(trunks[0].wakeup, 0);
}

TEST_F(SawmillTest, WithoutALogInThePoolTheQueueStays)
{
    Level(0, 1);
    trunks[0].Spawn();
    trunks[0].Release();
    logic->parameters.logstack = 3;
    logic->parameters.remotelogstack = 3;
    Update();
    EXPECT_EQ(logic->parameters.logstack, 3);
}

TEST_F(SawmillTest, BranchesFarFromTheCameraAreClearedAndAtSixtyKept)
{
    struct TCase
    {
        float cameraX;
        bool kept;
    };
    // The tree's branches hang at its trunk's middle, (0.4, 5, 10) and up.
    const TCase cases[] = {{0.0f, true}, {60.0f, true}, {61.0f, false}};
    Level(1, 0);
    TNode* branches = trees[0].pDebranching;
    ASSERT_NE(branches, nullptr);
    for (const TCase& item : cases)
    {
        const TMatrix& at = branches->worldMatrix;
        cameraNode->SetWorldTransform(Translation(at.m[12] + item.cameraX, at.m[13], at.m[14]), TName());
        Update();
        EXPECT_EQ(trees[0].pDebranching != nullptr, item.kept) << item.cameraX;
        EXPECT_EQ(branches->IsEnabled(), item.kept) << item.cameraX;
    }
}

struct TLevelStartCase
{
    int32_t gametype;
    int32_t freePlay;
    bool cuttable;
    bool logsOut;
    bool cuttableFelled;
};

class LevelStartTest : public SawmillTest, public testing::WithParamInterface<TLevelStartCase>
{
};

TEST_P(LevelStartTest, TheStartOfALevelPreparesTreesAndLogsByItsType)
{
    const TLevelStartCase& item = GetParam();
    // Two trees, the second cuttable, and a log, all near.
    for (int i = 0; i < 2; ++i)
    {
        StandingInstance();
        LyingInstance(1);
    }
    LogInstance();
    MakeTrees(2);
    MakeLogs(1);
    Install();
    logic->SetArray(TTree::TypeId, trees.data(), 2);
    logic->SetArray(TTrunk::TypeId, trunks.data(), 1);
    trees[0].pProp->Activate(2);
    trees[1].pProp->Activate(2);
    trunks[0].pProp->Activate(2);
    trees[1].EnableCutting(1);
    logic->parameters.gametype = item.gametype;
    logic->gameState.freePlay = item.freePlay;
    logic->gameState.pendingRequest = TGameState::RequestLeave;
    Update();
    EXPECT_EQ(trees[0].cuttingenabled != 0, item.cuttable);
    EXPECT_EQ(trees[0].pCrossSign->IsEnabled(), item.cuttable);
    EXPECT_EQ(trunks[0].active != 0, item.logsOut);
    EXPECT_EQ(trunks[0].pProp->pNode->IsEnabled(), item.logsOut);
    EXPECT_EQ(trees[1].dead != 0, item.cuttableFelled);
    EXPECT_EQ(trees[0].dead, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, LevelStartTest,
                         testing::Values(TLevelStartCase{0, 1, true, false, false},
                                         TLevelStartCase{7, 0, false, true, false},
                                         TLevelStartCase{4, 0, false, true, false},
                                         TLevelStartCase{6, 0, false, false, true},
                                         TLevelStartCase{0, 0, false, false, false}));

} // namespace
