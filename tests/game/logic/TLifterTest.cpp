// The lifter over its joints in a physics scene (LifterFixture.h): the arm's
// angle per control step and its limits, the arm turned by the hand joint,
// the grab's springs, the steering auto-centre, the tutorial's hints and
// the saved payload.
#include "GameLogicFixture.h"
#include "LifterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The drive orientation's angle about x in degrees, as the SDK joint holds
// it.
float HandDegrees(const NxD6JointDesc& desc)
{
    // A turn by a about x is the quaternion x = sin(a/2), w = cos(a/2), so twice the arc tangent
    // gives a back, and 57.29578 turns radians into degrees. For -30 degrees x is about -0.259 and
    // w 0.966.
    return 2.0f * std::atan2(desc.driveOrientation.x, desc.driveOrientation.w) * 57.29578f;
}

TEST_F(LifterTest, TheArmMovesHalfADegreePerInputStepAtAnyFrameTime)
{
    dynamics->OnClusterLoad();
    // From a millisecond to two seconds: a step scaled by the frame time would give three very
    // different angles.
    const float frameTimes[] = {0.001f, 0.1f, 2.0f};
    float expected = 0.0f;
    for (float dt : frameTimes)
    {
        SetKey(TMachineControls::LiftDown, TInputState::Down);
        logic->OnInput(dt);
        // Three steps down lead to -1.5 degrees. The joint is compared as well, since the angle
        // has to reach the drive in the same step.
        expected -= TLifter::ArmStep;
        EXPECT_FLOAT_EQ(lifter.rotation, expected) << dt;
        EXPECT_NEAR(HandDegrees(Saved<NxD6JointDesc>(*hand)), expected, 1e-3f) << dt;
    }
    // The same three steps back up end at 0 again.
    for (float dt : frameTimes)
    {
        SetKey(TMachineControls::LiftUp, TInputState::Down);
        logic->OnInput(dt);
        expected += TLifter::ArmStep;
        EXPECT_FLOAT_EQ(lifter.rotation, expected) << dt;
    }
}

TEST_F(LifterTest, TheArmStopsAtItsLimitsAndIsDrivenOnEveryStep)
{
    dynamics->OnClusterLoad();
    // 200 steps of half a degree would be 100 degrees, more than the arm can turn, so it must come
    // to rest at the limit.
    Hold(TMachineControls::LiftDown, 200);
    EXPECT_FLOAT_EQ(lifter.rotation, TLifter::ArmLow);
    EXPECT_NEAR(HandDegrees(Saved<NxD6JointDesc>(*hand)), TLifter::ArmLow, 1e-3f);
    Hold(TMachineControls::LiftUp, 200);
    EXPECT_FLOAT_EQ(lifter.rotation, TLifter::ArmHigh);

    // A step without a key still drives the joint to the angle.
    lifter.rotation = -30.0f;
    // MoveLeft does not change the arm's angle; here and in later tests it just makes a control
    // step happen.
    Hold(TMachineControls::MoveLeft, 1);
    EXPECT_FLOAT_EQ(lifter.rotation, -30.0f);
    EXPECT_NEAR(HandDegrees(Saved<NxD6JointDesc>(*hand)), -30.0f, 1e-3f);
}

TEST_F(LifterTest, TheHandJointTurnsTheArmDownForANegativeAngle)
{
    // With gravity on, the drive must also carry the arm's weight and not merely point it the
    // right way.
    dynamics->SetGravity(TVector(0.0f, -9.8f, 0.0f, 0.0f));
    dynamics->OnClusterLoad();
    lifter.rotation = -30.0f;
    Hold(TMachineControls::MoveLeft, 1);
    // Frames enough for the arm to swing down and settle before its position is read.
    RunFrames(240);
    // The arm swings about the pivot to 30 degrees below level, ahead.
    const float* at = &arm->pNode->worldMatrix.m[12];
    // The sine of 30 degrees is 0.5 and its cosine 0.866, which gives the drop below the pivot and
    // the reach along -z. The tolerance leaves room for the drive giving way a little under the
    // load.
    EXPECT_NEAR(at[1], PivotY - ArmReach * 0.5f, 0.1f);
    EXPECT_NEAR(at[2], -ArmReach * 0.866f, 0.1f);
}

TEST_F(LifterTest, ActionClosesOpensAndClosesTheGrabAgain)
{
    dynamics->OnClusterLoad();
    struct TStep
    {
        // The first hinge's target; the second gets the same with the opposite sign, as the jaws
        // move against each other.
        float target1;
        int32_t open;
    };
    // The grab starts open, as the level builds it.
    const TStep steps[] = {{0.4f, 0}, {-0.7f, 1}, {0.4f, 0}};
    for (const TStep& step : steps)
    {
        Press(TMachineControls::Action);
        const NxSpringDesc first = Saved<NxRevoluteJointDesc>(*hinge1).spring;
        const NxSpringDesc second = Saved<NxRevoluteJointDesc>(*hinge2).spring;
        EXPECT_FLOAT_EQ(first.spring, 3000.0f);
        EXPECT_FLOAT_EQ(first.damper, 600.0f);
        EXPECT_FLOAT_EQ(first.targetValue, step.target1);
        EXPECT_FLOAT_EQ(second.spring, 3000.0f);
        EXPECT_FLOAT_EQ(second.damper, 600.0f);
        EXPECT_FLOAT_EQ(second.targetValue, -step.target1);
        EXPECT_EQ(lifter.gear.open, step.open);
        // Both flags are kept and must stay opposite: exactly one of them is 1 after a press.
        EXPECT_EQ(lifter.gear.close, 1 - step.open);
    }
    // Held without a new press: the grab stays as it is.
    Hold(TMachineControls::Action, 2);
    EXPECT_EQ(lifter.gear.close, 1);
}

TEST_F(LifterTest, AutoCenterTogglesTheTractorsSteeringLock)
{
    // -1 switches to the other state, while 1 asks for the centring to be on whatever it was
    // before.
    lifter.SetAutoCenter(*logic, -1);
    EXPECT_EQ(lifter.gear.autocenter, 1);
    // The lock is a bit in the vehicle's attribute and has to follow the flag; otherwise lifter
    // and tractor would disagree.
    EXPECT_NE(vehicle.attribute & TVehicle::SteeringLock, 0u);
    lifter.SetAutoCenter(*logic, -1);
    EXPECT_EQ(lifter.gear.autocenter, 0);
    EXPECT_EQ(vehicle.attribute & TVehicle::SteeringLock, 0u);
    lifter.SetAutoCenter(*logic, 1);
    EXPECT_NE(vehicle.attribute & TVehicle::SteeringLock, 0u);
}

class LifterHintTest : public LifterTest
{
protected:
    // count logs in play in a row at (2 i, 0.5, -10).
    void LogsInPlay(int count)
    {
        for (int i = 0; i < count; ++i)
            LogInstance();
        MakeLogs(count);
        Install();
        // The count must match the entries in trunks, so the logs have to be made before the array
        // is handed over.
        logic->SetArray(TTrunk::TypeId, trunks.data(), count);
        for (TTrunk& log : trunks)
        {
            log.pProp->Activate(2);
            log.Spawn();
            log.Release();
        }
    }
    int PagesShown(int page) const
    {
        // The whole text is compared, so a call with another page or another first number is not
        // counted.
        const std::string call = "ShowTutorialPage 3 " + std::to_string(page);
        return static_cast<int>(std::count(menus.calls.begin(), menus.calls.end(), call));
    }
};

TEST_F(LifterHintTest, SeveralLogsNearTheOperatorAskForPageTwoOnce)
{
    LogsInPlay(3);
    logic->parameters.gametype = 7;
    // The logs lie at x = 0, 2 and 4, about 5 units from the operator, so all three are near
    // enough for the hint.
    operatorNode->SetWorldTransform(Translation(2, 1, -5), TName());
    Hold(TMachineControls::MoveLeft, 3);
    // Three logs over three steps would give nine pages if each were reported; the page already
    // set keeps it at one.
    EXPECT_EQ(PagesShown(2), 1);
    EXPECT_EQ(logic->parameters.tutorialpage, 2);
}

TEST_F(LifterHintTest, AGrabThatClosesOnNothingSaysSoAndOneAroundALogDoesNot)
{
    dynamics->OnClusterLoad();
    LogsInPlay(1);
    const auto warnings = [this] {
        return std::count(menus.calls.begin(), menus.calls.end(), "ShowWarning HUDWarningGrabEmpty");
    };
    // The log lies far from the grab: closing warns.
    Press(TMachineControls::Action);
    EXPECT_EQ(lifter.gear.close, 1);
    EXPECT_EQ(warnings(), 1);
    // Opening says nothing; closing round the log (its axis through the
    // middle between the jaws) neither.
    Press(TMachineControls::Action);
    // Moved while the grab is open, so that the next press closes with the log already between the
    // jaws.
    trunks[0].pBody->pNode->SetWorldTransform(Translation(0, PivotY - 0.5f, -ArmReach), TName());
    Press(TMachineControls::Action);
    EXPECT_EQ(lifter.gear.close, 1);
    EXPECT_EQ(warnings(), 1);
}

TEST_F(LifterHintTest, HintsComeForLogsNearTheOperatorAndNearTheTrailerOnlyInTheLiftersTutorial)
{
    LogsInPlay(1);
    struct TCase
    {
        float fromOperator;
        float fromTrailer;
        int32_t gametype;
        int32_t page;
    };
    // The operator's limit lies between 14 and 16 units and the trailer's between 19 and 21. When
    // both are near, page 3 wins over page 2, and with another game type no page comes at all.
    const TCase cases[] = {
        {14, 100, 7, 2}, {16, 100, 7, 0}, {100, 19, 7, 3}, {100, 21, 7, 0}, {14, 19, 7, 3}, {14, 19, 4, 0},
    };
    const float* log = &logBodies[0]->pNode->worldMatrix.m[12];
    for (const TCase& item : cases)
    {
        // Only one coordinate differs from the log's, so the offset is the whole distance: along x
        // for the operator, along z for the trailer.
        operatorNode->SetWorldTransform(Translation(log[0] + item.fromOperator, log[1], log[2]), TName());
        trailer->pNode->SetWorldTransform(Translation(log[0], log[1], log[2] + item.fromTrailer), TName());
        logic->parameters.gametype = item.gametype;
        // A page left from the case before would be mistaken for this one's result.
        logic->parameters.tutorialpage = 0;
        Hold(TMachineControls::MoveLeft, 1);
        EXPECT_EQ(logic->parameters.tutorialpage, item.page) << item.fromOperator << " " << item.fromTrailer;
    }
}

class LifterSaveTest : public LifterTest
{
protected:
    std::string Save()
    {
        // Neither success nor failure, so the 0 must come from the save.
        int result = -1;
        const std::string bytes = GameLogicTesting::SavedPayload(lifter, result);
        EXPECT_EQ(result, 0);
        return bytes;
    }
    int Load(const std::string& bytes) { return GameLogicTesting::LoadPayload(lifter, bytes); }
};

TEST_F(LifterSaveTest, ThePayloadRoundTripsAndTheJointTakesTheAngleAtTheNextStep)
{
    dynamics->OnClusterLoad();
    // Seven steps of half a degree give the -3.5 expected after loading.
    Hold(TMachineControls::LiftDown, 7);
    Press(TMachineControls::Action);
    const std::string bytes = Save();
    // Four fields of 4 bytes in this order: initialized, rotation, open, close.
    ASSERT_EQ(bytes.size(), 16u);

    // Each saved field is set to another value first, so that a field the load leaves out keeps
    // the wrong one.
    lifter.rotation = 0.0f;
    lifter.gear.open = 1;
    lifter.gear.close = 0;
    lifter.initialized = 0;
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_EQ(lifter.initialized, 1);
    EXPECT_FLOAT_EQ(lifter.rotation, -3.5f);
    EXPECT_EQ(lifter.gear.open, 0);
    EXPECT_EQ(lifter.gear.close, 1);
    Hold(TMachineControls::MoveLeft, 1);
    EXPECT_NEAR(HandDegrees(Saved<NxD6JointDesc>(*hand)), -3.5f, 1e-3f);
}

TEST_F(LifterSaveTest, AStoredAngleOutOfRangeIsBroughtIntoIt)
{
    struct TCase
    {
        float stored;
        float loaded;
        const char* text;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // Numbers beyond a limit are brought to that limit. A NaN or an infinity gives 0, the level
    // arm, since it names no usable side. -80 and 10 load without an error line, so the limits
    // themselves belong to the range.
    const TCase cases[] = {
        {45.0f, TLifter::ArmHigh, "rotation 45 out of range"},
        {-200.0f, TLifter::ArmLow, "rotation -200 out of range"},
        {std::nanf(""), 0.0f, "rotation nan out of range"},
        {infinity, 0.0f, "rotation inf out of range"},
        {-80.0f, TLifter::ArmLow, nullptr},
        {10.0f, TLifter::ArmHigh, nullptr},
    };
    for (const TCase& item : cases)
    {
        lifter.rotation = 0.0f;
        std::string bytes = Save();
        // The rotation follows the 4 bytes of initialized; the rest of the payload stays valid, so
        // only the angle can cause a line.
        bytes.replace(4, 4, GameLogicTesting::FloatBytes(item.stored));
        ASSERT_EQ(Load(bytes), 0) << item.stored;
        EXPECT_FLOAT_EQ(lifter.rotation, item.loaded) << item.stored;
        if (item.text)
        {
            EXPECT_EQ(LogLinesAt(90, std::string("TLifter::OnLoadGame(): error: ") + item.text).size(), 1u);
        }
    }
    EXPECT_EQ(LogLinesAt(90, "TLifter::OnLoadGame(): error: rotation -80 out of range").size(), 0u);
    EXPECT_EQ(LogLinesAt(90, "TLifter::OnLoadGame(): error: rotation 10 out of range").size(), 0u);
}

TEST_F(LifterSaveTest, AShortTransferLogsItsField)
{
    const std::string whole = Save();
    // Each size is the offset of the named field: the fields before it fit whole and not one byte
    // of this one does.
    const std::pair<int, const char*> cases[] = {
        {0, "initialized"}, {4, "rotation"}, {8, "open"}, {12, "close"},
    };
    for (const auto& [size, field] : cases)
    {
        GameLogicTesting::TBoundedStream stream(size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(lifter.OnSaveGame(context), 1) << field;
        EXPECT_EQ(
            LogLinesAt(90, std::string("TLifter::OnSaveGame(): error: save context write error (") + field + ")").size(),
            1u);
        // The load gets a payload cut at the same place and must name the same field.
        EXPECT_EQ(Load(whole.substr(0, static_cast<size_t>(size))), 1) << field;
        EXPECT_EQ(
            LogLinesAt(90, std::string("TLifter::OnLoadGame(): error: load context read error (") + field + ")").size(),
            1u);
    }
}

} // namespace
