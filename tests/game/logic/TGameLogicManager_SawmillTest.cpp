// Trees and logs in the level's updates (TreeFixture.h): lying trees
// delivered at the sawmill's entrance one per update, the logs of the queue
// spawned when their place is clear and released after their delay, the
// branches of lying trees cleared far from the camera, and what the start of
// free play and of the lifter's and the puller's levels does to them.
#include "TreeFixture.h"
#include "game/logic/TGameVehicle.h"

#include <gtest/gtest.h>

namespace {

class SawmillTest : public PlayedTreeTest
{
protected:
    void SetUp() override
    {
        PlayedTreeTest::SetUp();
        logic->parameters.gametype = 2;
        entrance = &MakeNode(100, 0, 100);
        logic->pSawmillEntrance = entrance;
    }
    void TearDown() override
    {
        logic->pSawmillEntrance = nullptr;
        PlayedTreeTest::TearDown();
    }

    // trees lying where they stood (their ends 5 below and above the
    // trunk's middle at (10 i, 5, 10)) and logs in the pool.
    void Level(int treeCount, int logCount) { TreesAndLogs(treeCount, logCount, 1); }
    void PlaceEntrance(float x, float y, float z) { entrance->SetWorldTransform(Translation(x, y, z), TName()); }
    void Update(float dt = 0.1f) { logic->UpdateManager(dt); }
    int Removed() const
    {
        int removed = 0;
        for (const TTree& tree : trees)
            removed += (tree.mpmessage & TTree::MessageRemoved) ? 1 : 0;
        return removed;
    }

    TNode* entrance = nullptr;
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

TEST_F(SawmillTest, ALyingTreeWhoseInstanceWentElsewhereIsNotDelivered)
{
    Level(1, 0);
    PlaceEntrance(0, 0, 10);
    trees[0].pImposterProp->Deactivate(false);
    Update();
    EXPECT_EQ(Removed(), 0);
    EXPECT_EQ(logic->parameters.logstack, 0);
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

TEST_F(SawmillTest, InAGameBranchesStayWhileAnEnabledPlayerIsWithinSixty)
{
    struct TCase
    {
        float playerX;
        bool playerEnabled;
        bool kept;
    };
    const TCase cases[] = {{60.0f, true, true}, {10.0f, false, false}, {61.0f, true, false}};
    TGameVehicle records[2];
    TNode& player = MakeNode(0, 0, 0);
    records[1].pPlayer = &player;
    logic->SetArray(TGameVehicle::TypeId, records, 2);
    InGameAs(0);
    Level(1, 0);
    TNode* branches = trees[0].pDebranching;
    ASSERT_NE(branches, nullptr);
    for (const TCase& item : cases)
    {
        trees[0].pDebranching = branches;
        branches->Enable(TNode::On, TNode::Own);
        const TMatrix& at = branches->worldMatrix;
        // The camera is far away; only the player can keep the branches.
        cameraNode->SetWorldTransform(Translation(at.m[12] + 100.0f, at.m[13], at.m[14]), TName());
        player.SetWorldTransform(Translation(at.m[12], at.m[13], at.m[14] + item.playerX), TName());
        player.Enable(item.playerEnabled, TNode::Own);
        Update();
        EXPECT_EQ(trees[0].pDebranching != nullptr, item.kept) << item.playerX;
        EXPECT_EQ(branches->IsEnabled(), item.kept) << item.playerX;
    }
    logic->SetArray(TGameVehicle::TypeId, nullptr, 0);
}

TEST_F(SawmillTest, TheHostTakesMovingTreesAndLogsAndGivesUpThoseAtRest)
{
    Level(2, 4);
    // Tree 0 moves with nobody in control; tree 1 rests in the host's.
    trees[1].controlPlayerId = 0;
    trees[1].pImposterBody->PutToSleep(1);
    // Log 0 is in the pool in the host's control; log 1 moves with nobody
    // in control; log 2 rests in player 3's; log 3 rests with nobody.
    trunks[0].controlPlayerId = 0;
    for (int i = 1; i < 4; ++i)
    {
        trunks[i].Spawn();
        trunks[i].Release();
    }
    trunks[2].controlPlayerId = 3;
    trunks[2].pBody->PutToSleep(1);
    trunks[3].pBody->PutToSleep(1);
    RunFrames(1);
    ASSERT_TRUE(trees[1].pImposterBody->IsGroupSleeping());
    ASSERT_FALSE(trees[0].pImposterBody->IsGroupSleeping());
    ASSERT_FALSE(trunks[1].pBody->IsGroupSleeping());

    // A client leaves control alone.
    TTreeGameSide& client = InGameAs(2);
    Update();
    EXPECT_TRUE(client.requested.empty());
    EXPECT_TRUE(client.released.empty());

    TTreeGameSide& host = InGameAs(0);
    Update();
    const std::vector<TSyncObject*> requested = {&trees[0], &trunks[1]};
    const std::vector<TSyncObject*> released = {&trees[1], &trunks[0], &trunks[2]};
    EXPECT_EQ(host.requested, requested);
    EXPECT_EQ(host.released, released);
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
