/*
 * Tests rigid bodies against the SDK actors behind them. A body is made first and OnClusterLoad()
 * then builds its actor, so settings made earlier wait in the body's description and later ones
 * have to reach the live actor too. RunFrames() then steps the simulation, after which velocities
 * and positions are compared on the node and on the body. The remaining tests cover the limit on
 * geometries, a body whose actor was refused, and creation while the manager system is locked.
 */
#include "ageia/TNxDynamicsBody.h"

#include "DynamicsFixture.h"
#include "FatalMatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST_F(DynamicsTest, SetFlagsAppliesTheTableRowsInOrder)
{
    struct TCase
    {
        uint32_t engineFlags;
        uint32_t bodyFlags;
        uint32_t actorFlags;
    };
    // Default body flags: visualisation and energy sleep test.
    const uint32_t Default = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    // Each case gives the engine flags and the resulting body and actor flags. Clear engine flags
    // count as well: 0x0 drops NX_BF_ENERGY_SLEEP_TEST, which is a default, and of these cases
    // 0x6000 alone keeps it.
    const TCase cases[] = {
        {0x0, NX_BF_VISUALIZATION, 0},
        {0x1, NX_BF_VISUALIZATION | NX_BF_DISABLE_GRAVITY, 0},
        // The all-axes rows come later and clear what 0x2 raised.
        {0x2, NX_BF_VISUALIZATION, 0},
        // The 0x200 row, clear, clears what the 0x80 row raised.
        {0x82, NX_BF_VISUALIZATION, 0},
        {0x280, NX_BF_VISUALIZATION | NX_BF_FROZEN, 0},
        {0x200, NX_BF_VISUALIZATION | NX_BF_FROZEN, 0},
        {0x400, NX_BF_VISUALIZATION | NX_BF_KINEMATIC, 0},
        {0x6000, Default | NX_BF_FILTER_SLEEP_VEL, 0},
        {0x1F00000, NX_BF_VISUALIZATION,
         NX_AF_DISABLE_COLLISION | NX_AF_DISABLE_RESPONSE | NX_AF_CONTACT_MODIFICATION | NX_AF_FORCE_CONE_FRICTION |
             NX_AF_USER_ACTOR_PAIR_FILTERING},
    };
    MakeGround();
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    dynamics->OnClusterLoad();
    // One box goes through the cases in turn, so each call must also clear what the last one
    // raised: 0x6000 has to drop the kinematic flag that 0x400 set.
    for (const TCase& c : cases)
    {
        box.SetFlags(c.engineFlags);
        EXPECT_EQ(box.GetFlags(), c.engineFlags);
        EXPECT_EQ(box.bodyDescription.flags, c.bodyFlags) << std::hex << c.engineFlags;
        EXPECT_EQ(box.actorFlags, c.actorFlags) << std::hex << c.engineFlags;
        EXPECT_EQ(box.actor->readBodyFlag(NX_BF_KINEMATIC), (c.bodyFlags & NX_BF_KINEMATIC) != 0);
        EXPECT_EQ(box.actor->readBodyFlag(NX_BF_DISABLE_GRAVITY), (c.bodyFlags & NX_BF_DISABLE_GRAVITY) != 0);
        EXPECT_EQ(box.actor->readActorFlag(NX_AF_DISABLE_RESPONSE), (c.actorFlags & NX_AF_DISABLE_RESPONSE) != 0);
    }
}

TEST_F(DynamicsTest, SetDynamicTwoPutsTheActorAtTheNodeAwakeWithoutVelocity)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    dynamics->OnClusterLoad();
    // State 0 makes the body kinematic, both on the actor and in the stored description.
    box.SetDynamic(0);
    EXPECT_EQ(box.GetDynamic(), 0u);
    EXPECT_TRUE(box.actor->readBodyFlag(NX_BF_KINEMATIC));
    EXPECT_NE(box.bodyDescription.flags & NX_BF_KINEMATIC, 0u);

    box.pNode->SetLocalTransform(Translation(4, 5, 6), TName());
    // The node was moved while the body was kinematic. The change to dynamic has to start from the
    // node's place, at rest and awake.
    box.SetDynamic(2);
    EXPECT_EQ(box.GetDynamic(), TDynamicsBody::StateDynamic);
    EXPECT_FALSE(box.actor->readBodyFlag(NX_BF_KINEMATIC));
    EXPECT_EQ(box.bodyDescription.flags & NX_BF_KINEMATIC, 0u);
    const NxVec3 position = box.actor->getGlobalPosition();
    EXPECT_EQ(position, NxVec3(4, 5, 6));
    EXPECT_EQ(box.actor->getLinearVelocity(), NxVec3());
    EXPECT_FALSE(box.actor->isSleeping());
}

TEST_F(DynamicsTest, SetContactReportMinusOneMeansNoThreshold)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    // There is no actor yet, so the values are kept in the body until the load. The threshold of
    // -1 is turned into the largest float.
    box.SetContactReport(5, -1.0f);
    EXPECT_EQ(box.bodyDescription.contactReportThreshold, 3.4028235e38f);
    EXPECT_EQ(box.contactReportFlags, 5u);
    dynamics->OnClusterLoad();
    box.SetContactReport(6, 2.5f);
    EXPECT_EQ(box.actor->getContactReportThreshold(), 2.5f);
    EXPECT_EQ(box.actor->getContactReportFlags(), 6u);
}

TEST_F(DynamicsTest, BodiesWithoutMassiveShapesGetUnitInertia)
{
    TNode& node = MakeNode(0, 2, 0);
    // The body is given no geometry, so there is no shape from which the SDK could work out an
    // inertia.
    auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
    body->SetMass(2.0f);
    dynamics->OnClusterLoad();
    ASSERT_NE(body->actor, nullptr);
    EXPECT_EQ(body->actor->getMassSpaceInertiaTensor(), NxVec3(1, 1, 1));

    // With this flag the inertia follows the mass, so a mass of 2 gives (2, 2, 2) in place of (1,
    // 1, 1). It takes effect at the next cluster load.
    body->state |= TDynamicsBody::StateInertiaFromMass;
    dynamics->OnClusterLoad();
    EXPECT_EQ(body->actor->getMassSpaceInertiaTensor(), NxVec3(2, 2, 2));
}

TEST_F(DynamicsTest, HoldStillKeepsTheVelocityZeroForFiveAwakeFrames)
{
    dynamics->SetGravity(TVector(0.0f, -9.8f, 0.0f, 0.0f));
    TNxDynamicsBody& box = MakeBox(0, 30, 0, 0.5f);
    dynamics->OnClusterLoad();
    // Lets the box fall first, so that it has a velocity for the hold to take away.
    RunFrames(10);
    ASSERT_TRUE(InAwakeList(box));
    box.PutToSleep(2);
    // The hold counts awake frames, so the body must be woken for it to run out.
    box.WakeUp(1.0f);
    std::vector<bool> held;
    for (int frame = 0; frame < 7; ++frame)
    {
        RunFrames(1);
        held.push_back(box.GetLinearVelocity().y == 0.0f);
    }
    // The update zeroes the velocity after each step of frames 1 to 5; the
    // step of frame 6 moves the body again.
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_EQ(box.state & TDynamicsBody::StateHoldStill, 0u);
}

TEST_F(DynamicsTest, SpeedLimits)
{
    struct TCase
    {
        float previousSpeed;
        float speed;
        float limit;
    };
    // A limit of 0 means that the speed passes unchanged. From rest, 50 is cut to 2 while 9
    // passes. Going from 95 to 104 is also a step of 9 but is cut to 100, so the speed itself is
    // capped as well as the jump.
    const TCase cases[] = {{0.0f, 50.0f, 2.0f}, {95.0f, 104.0f, 100.0f}, {0.0f, 9.0f, 0.0f}, {60.0f, 65.0f, 0.0f}};
    for (const TCase& c : cases)
    {
        TNxDynamicsBody& box = MakeBox(0, 100, 0, 0.5f);
        // Engine flag 0x1 turns gravity off, which leaves the speed along x as the motion under
        // test.
        box.SetFlags(0x1);
        dynamics->OnClusterLoad();
        RunFrames(1);
        // The node's velocity serves as the speed of the previous frame. It is set after the first
        // frame, since a frame writes the node's velocity itself.
        box.pNode->SetVelocity(TVector(c.previousSpeed, 0, 0, 0));
        box.SetLinearVelocity(TVector(c.speed, 0, 0, 0));
        const float before = box.pNode->worldMatrix.m[12];
        RunFrames(1);
        const float expected = c.limit > 0.0f ? c.limit : c.speed;
        EXPECT_NEAR(box.pNode->velocity.x, expected, 1e-3f) << c.speed;
        EXPECT_NEAR(box.GetLinearVelocity().x, expected, 1e-3f) << c.speed;
        if (c.limit > 0.0f)
        {
            // The distance covered must match the limited speed too; limiting the reported
            // velocity alone would not pass.
            EXPECT_NEAR(box.pNode->worldMatrix.m[12] - before, Frame * c.limit, 1e-4f) << c.speed;
        }
        // The next case puts its box in the same place, so this one has to be gone by then.
        box.pNode->DeleteObject(&box);
        dynamics->_ReleaseObjects();
    }
}

TEST_F(DynamicsTest, AMoveOfANotCopiedBackBodyPushesItBack)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    box.state |= TDynamicsBody::StateNotCopiedBack;
    dynamics->OnClusterLoad();
    box.pNode->SetLocalTransform(Translation(1, 3, 0), TName());
    EXPECT_EQ(box.actor->getGlobalPosition(), NxVec3(1, 3, 0));
    // The node moved by +1 along x and the momentum is -10, so the push goes against the move.
    EXPECT_NEAR(box.actor->getLinearMomentum().x, -10.0f, 1e-4f);
}

TEST_F(DynamicsTest, AFortyThirdGeometryIsRefused)
{
    TNode& node = MakeNode(0, 0, 0);
    TDynamicsBody* body = dynamics->CreateBody(&node);
    std::vector<TNode*> geometryNodes;
    for (int i = 0; i < TDynamicsBody::MaxGeometries; ++i)
        ASSERT_NE(body->__CreateGeometry(static_cast<TNode*>(nullptr), TDynamicsGeometry::KindSphere), nullptr);
    EXPECT_EQ(body->__CreateGeometry(static_cast<TNode*>(nullptr), TDynamicsGeometry::KindSphere), nullptr);
    EXPECT_EQ(body->GetGeometryCount(), 42);
    // The manager's count stays at 42 too, so the refused geometry leaves no record behind there.
    EXPECT_EQ(dynamics->GetGeometryCount(), 42);
    EXPECT_EQ(LogLines("TNxDynamicsBody::__CreateGeometry(): error: the body holds 42 geometries already").size(), 1u);
}

TEST_F(DynamicsTest, ARefusedActorLeavesABodyWhoseActorOperationsDoNothing)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    // Set before the load, because that is when the actor is created.
    RefuseNextCreation(TRefusedCreation::Actor);
    dynamics->OnClusterLoad();
    EXPECT_EQ(box.actor, nullptr);
    EXPECT_EQ(LogLines("TNxDynamicsBody::_CreateActor(): error: the SDK refused the actor of").size(), 1u);

    // From here on each call meets a null actor. Setters must do nothing, and queries must answer
    // zero or false.
    box.SetLinearVelocity(TVector(1, 2, 3, 0));
    box.AddForce(TVector(1, 0, 0, 0), 0, 1);
    box.WakeUp(1.0f);
    box.PutToSleep(0);
    box.SetFlags(0x400);
    box.pNode->SetLocalTransform(Translation(1, 1, 1), TName());
    EXPECT_FALSE(box.IsDynamic());
    EXPECT_EQ(box.ComputeKineticEnergy(), 0.0f);
    EXPECT_EQ(box.GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(box.GetLinearMomentum().x, 0.0f);
    EXPECT_EQ(box.GetPointVelocity(TVector(0, 0, 0, 1)).x, 0.0f);
    EXPECT_FALSE(box.IsGroupSleeping());
    RunFrames(3);
    // A body without an actor must not get into the awake list, even after WakeUp().
    EXPECT_TRUE(Awake().empty());
}

TEST_F(DynamicsTest, CreatingBodiesWhileTheSystemIsLockedIsFatal)
{
    TNode& node = MakeNode(0, 0, 0);
    // Without a manager system the program counts as locked.
    const auto locked = [](auto create) {
        // The pointer is cleared inside the statement given to EXPECT_FATAL, so the body made
        // between the checks is still created under an unlocked system.
        g_ManagerManager = nullptr;
        create();
    };
    EXPECT_FATAL(locked([&] { dynamics->CreateBody(&node); }), "TNxDynamicsManager::CreateBody",
                 "manager system 'initialize' is locked");
    TDynamicsBody* body = dynamics->CreateBody(&node);
    EXPECT_FATAL(locked([&] { body->__CreateGeometry(&node, 0); }), "TNxDynamicsBody::__CreateGeometry",
                 "manager system 'initialize' is locked");
    EXPECT_FATAL(locked([&] { dynamics->_CreateScene(); }), "TNxDynamicsManager::_CreateScene",
                 "manager system 'initialize' is locked");
}

} // namespace
