// The player on foot over a physics scene (FootPlayerFixture.h): walking
// and looking, the saw's start, the cut's timeline to the felled tree and
// back to walking, the cut line, the ground probe and the saved payload.
#include "FootPlayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using G = TGameLogicManager;

TEST_F(FootPlayerTest, WalkingPushesAlongTheLevelViewFourTimesHarderWithShift)
{
    struct TCase
    {
        int key;
        float yaw;
        // The world direction of the walk.
        float x, z;
    };
    // The direction turns with the yaw: "up" leads along +z at yaw 0 and along +x at yaw 90.
    const TCase cases[] = {
        {G::ActionMoveUp, 0.0f, 0, 1},   {G::ActionMoveDown, 0.0f, 0, -1}, {G::ActionMoveUp, 90.0f, 1, 0},
        {G::ActionMoveLeft, 0.0f, 1, 0}, {G::ActionMoveRight, 0.0f, -1, 0},
    };
    Trees(1);
    for (const TCase& c : cases)
    {
        const TVector walked = Way(c.key, false, c.yaw);
        const TVector ran = Way(c.key, true, c.yaw);
        const float walkedLength = TVector::Length(walked);
        // This also guards the divisions below, which turn the walked way into a unit direction.
        ASSERT_GT(walkedLength, 0.3f) << c.key;
        EXPECT_NEAR(walked.x / walkedLength, c.x, 0.05f) << c.key << " " << c.yaw;
        EXPECT_NEAR(walked.z / walkedLength, c.z, 0.05f) << c.key << " " << c.yaw;
        // The way is the result of pushing a physics body, so the ratio may lie anywhere from 3.6
        // to 4.4.
        EXPECT_NEAR(TVector::Length(ran) / walkedLength, 4.0f, 0.4f) << c.key;
        // Upright on the ground.
        EXPECT_NEAR(body->pNode->worldMatrix.m[5], 1.0f, 1e-3f);
    }
}

TEST_F(FootPlayerTest, NoWalkingOrTurningWhileSawingButLookingUpAndDown)
{
    Trees(1);
    Stand(0, 0);
    RunFrames(10);
    // The sawing state is set by hand, so no tree has to be in position for it.
    animation.Play(0);
    player.fallingtree = 1;
    Hold(G::ActionMouseAction2);
    Hold(G::ActionMouseLeft, 5.0f);
    Hold(G::ActionMouseUp, 5.0f);
    const TVector way = Way(G::ActionMoveUp, false, 0.0f);
    EXPECT_LT(TVector::Length(way), 0.01f);
    // Way sets the yaw to 0 and walks with the mouse still held to the left, so 0 afterwards means
    // it did not turn the player.
    EXPECT_FLOAT_EQ(player.Rotation[1], 0.0f);
    EXPECT_NE(player.Rotation[0], 0.0f);
}

TEST_F(FootPlayerTest, PitchStopsAtMinus80And15)
{
    Hold(G::ActionMouseAction2);
    // The last leg goes up again, because the camera check after the loop expects a pitch of 15.
    for (const auto& [key, limit] : {std::pair{G::ActionMouseUp, 15.0f}, std::pair{G::ActionMouseDown, -80.0f},
                                     std::pair{G::ActionMouseUp, 15.0f}})
    {
        Hold(key, 50.0f);
        for (int i = 0; i < 10; ++i)
            player.Move(*logic);
        Release(key);
        EXPECT_FLOAT_EQ(player.Rotation[0], limit);
    }
    // The camera's local rotation follows: pitch about x.
    TMatrix expected(1.0f);
    expected.SetRotationPitchYaw(15.0f, 0.0f);
    // These four elements are the y and z block of the matrix, the part that a pitch about x
    // changes.
    for (int k : {5, 6, 9, 10})
        EXPECT_NEAR(eye->localMatrix.m[k], expected.m[k], 1e-5f);
}

TEST_F(FootPlayerTest, TheSawStartsOnlyStrictlyBetween2point8And3point2AndWithin10Degrees)
{
    struct TCase
    {
        float distance;
        float angle;
        bool starts;
    };
    const TCase cases[] = {{3.0f, 0.0f, true},  {2.81f, 9.9f, true},  {3.19f, -9.9f, true}, {2.8f, 0.0f, false},
                           {3.2f, 0.0f, false}, {3.0f, 10.0f, false}, {3.0f, -10.0f, false}};
    for (const TCase& c : cases)
    {
        menus.calls.clear();
        // A row that started the saw would otherwise leave it running and decide the result of the
        // next one.
        animation.Stop();
        player.fallingtree = 0;
        player.closest.distance = c.distance;
        player.alignmentangle = c.angle;
        player.OnAction(*logic);
        EXPECT_EQ(player.IsSawing(), c.starts) << c.distance << " " << c.angle;
        EXPECT_EQ(Warnings("HUDWarningPosition"), c.starts ? 0 : 1) << c.distance << " " << c.angle;
    }
    // Sawing: the one layer plays the sawing animation from its start, and
    // the body stands still.
    EXPECT_EQ(skeleton.function.instructionCount, 1);
    EXPECT_EQ(skeleton.function.aAnimation[0], &animation);
    EXPECT_EQ(skeleton.function.aInstruction[0].destination, 0);
    EXPECT_EQ(skeleton.function.aInstruction[0].sourceA, 0);
    EXPECT_FALSE(body->IsDynamic());
}

} // namespace

// This member of FootPlayerTest is defined outside the unnamed namespace, because a member
// function can only be defined in a namespace that encloses its class.
TVector FootPlayerTest::Way(int key, bool shift, float yaw)
{
    Stand(0, 0);
    // The frames let the body settle before the start position is taken, so settling does not
    // count as walking.
    RunFrames(10);
    // Looking 20 degrees down shows that the walk follows the view's heading and is not weakened
    // by its pitch.
    player.Rotation[0] = -20.0f;
    player.Rotation[1] = yaw;
    Hold(G::ActionMouseAction2);
    Hold(key);
    if (shift)
        Hold(G::ActionShift);
    const TVector before = BodyPosition();
    Walk(30);
    const TVector after = BodyPosition();
    Release(key);
    Release(G::ActionShift);
    Release(G::ActionMouseAction2);
    // Height is left out, so the length is that of the way over the ground.
    return TVector(after.x - before.x, 0.0f, after.z - before.z, 0.0f);
}
