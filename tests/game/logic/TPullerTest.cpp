// The puller over its joints in a physics scene (PullerFixture.h): the
// rope's winding and its limits, the jaws' springs, the lock and its
// release, the steering auto-centre, the tutorial's hints and the saved
// payload.
#include "GameLogicFixture.h"
#include "PullerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using TSlot = TMachineControls::TSlot;

// The engine's drive position of a D6 joint is the SDK's, negated.
float RopeDrive(const NxD6JointDesc& desc)
{
    return -desc.drivePosition.x;
}

// Rope winding is kept twice, in driveposition and in the joint's drive, and both must agree while
// a rope key is held. One frame moves it by 0.1; the next five would reach 0.6, so the upper limit
// has to stop it.
TEST_F(PullerTest, HoldingTheRopeKeysWindsToTheLimitsAndDrivesOnlyWhileHeld)
{
    Hold(TMachineControls::LiftUp, 1);
    EXPECT_FLOAT_EQ(puller.driveposition, 0.1f);
    EXPECT_FLOAT_EQ(RopeDrive(Saved<NxD6JointDesc>(*rope)), 0.1f);
    Hold(TMachineControls::LiftUp, 5);
    EXPECT_FLOAT_EQ(puller.driveposition, TPuller::RopeHigh);
    EXPECT_FLOAT_EQ(RopeDrive(Saved<NxD6JointDesc>(*rope)), TPuller::RopeHigh);

    Hold(TMachineControls::LiftDown, 20);
    EXPECT_FLOAT_EQ(puller.driveposition, TPuller::RopeLow);
    // The joint's description is read back after the frames ran. Winding uses the x axis alone, so
    // y and z must stay 0.
    const NxD6JointDesc held = Saved<NxD6JointDesc>(*rope);
    EXPECT_FLOAT_EQ(RopeDrive(held), TPuller::RopeLow);
    EXPECT_EQ(held.drivePosition.y, 0.0f);
    EXPECT_EQ(held.drivePosition.z, 0.0f);

    // Released, or another key: the position and the joint's drive stay.
    puller.driveposition = 0.0f;
    Frame(TMachineControls::LiftDown, TInputState::Released);
    Hold(TMachineControls::MoveLeft, 3);
    EXPECT_FLOAT_EQ(RopeDrive(Saved<NxD6JointDesc>(*rope)), TPuller::RopeLow);
    EXPECT_FLOAT_EQ(puller.driveposition, 0.0f);
}

// A new press switches between two spring settings: opening is soft with strong damping, closing
// is stiffer with less. The second hinge gets the negated target, so the jaws move as mirror
// images, 1.7 against -1.7. The open and close flags must stay opposites.
TEST_F(PullerTest, ActionOpensClosesAndOpensTheJawsAgain)
{
    struct TStep
    {
        float spring;
        float damper;
        float target1;
        int32_t open;
    };
    const TStep steps[] = {{1000, 600, 1.7f, 1}, {2000, 300, -0.7f, 0}, {1000, 600, 1.7f, 1}};
    for (const TStep& step : steps)
    {
        Press(TMachineControls::Action);
        const NxSpringDesc first = Saved<NxRevoluteJointDesc>(*hinge1).spring;
        const NxSpringDesc second = Saved<NxRevoluteJointDesc>(*hinge2).spring;
        EXPECT_FLOAT_EQ(first.spring, step.spring);
        EXPECT_FLOAT_EQ(first.damper, step.damper);
        EXPECT_FLOAT_EQ(first.targetValue, step.target1);
        EXPECT_FLOAT_EQ(second.spring, step.spring);
        EXPECT_FLOAT_EQ(second.damper, step.damper);
        EXPECT_FLOAT_EQ(second.targetValue, -step.target1);
        EXPECT_EQ(puller.gear.open, step.open);
        EXPECT_EQ(puller.gear.close, 1 - step.open);
    }
    // Held without a new press: the jaws stay as they are.
    Hold(TMachineControls::Action, 2);
    EXPECT_EQ(puller.gear.open, 1);
}

// SetJointLock takes 1 to lock, 0 to release and -1 to flip the present state. The field
// jointlocked and the node's visibility must change together.
TEST_F(PullerTest, TheLockTogglesByItsNodeAndMoveUpReleasesIt)
{
    puller.SetJointLock(*logic, -1);
    EXPECT_EQ(puller.jointlocked, 1);
    EXPECT_TRUE(lockNode->IsEnabled());
    // The same state again changes nothing.
    puller.SetJointLock(*logic, 1);
    EXPECT_TRUE(lockNode->IsEnabled());

    Press(TMachineControls::MoveUp);
    EXPECT_EQ(puller.jointlocked, 0);
    EXPECT_FALSE(lockNode->IsEnabled());
    // A second press finds the lock off and must leave it so: this key releases, it does not
    // toggle.
    Press(TMachineControls::MoveUp);
    EXPECT_EQ(puller.jointlocked, 0);
    EXPECT_FALSE(lockNode->IsEnabled());

    puller.SetJointLock(*logic, 1);
    EXPECT_TRUE(lockNode->IsEnabled());
    puller.SetJointLock(*logic, -1);
    EXPECT_EQ(puller.jointlocked, 0);
    EXPECT_FALSE(lockNode->IsEnabled());
}

// The lock is let go on opening alone. Closing does not touch it, so a lock set while the jaws are
// open survives the next press.
TEST_F(PullerTest, OpeningTheJawsLetsTheLockGoAndClosingKeepsIt)
{
    // Closed and locked round a trunk.
    Press(TMachineControls::Action);
    // The first press opens the jaws, so it takes a second one to have them closed.
    Press(TMachineControls::Action);
    puller.SetJointLock(*logic, 1);
    ASSERT_EQ(puller.gear.close, 1);

    Press(TMachineControls::Action);
    EXPECT_EQ(puller.gear.open, 1);
    EXPECT_EQ(puller.jointlocked, 0);
    EXPECT_FALSE(lockNode->IsEnabled());

    // Locking the open jaws and closing them leaves the lock on.
    puller.SetJointLock(*logic, 1);
    Press(TMachineControls::Action);
    EXPECT_EQ(puller.gear.close, 1);
    EXPECT_EQ(puller.jointlocked, 1);
    EXPECT_TRUE(lockNode->IsEnabled());
}

// The argument works as for the joint lock: -1 flips, 1 sets. The state is held in the gear and
// mirrored as one bit of the vehicle's attribute, which is tested with a mask so that other bits
// do not matter.
TEST_F(PullerTest, AutoCenterTogglesTheTractorsSteeringLock)
{
    puller.SetAutoCenter(*logic, -1);
    EXPECT_EQ(puller.gear.autocenter, 1);
    EXPECT_NE(vehicle.attribute & TVehicle::SteeringLock, 0u);
    puller.SetAutoCenter(*logic, -1);
    EXPECT_EQ(puller.gear.autocenter, 0);
    EXPECT_EQ(vehicle.attribute & TVehicle::SteeringLock, 0u);
    puller.SetAutoCenter(*logic, 1);
    EXPECT_NE(vehicle.attribute & TVehicle::SteeringLock, 0u);
}

// The limits lie between the paired distances: 30 from the operator, 50 from the entrance. Near
// the operator gives page 2, and near the entrance as well gives page 3, which wins. The tree must
// be dead and the game type 6, or the page stays 0.
TEST_F(PullerTest, HintsComeForALyingTreeNearTheOperatorAndNearTheEntrance)
{
    // The tree lies on the operator's x axis; the entrance beyond it.
    struct TCase
    {
        float fromOperator;
        float fromEntrance;
        bool dead;
        int32_t gametype;
        int32_t page;
    };
    const TCase cases[] = {
        {29, 100, true, 6, 2}, {31, 100, true, 6, 0}, {29, 49, true, 6, 3},
        {29, 51, true, 6, 2},  {29, 49, false, 6, 0}, {29, 49, true, 5, 0},
    };
    TNode& entrance = MakeNode(0, 1, 0);
    logic->pSawmillEntrance = &entrance;
    trees.resize(1);
    TNxDynamicsBody& lying = MakeBox(0, 1, 0, 0.3f);
    trees[0].pImposterBody = &lying;
    logic->SetArray(TTree::TypeId, trees.data(), 1);
    for (const TCase& item : cases)
    {
        lying.pNode->SetLocalTransform(Translation(item.fromOperator, 1, 0), TName());
        // The entrance is placed from the tree, not from the operator: 29 and 49 put it at x 78,
        // so the two distances vary independently.
        entrance.SetLocalTransform(Translation(item.fromOperator + item.fromEntrance, 1, 0), TName());
        trees[0].dead = item.dead ? 1 : 0;
        logic->parameters.gametype = item.gametype;
        // The page is cleared so that a hint from the row before cannot pass for this row's
        // result.
        logic->parameters.tutorialpage = 0;
        // One frame with a key that has nothing to do with hints is enough to run the check.
        Hold(TMachineControls::MoveLeft, 1);
        EXPECT_EQ(logic->parameters.tutorialpage, item.page) << item.fromOperator << " " << item.fromEntrance;
    }
    // The entrance belongs to this test's scene, so the logic must not keep pointing at it.
    logic->pSawmillEntrance = nullptr;
}

// Save demands success itself, while Load hands its result back, because some tests expect a load
// to fail.
class PullerSaveTest : public PullerTest
{
protected:
    std::string Save()
    {
        // The start value is neither success nor failure, so a result that was not filled in fails
        // the check.
        int result = -1;
        const std::string bytes = GameLogicTesting::SavedPayload(puller, result);
        EXPECT_EQ(result, 0);
        return bytes;
    }
    int Load(const std::string& bytes) { return GameLogicTesting::LoadPayload(puller, bytes); }
};

TEST_F(PullerSaveTest, ThePayloadRoundTripsWithTheLockShown)
{
    Hold(TMachineControls::LiftDown, 3);
    Press(TMachineControls::Action);
    puller.SetJointLock(*logic, 1);
    const std::string bytes = Save();
    // Five fields of 4 bytes and one flag byte: 5 * 4 + 1 = 21. A new field changes this size and
    // the offsets used by the tests below.
    ASSERT_EQ(bytes.size(), 21u);

    TPuller saved = puller;
    puller = TPuller();
    // The node pointer is not part of the payload, so it has to be set again before loading; the
    // load then shows or hides that node.
    puller.pLockJointNode = lockNode;
    // Hidden first, so that the node being shown afterwards is the work of the load.
    lockNode->Enable(TNode::Off, TNode::Own);
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_EQ(puller.initialized, 1);
    EXPECT_FLOAT_EQ(puller.driveposition, saved.driveposition);
    EXPECT_EQ(puller.jointlocked, 1);
    EXPECT_EQ(puller.gear.open, 1);
    EXPECT_EQ(puller.gear.close, 0);
    EXPECT_TRUE(lockNode->IsEnabled());

    // A payload with the lock node hidden hides it.
    puller.SetJointLock(*logic, 0);
    const std::string unlocked = Save();
    lockNode->Enable(TNode::On, TNode::Own);
    ASSERT_EQ(Load(unlocked), 0);
    EXPECT_FALSE(lockNode->IsEnabled());
}

// A finite value beyond a limit goes to that limit, 0.5 to the high one and -3 to the low one. NaN
// and infinity load as 0, and -0.8, the low limit itself, is accepted without a message. A bad
// value is logged but does not fail the load.
TEST_F(PullerSaveTest, AStoredRopePositionOutOfRangeIsBroughtIntoIt)
{
    struct TCase
    {
        float stored;
        float loaded;
        const char* text;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const TCase cases[] = {
        {0.5f, TPuller::RopeHigh, "driveposition 0.5 out of range"},
        {-3.0f, TPuller::RopeLow, "driveposition -3 out of range"},
        {std::nanf(""), 0.0f, "driveposition nan out of range"},
        {-infinity, 0.0f, "driveposition -inf out of range"},
        {-0.8f, TPuller::RopeLow, nullptr},
    };
    for (const TCase& item : cases)
    {
        puller.driveposition = 0.0f;
        std::string bytes = Save();
        // The position is the second field, bytes 4 to 7, after the 4 bytes of initialized.
        bytes.replace(4, 4, GameLogicTesting::FloatBytes(item.stored));
        ASSERT_EQ(Load(bytes), 0) << item.stored;
        EXPECT_FLOAT_EQ(puller.driveposition, item.loaded) << item.stored;
        if (item.text)
        {
            EXPECT_EQ(LogLinesAt(90, std::string("TPuller::OnLoadGame(): error: ") + item.text).size(), 1u);
        }
    }
    EXPECT_EQ(LogLinesAt(90, "TPuller::OnLoadGame(): error: driveposition -0.8 out of range").size(), 0u);
}

// Each size ends exactly where a field begins, so the earlier fields fit and that one is the first
// to fail. With 8 bytes initialized and driveposition pass, and the one-byte visibility flag
// fails. Saving and loading both return 1 and name the field, though the flag's name differs
// between them.
TEST_F(PullerSaveTest, AShortTransferLogsItsField)
{
    const std::string whole = Save();
    struct TCase
    {
        int size;
        const char* save;
        const char* load;
    };
    const TCase cases[] = {
        {0, "error (initialized)", "error (initialized)"},
        {4, "error (driveposition)", "error (driveposition)"},
        {8, "flag error (pLockJointNode->isShown())", "flag error (isshown)"},
        {9, "error (jointlocked)", "error (jointlocked)"},
        {13, "error (open)", "error (open)"},
        {17, "error (close)", "error (close)"},
    };
    for (const TCase& item : cases)
    {
        GameLogicTesting::TBoundedStream stream(item.size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(puller.OnSaveGame(context), 1) << item.save;
        EXPECT_EQ(LogLinesAt(90, std::string("TPuller::OnSaveGame(): error: save context write ") + item.save).size(),
                  1u);
        EXPECT_EQ(Load(whole.substr(0, static_cast<size_t>(item.size))), 1) << item.load;
        EXPECT_EQ(LogLinesAt(90, std::string("TPuller::OnLoadGame(): error: load context read ") + item.load).size(),
                  1u);
    }
}

} // namespace
