// A tree in a physics scene (TreeFixture.h): its standing body bound by the
// prop's activation, its fall, the lying prop in its place with the branch
// poses, the "TreeChopped" notice, the other ways down, its removal, and
// the poses kept while its props hold no instance.
#include "TreeFixture.h"

#include "game/logic/BodyDynamics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

class TTreeTest : public TreeTest
{
protected:
    // One tree, near: its standing prop holds an instance.
    TTree& NearTree(int branches = 3)
    {
        // Both pools are filled before the trees are installed, and activation comes last: it
        // borrows the standing instance and binds the tree's body to it. The lying instance stays
        // in its pool until the tree lands.
        StandingInstance();
        LyingInstance(branches);
        MakeTrees(1);
        Install();
        trees[0].pProp->Activate(2);
        EXPECT_NE(trees[0].pProp->pPropData, nullptr);
        return trees[0];
    }
    // Where branch i of the first tree lies once it landed unmoved: the
    // lying trunk takes the standing trunk's pose (5 up the tree at x 0),
    // its branches 0.4 beside it and 0.2 apart from 1 below its middle.
    static float BranchY(int i) { return 4.0f + 0.2f * static_cast<float>(i); }
    int ChoppedNotices() const { return static_cast<int>(std::count(menus.calls.begin(), menus.calls.end(), "ShowTreeChopped")); }
};

TEST_F(TTreeTest, TheStandingPropsActivationBindsTheBodyAndRecordsItsFirstPose)
{
    TTree& tree = NearTree();
    EXPECT_EQ(tree.pBody, standingBodies[0]);
    ASSERT_NE(tree.pBodyNode, nullptr);
    EXPECT_EQ(tree.initialize, 0);
    // The first tree stands at x 0 and z 10 with its trunk's middle 5 up; this pose is what the
    // lying tree is compared with later.
    EXPECT_FLOAT_EQ(tree.InitialBodyMatrix.m[13], 5.0f);
    EXPECT_FLOAT_EQ(tree.InitialBodyMatrix.m[14], 10.0f);
    ASSERT_NE(tree.pCrossSign, nullptr);
    // The sign is found at binding but stays hidden until cutting is enabled.
    EXPECT_FALSE(tree.pCrossSign->IsEnabled());
    tree.EnableCutting(1);
    EXPECT_TRUE(tree.pCrossSign->IsEnabled());
}

// StartFall makes the standing body dynamic and wakes it, since a sleeping body would not begin to
// fall. The ground is made first so the tree has something to come to rest on.
TEST_F(TTreeTest, AStartedFallSimulatesTheBodyOnceAndTheTreeComesToRest)
{
    MakeGround();
    TTree& tree = NearTree();
    dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
    tree.StartFall();
    EXPECT_NE(standingBodies[0]->GetDynamic(), 0u);
    EXPECT_EQ(tree.bodyenabled, 1);
    EXPECT_EQ(tree.cutted, 1);
    EXPECT_FALSE(standingBodies[0]->IsSleeping());
    const float before = tree.pBodyNode->worldMatrix.m[13];
    RunFrames(240);
    EXPECT_LT(tree.pBodyNode->worldMatrix.m[13], before);
    const TVector velocity = standingBodies[0]->GetLinearVelocity();
    EXPECT_LT(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z), 0.5f);

    // The body is stopped by hand while cutted and bodyenabled are still set from the first fall.
    // A second StartFall must see that and not set it going again.
    standingBodies[0]->SetDynamic(0);
    tree.StartFall();
    EXPECT_EQ(standingBodies[0]->GetDynamic(), 0u);
}

// Land is called with no frames run in between, so the body has not moved and the poses can be
// worked out exactly. The two bodies change roles: the standing one is stopped and hidden, the
// lying one is shown and made dynamic.
TEST_F(TTreeTest, LandingShowsTheLyingTreeWhereTheStandingOneWasAndRecordsTheBranches)
{
    TTree& tree = NearTree(3);
    tree.StartFall();
    tree.Land();
    EXPECT_EQ(tree.dead, 1);
    EXPECT_EQ(tree.bodyenabled, 0);
    EXPECT_EQ(standingBodies[0]->GetDynamic(), 0u);
    EXPECT_FALSE(tree.pBodyNode->IsEnabled());
    EXPECT_NE(tree.mpmessage & TTree::MessageLanded, 0);
    ASSERT_EQ(tree.pImposterBody, lyingBodies[0]);
    EXPECT_NE(lyingBodies[0]->GetDynamic(), 0u);
    // The lying trunk takes the standing trunk's place and pose.
    EXPECT_TRUE(tree.pImposterProp->pNode->IsEnabled());
    // Elements 12 to 14 are the position. The prop's node and the body's own node are both
    // checked, since each has its own matrix.
    for (int i = 12; i < 15; ++i)
    {
        EXPECT_FLOAT_EQ(tree.pImposterProp->pNode->worldMatrix.m[i], tree.InitialBodyMatrix.m[i]) << i;
        EXPECT_FLOAT_EQ(lyingBodies[0]->pNode->worldMatrix.m[i], tree.InitialBodyMatrix.m[i]) << i;
    }
    ASSERT_NE(tree.pDebranching, nullptr);
    // For three branches the heights are 4.0, 4.2 and 4.4, at x 0.4.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(tree.aBranchMtx[i].m[12], 0.4f, 1e-4f) << i;
        EXPECT_NEAR(tree.aBranchMtx[i].m[13], BranchY(i), 1e-4f) << i;
    }
    EXPECT_NE(tree.pTreeEndLocator1, nullptr);
    EXPECT_NE(tree.pTreeEndLocator2, nullptr);
    EXPECT_EQ(tree.initializebranches, 0);
}

// The notice and the reset of cuttingVehicle to -1 go together; where no notice comes, the field
// stays 0. In a quantity level the landing tree counts as one more: 4 of 5 makes it the last and
// keeps the notice back, 3 of 5 does not.
TEST_F(TTreeTest, TheChoppedNoticeComesOnceForTheCuttingMachineOutsideTheExceptions)
{
    struct TCase
    {
        const char* name;
        int32_t gametype;
        int32_t machine;
        int32_t treecount;
        int32_t targettrees;
        int notices;
        int32_t cuttingAfter;
        bool inGame = false;
    };
    const TCase cases[] = {
        {"the cutter's tree", 0, TGameLogicManager::MachineCutter, 0, 5, 1, -1},
        {"felling tutorial", 6, TGameLogicManager::MachineCutter, 0, 5, 0, 0},
        {"last tree of a quantity level", 5, TGameLogicManager::MachineCutter, 4, 5, 0, 0},
        {"another quantity tree", 5, TGameLogicManager::MachineCutter, 3, 5, 1, -1},
        {"another machine controlled", 0, TGameLogicManager::MachineFeller, 0, 5, 0, 0},
        {"a multiplayer game", 0, TGameLogicManager::MachineCutter, 0, 5, 0, 0, true},
    };
    StandingInstance();
    LyingInstance(2);
    // A landed tree stays dead, so each row needs a tree of its own.
    MakeTrees(static_cast<int>(std::size(cases)));
    Install();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const TCase& item = cases[i];
        logic->parameters.gametype = item.gametype;
        logic->parameters.machine = item.machine;
        logic->parameters.treecount = item.treecount;
        logic->parameters.targettrees = item.targettrees;
        if (item.inGame)
            InGameAs(0);
        else
            LeaveGame();
        // The recorded menu calls are dropped, so the count covers this tree's landing alone.
        menus.calls.clear();
        TTree& tree = trees[i];
        tree.pProp->Activate(2);
        tree.Land();
        EXPECT_EQ(ChoppedNotices(), item.notices) << item.name;
        EXPECT_EQ(tree.cuttingVehicle, item.cuttingAfter) << item.name;
        // The instances go back to the pools for the next tree.
        tree.pProp->Deactivate(false);
        tree.pImposterProp->Deactivate(false);
    }
}

// Both ways down mark who cut the tree, but the chainsaw also sets the landed message, while the
// feller returns the lying body and leaves mpmessage at 0.
TEST_F(TTreeTest, TheChainsawAndTheFellerBringTheTreeDownWithTheirOwnMarks)
{
    TTree& tree = NearTree();
    logic->parameters.machine = TGameLogicManager::MachinePlayer;
    tree.FellByChainsaw();
    EXPECT_EQ(tree.cuttingVehicle, TTree::CutByChainsaw);
    EXPECT_NE(tree.mpmessage & TTree::MessageLanded, 0);

    // The first landing is undone by hand so one tree can serve twice: the lying instance goes
    // back to its pool, the marks are cleared, and initializebranches is set so the branch poses
    // are recorded again.
    tree.pImposterProp->Deactivate(false);
    tree.dead = 0;
    tree.mpmessage = 0;
    tree.initializebranches = 1;
    tree.pProp->Activate(2);
    // The machine is deliberately another one: the mark comes from the method called, not from
    // this parameter.
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    EXPECT_EQ(tree.TakeByFeller(), lyingBodies[0]);
    EXPECT_EQ(tree.cuttingVehicle, TTree::CutByFeller);
    EXPECT_EQ(tree.mpmessage, 0);
}

// Removal acts on the lying prop, so the tree has to land first. Its body must stop being
// simulated as well as being hidden.
TEST_F(TTreeTest, ARemovedTreeIsHiddenAndStill)
{
    TTree& tree = NearTree();
    tree.StartFall();
    tree.Land();
    tree.Remove();
    EXPECT_NE(tree.mpmessage & TTree::MessageRemoved, 0);
    EXPECT_EQ(lyingBodies[0]->GetDynamic(), 0u);
    EXPECT_FALSE(tree.pImposterProp->pNode->IsEnabled());
}

// A lying instance is available, so it is the missing standing body alone that stops these calls.
// They must leave the fields as they were, because a tree marked dead here would have nothing
// lying in its place.
TEST_F(TTreeTest, WithoutAFreeInstanceTheFallAndTheLandingChangeNothing)
{
    // The standing pool lends nothing: no body is ever bound.
    LyingInstance(1);
    MakeTrees(1);
    Install();
    TTree& tree = trees[0];
    tree.StartFall();
    EXPECT_EQ(tree.bodyenabled, 0);
    EXPECT_EQ(tree.cutted, 0);
    EXPECT_EQ(LogLinesAt(90, "TTree::StartFall(): error: no standing body bound").size(), 1u);
    EXPECT_EQ(tree.TakeByFeller(), nullptr);
    tree.Land();
    EXPECT_EQ(tree.dead, 0);
    EXPECT_EQ(tree.mpmessage, 0);
    EXPECT_FALSE(tree.pImposterProp->pNode->IsEnabled());
    // Two lines: TakeByFeller and Land each tried to lay the tree down.
    EXPECT_EQ(LogLinesAt(90, "TTree::_LieDown(): error: no standing body bound").size(), 2u);
}

// An instance returns to its pool and may serve another tree, so pointers into it must become
// null. The pose is copied into the tree first and still holds z 10 afterwards.
TEST_F(TTreeTest, DeactivationStoresThePosesAndDropsEveryPointerIntoTheInstance)
{
    TTree& tree = NearTree();
    tree.StartFall();
    tree.Land();
    tree.pProp->Deactivate(false);
    tree.pImposterProp->Deactivate(false);
    EXPECT_EQ(tree.pBody, nullptr);
    EXPECT_EQ(tree.pBodyNode, nullptr);
    EXPECT_EQ(tree.pCrossSign, nullptr);
    EXPECT_EQ(tree.pImposterBody, nullptr);
    EXPECT_EQ(tree.pDebranching, nullptr);
    EXPECT_EQ(tree.pTreeEndLocator1, nullptr);
    EXPECT_EQ(tree.pTreeEndLocator2, nullptr);
    EXPECT_FLOAT_EQ(tree.CurrentImposterBodyMatrix.m[14], 10.0f);
    EXPECT_EQ(LogLinesAt(0, "ErrMatrix").size(), 0u);
}

// A body within a small distance of x 0 and z 0 is reported; the height of 3 plays no part. The
// message is a notice only, and the pose is stored all the same.
TEST_F(TTreeTest, AStandingBodyDeactivatedAtTheOriginIsLoggedAndStillStored)
{
    TTree& tree = NearTree();
    tree.pBodyNode->SetWorldTransform(Translation(0.05f, 3, -0.05f), TName());
    tree.pProp->Deactivate(false);
    EXPECT_EQ(LogLinesAt(0, "TTree::OnDeactivate(): ErrMatrix").size(), 1u);
    EXPECT_FLOAT_EQ(tree.CurrentBodyMatrix.m[13], 3.0f);
}

// Branches beyond MaxBranches remain as nodes, so the child count is still 25, but they get no
// stored pose and are not made dynamic. Branch 19 is the last one kept, at 4 + 0.2 * 19 = 7.8.
TEST_F(TTreeTest, ALyingTreeKeepsTwentyBranchPosesOfTwentyFiveBranches)
{
    TTree& tree = NearTree(25);
    tree.StartFall();
    tree.Land();
    ASSERT_EQ(tree.pDebranching->GetChildCount(), 25);
    for (int i = 0; i < TTree::MaxBranches; ++i)
        EXPECT_NEAR(tree.aBranchMtx[i].m[13], BranchY(i), 1e-4f) << i;
    // Only the kept branches are let loose.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(NodeBody(tree.pDebranching->GetChild(i))->GetDynamic() != 0, i < TTree::MaxBranches) << i;
}

} // namespace
