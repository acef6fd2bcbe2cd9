// The player on foot's cut (FootPlayerFixture.h): the sawing animation's
// timeline to the felled tree seen from above and back to walking, the
// counted trees, the cut line on a trunk and the ground probe.
#include "FootPlayerFixture.h"

#include "game/logic/TCutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

using G = TGameLogicManager;

// The helpers build on one another: FaceTree puts him before a tree, StartSawing presses action
// there, and Step carries the cut on through time. A test that needs one exact moment sets the
// animation's time by hand instead of stepping to it.
class FootCutTest : public FootPlayerTest
{
protected:
    // The tree at (10 tree, 0, 10) straight ahead, 3 from the eye: the
    // search finds it in position.
    void FaceTree(int tree = 0)
    {
        // The x follows the row of trees: tree 2 puts him at (20, 7), again 3 short of the trunk's
        // z of 10.
        Stand(10.0f * static_cast<float>(tree), 7.0f);
        // The search runs in the player's update, so without this step closest would still hold
        // the result from his former place.
        player.Update(*logic, Frame);
        // A failed ASSERT leaves only this helper, not the test that called it, so StartSawing
        // checks the sawing itself once more.
        ASSERT_EQ(player.closest.tree, tree);
        ASSERT_TRUE(player.IsInPosition());
    }
    void StartSawing(int tree = 0)
    {
        FaceTree(tree);
        player.OnAction(*logic);
        ASSERT_TRUE(player.IsSawing());
    }
    // Frames of the player's step and the physics.
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The player moves first and the physics second, so each frame's update sees the
            // bodies as the frame before left them.
            player.Update(*logic, Frame);
            RunFrames(1);
        }
    }
    TVector Position(const TNode& node) const
    {
        // The world translation stands in elements 12 to 14 of the matrix; w is 1 because this is
        // a point, not a direction.
        return TVector(node.worldMatrix.m[12], node.worldMatrix.m[13], node.worldMatrix.m[14], 1.0f);
    }
};

TEST_F(FootCutTest, ACutShowsSawdustFellsTheTreeSeenFromAboveAndHeWalksAgain)
{
    Trees(1);
    StartSawing();
    struct TStep
    {
        float time;
        bool dust;
    };
    // The dust comes in three windows. The pairs 82/83 and 229/230 pin both edges of the first;
    // the samples at 400 and 700 lie inside the other two, and 500, 810 and 850 outside them.
    const TStep steps[] = {{82, false}, {83, true}, {229, true}, {230, false}, {400, true},
                           {500, false}, {700, true}, {810, false}, {850, false}};
    for (const TStep& step : steps)
    {
        // The time is set before the update because the dust is switched there, from the
        // animation's time at that moment.
        animation.SetTime(step.time);
        player.Update(*logic, Frame);
        EXPECT_EQ(dust->IsEnabled(), step.dust) << step.time;
    }
    // At 850 the trunk still stands without its body and he is still the active machine, so the
    // change at 851 below marks the exact edge.
    EXPECT_EQ(trees[0].bodyenabled, 0);
    EXPECT_EQ(logic->GetActiveMachine(), G::MachinePlayer);

    animation.SetTime(851);
    player.Update(*logic, Frame);
    EXPECT_EQ(trees[0].bodyenabled, 1);
    EXPECT_EQ(logic->GetActiveMachine(), G::ViewPlayerOrbit);
    // The orbit camera turns about a point on the tree's own axis, x 0 and z 10, at a height of 5.
    const TVector pivot = Position(*orbitCameras[1].pNode);
    EXPECT_FLOAT_EQ(pivot.x, 0.0f);
    EXPECT_FLOAT_EQ(pivot.y, 5.0f);
    EXPECT_FLOAT_EQ(pivot.z, 10.0f);
    // Nor does the tree land while the animation plays.
    Step(120);
    // Dead marks the tree as landed. After 120 frames of falling it is still 0, because the
    // playing animation holds the landing back.
    EXPECT_EQ(trees[0].dead, 0);

    animation.Stop();
    int frames = 0;
    // The bound keeps a tree that never lands from hanging the test. At sixty frames a second 1300
    // frames are about 21.7 seconds, just beyond the twenty-second limit that the next test
    // checks.
    while (!trees[0].dead && frames < 1300)
    {
        Step(1);
        ++frames;
    }
    ASSERT_EQ(trees[0].dead, 1);
    EXPECT_EQ(player.fallingtree, 0);
    // Landing does not give him back at once: it ends the fall, rewinds the animation and starts
    // the wait for the switch.
    EXPECT_EQ(player.waitforswitch, 1);
    EXPECT_FLOAT_EQ(animation.time, 0.0f);

    // Five seconds later he walks again.
    Step(299);
    EXPECT_EQ(logic->GetActiveMachine(), G::ViewPlayerOrbit);
    // 299 frames are 4.98 seconds and still short of the wait; with these two it is 5.02, so the
    // switch falls between the two checks.
    Step(2);
    EXPECT_EQ(logic->GetActiveMachine(), G::MachinePlayer);
    EXPECT_EQ(player.active, 1);
    EXPECT_EQ(player.waitforswitch, 0);
    EXPECT_TRUE(body->IsDynamic());
}

TEST_F(FootCutTest, ATreeThatNeverRestsLiesTwentySecondsAfterTheAnimation)
{
    Trees(1);
    StartSawing();
    animation.SetTime(851);
    player.Update(*logic, Frame);
    animation.Stop();
    // Kept moving: it never comes to rest.
    trees[0].pBody->SetLinearVelocity(TVector(0, 0, 1, 0));
    player.Update(*logic, 19.98f);
    // The velocity is set anew before each update, since a tree found at rest would land early and
    // hide the time limit.
    trees[0].pBody->SetLinearVelocity(TVector(0, 0, 1, 0));
    // 19.98 and one frame of a sixtieth make 19.997, still under twenty; the 0.02 further down
    // brings it to 20.017. The update at 851 does not count, or this step would already have
    // passed the limit.
    player.Update(*logic, Frame);
    EXPECT_EQ(trees[0].dead, 0);
    trees[0].pBody->SetLinearVelocity(TVector(0, 0, 1, 0));
    player.Update(*logic, 0.02f);
    EXPECT_EQ(trees[0].dead, 1);
}

TEST_F(FootCutTest, OnlyTheTreeCountingGameTypesCountTheFelledTree)
{
    const struct
    {
        int32_t gametype;
        int32_t counted;
    } cases[] = {{3, 1}, {5, 1}, {10, 1}, {0, 0}, {2, 0}};
    constexpr int count = static_cast<int>(std::size(cases));
    // Each case fells a tree of its own, as a felled one cannot be sawn again.
    Trees(count);
    // Without gravity the falling tree is at rest at once.
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        logic->parameters.gametype = cases[i].gametype;
        logic->parameters.treecount = 0;
        // The case before ended in the orbit view with him inactive. Machine and activity are put
        // back by hand instead of waiting out the five seconds.
        logic->parameters.machine = G::MachinePlayer;
        player.active = 1;
        trees[i].pProp->Activate(2);
        StartSawing(i);
        animation.SetTime(851);
        player.Update(*logic, Frame);
        animation.Stop();
        // Two updates are needed: the one at 851 sets the tree falling, and this one, with the
        // animation over, finds it at rest and counts it.
        player.Update(*logic, Frame);
        EXPECT_EQ(trees[i].dead, 1) << cases[i].gametype;
        EXPECT_EQ(logic->parameters.treecount, cases[i].counted) << cases[i].gametype;
        // Without this the pending switch back would run on into the next case.
        player.waitforswitch = 0;
    }
}

TEST_F(FootCutTest, TheCutLineGrowsBySegmentsOnTheTrunkUpTo1021AndReachesTheCanvas)
{
    // A trunk (group bit 8) whose face the blade's ray meets at z = 2.5.
    TNxDynamicsBody& trunk = MakeBox(0, 1.5f, 3.0f, 0.5f, false);
    trunk.GetGeometry(0)->SetGroupsMask(1 | 8);
    Trees(1);
    Stand(0, 0);
    RunFrames(10);
    // The cut is set up by hand, with a playing animation at a time inside a cut line window and a
    // tree being felled, so no search or action is needed.
    animation.Play(0);
    animation.SetTime(100);
    player.fallingtree = 1;
    // Only x changes, so the ray meets the same flat face each time and the distance between two
    // hits equals the difference in x.
    const auto bladeAt = [&](float x) { blade->SetLocalTransform(Translation(x, 0.35f, 1.25f), TName()); };
    bladeAt(0.0f);
    player.Update(*logic, Frame);
    player.Update(*logic, Frame);
    // The first hit starts the line; a hit within 0.007 of the last adds
    // nothing.
    EXPECT_EQ(player.cutlinecount, 0);
    bladeAt(0.006f);
    player.Update(*logic, Frame);
    EXPECT_EQ(player.cutlinecount, 0);
    // The distance is measured from the last point kept, here 0. Had the skipped hit at 0.006
    // replaced it, 0.012 would be only 0.006 away and add nothing.
    bladeAt(0.012f);
    player.Update(*logic, Frame);
    EXPECT_EQ(player.cutlinecount, 1);
    bladeAt(0.024f);
    player.Update(*logic, Frame);
    ASSERT_EQ(player.cutlinecount, 2);

    // Six vertices a segment with the textured shader of kind 8, then one
    // flush; the strip 0.012 wide, 0.005 off the trunk's face.
    player.RenderCutLine();
    ASSERT_EQ(canvas.kinds, std::vector<int>{8});
    ASSERT_EQ(canvas.drawn.size(), 12u);
    EXPECT_EQ(canvas.flushes, 1);
    const TCanvasVertex& a = canvas.drawn[0];
    const TCanvasVertex& b = canvas.drawn[1];
    // The first two vertices share u 0 and differ in v, so the distance between them is the
    // strip's width.
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.012f, 1e-4f);
    EXPECT_NEAR(a.z, 2.495f, 1e-3f);
    // Two triangles make each segment's quad: vertices 0 and 3 are the same corner, and so are 2
    // and 4.
    const float uv[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(canvas.drawn[i].u, uv[i][0]) << i;
        EXPECT_FLOAT_EQ(canvas.drawn[i].v, uv[i][1]) << i;
    }

    // The line stops growing at 1021 segments.
    player.cutlinecount = 1020;
    // The blade moves on from 0.024 in steps of 0.012, each long enough to add a segment. Four
    // would make 1024; the first reaches 1021 and the other three are refused.
    for (int i = 0; i < 4; ++i)
    {
        bladeAt(0.036f + 0.012f * static_cast<float>(i));
        player.Update(*logic, Frame);
    }
    EXPECT_EQ(player.cutlinecount, 1021);
    // Outside the line's windows it does not grow.
    player.cutlinecount = 0;
    animation.SetTime(200);
    // 0.3 is far from the last hit at 0.072, so only the time of 200 can keep the segment away.
    bladeAt(0.3f);
    player.Update(*logic, Frame);
    EXPECT_EQ(player.cutlinecount, 0);
}

TEST_F(FootCutTest, TheGroundProbePlacesHim1point6AboveTheGroundOrExactlyWhereAsked)
{
    Trees(1);
    player.Deactivate();
    player.ActivateAt(TVector(5.0f, 9.0f, 5.0f, 1.0f));
    // The ground's top lies at 0.5, so 1.6 above it is 2.1, whatever height was asked for; here
    // that was 9.
    EXPECT_NEAR(Position(*body->pNode).y, 2.1f, 1e-4f);
    EXPECT_FLOAT_EQ(Position(*body->pNode).x, 5.0f);
    EXPECT_EQ(player.active, 1);
    EXPECT_TRUE(body->pNode->IsEnabled());

    // No ground below.
    player.ActivateAt(TVector(100.0f, 7.0f, -100.0f, 1.0f));
    const TVector at = Position(*body->pNode);
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    // With nothing for the probe to hit, the height stays the 7 that was passed in, without the
    // 1.6 added.
    EXPECT_FLOAT_EQ(at.y, 7.0f);
    EXPECT_FLOAT_EQ(at.z, -100.0f);
}

TEST_F(FootCutTest, SteppingOutOfTheCutterPlacesHim2point5BesideItsDriver)
{
    Trees(1);
    TNode& driver = MakeNode(2.0f, 1.5f, -3.0f);
    TMatrix turned(1.0f);
    turned.SetRotationY(90.0f);
    turned.m[12] = 2.0f;
    turned.m[13] = 1.5f;
    turned.m[14] = -3.0f;
    driver.SetLocalTransform(turned, TName());
    TCutter cutter;
    cutter.initialized = 1;
    cutter.pPlayer = &driver;
    logic->SetArray(TCutter::TypeId, &cutter, 1);
    logic->parameters.machine = G::MachineCutter;
    player.Deactivate();
    logic->SwitchMachine(G::MachinePlayer, 0);
    EXPECT_EQ(logic->GetActiveMachine(), G::MachinePlayer);
    const TVector at = Position(*body->pNode);
    // Elements 0 and 2 are the x and z of the driver's own sideways axis. Turned by 90 degrees it
    // runs along the world's z, so a fixed offset along the world's x would fail here.
    EXPECT_NEAR(at.x, 2.0f + 2.5f * turned.m[0], 1e-4f);
    EXPECT_NEAR(at.z, -3.0f + 2.5f * turned.m[2], 1e-4f);
    // The driver's height of 1.5 does not carry over: the ground probe sets 0.5 + 1.6.
    EXPECT_NEAR(at.y, 2.1f, 1e-4f);
    EXPECT_EQ(player.active, 1);
    // The logic holds a pointer to a local cutter, which must be withdrawn before the cutter goes
    // out of scope.
    logic->SetArray(TCutter::TypeId, nullptr, 0);
}

TEST_F(FootCutTest, ALevelWithoutAPlayerOnFootRefusesHisMachineAndHisView)
{
    logic->SetArray(TFPPlayer::TypeId, nullptr, 0);
    for (int machine : {G::MachinePlayer, G::ViewPlayerOrbit})
    {
        logic->parameters.machine = G::MachineCutter;
        logic->SwitchMachine(machine, 1);
        // A refused switch leaves the active machine as it was, and each of the two refusals logs
        // its own line.
        EXPECT_EQ(logic->GetActiveMachine(), G::MachineCutter) << machine;
    }
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::SwitchMachine(): error: no player on foot").size(), 2u);
}

} // namespace
