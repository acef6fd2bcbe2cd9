/*
 * Exercises TVehicle one method at a time, without a step of the whole vehicle. The fixture
 * installs the engine core and builds a fresh vehicle with no body, wheels or nodes. Tests write
 * its fields directly, call a method, and read the result back from the same fields. Control
 * requests travel through the attribute bits: ApplyInput turns an input record into bits, and the
 * drive, brake and gear methods read and change them. State stays in the vehicle between calls, so
 * a test that runs several cases must set every field its method reads.
 */
#include "EngineCoreFixture.h"
#include "FatalMatcher.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/TLight.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/TLensFlare.h"
#include "qgame/vehicles/TVehicle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TVehicleTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        // The qualified call goes past the level of EngineCoreTest, so the core is installed here
        // by the next line. The vehicle comes last because it is built with the core in place.
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        vehicle = std::make_unique<TVehicle>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the vehicle is destroyed while the engine core still exists.
        vehicle.reset();
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // Applies the record (held, second word).
    void Input(uint16_t held, uint16_t second = 0)
    {
        // The first word carries the keys, the second the toggles and light switches. Leaving the
        // second word out therefore means that no toggle was pressed.
        const uint16_t record[2] = {held, second};
        vehicle->ApplyInput(record);
    }

    // Refers into the current vehicle, so a change made through it is what the next method call
    // reads.
    TDrivingParam& Drive() { return vehicle->drivingParam; }

    std::unique_ptr<TVehicle> vehicle;
};

TEST_F(TVehicleTest, TheBlockAndThePrototypeHoldTheDefaults)
{
    const TDrivingParam& p = Drive();
    EXPECT_EQ(p.gear, 0);
    EXPECT_FLOAT_EQ(p.maxForwardSpeed, 20.0f);
    EXPECT_FLOAT_EQ(p.handbrakeTorque, 1000.0f);
    EXPECT_FLOAT_EQ(p.aGear[0].torque, 35.0f);
    EXPECT_FLOAT_EQ(p.aGear[0].maxSpeed, 30.0f);
    EXPECT_FLOAT_EQ(p.aGear[3].torque, 10.0f);
    // One gear is in use although the array has four entries, and the unused ones are filled too,
    // as the torque of entry 3 shows.
    EXPECT_EQ(p.gearCount, 1);
    // The curve has a type but no points. The count must stay 0, since GetSpeedInclineFactor stops
    // fatally on a curve with points.
    EXPECT_EQ(p.inclineCurve.type, 1);
    EXPECT_EQ(p.inclineCurve.count, 0);
    EXPECT_FLOAT_EQ(p.speedLimitFactor, 1.0f);
    EXPECT_EQ(vehicle->vehicleEngineType, 10);
    EXPECT_EQ(vehicle->enabled, 1);
    EXPECT_EQ(vehicle->manualControl, 1);
    EXPECT_EQ(vehicle->typeName, TName("TVehicle"));
    EXPECT_FLOAT_EQ(vehicle->sound.loadTorqueScale, 4.0f);
    EXPECT_EQ(vehicle->sound.enabled, 0);

    TClassDescription& description = TVehicle::GetDescription();
    EXPECT_EQ(description.GetTypeId(), 116);
    EXPECT_NE(description.GetPrototype(), nullptr);
    // The node, the seven bodies, the joint, the wheel shapes, the six light
    // lists and the sounds.
    EXPECT_EQ(description.GetFieldCount(), 17);
}

TEST_F(TVehicleTest, GearsAreReadWithinTheFourEntries)
{
    TDrivingParam& p = Drive();
    p.aGear[0].torque = 1.0f;
    p.aGear[3].torque = 4.0f;
    struct TGearCase
    {
        int32_t gear;
        float torque;
        float gearTorque;
    };
    // Gears count from 1, so gear 1 reads aGear[0] and gear 4 reads aGear[3]. Gear 0 and values
    // outside the array fall back to the first entry, and GearTorque then doubles it: gear 5 gives
    // 2 x 1 = 2. The gear is held to the array, not to gearCount, which is still 1 here.
    const TGearCase cases[] = {{0, 1.0f, 2.0f}, {1, 1.0f, 1.0f}, {4, 4.0f, 4.0f}, {5, 1.0f, 2.0f}, {-3, 1.0f, 2.0f}};
    for (const TGearCase& c : cases)
    {
        p.gear = c.gear;
        EXPECT_FLOAT_EQ(p.GearEntry(c.gear).torque, c.torque) << c.gear;
        EXPECT_FLOAT_EQ(vehicle->GearTorque(), c.gearTorque) << c.gear;
    }
    // GearTotal holds the stored count to 0-4, so a loop over it stays inside aGear: -1 becomes 0
    // and 9 becomes 4.
    for (const auto& [count, held] : {std::pair{-1, 0}, {0, 0}, {3, 3}, {9, 4}})
    {
        p.gearCount = count;
        EXPECT_EQ(p.GearTotal(), held) << count;
    }
}

TEST_F(TVehicleTest, EachInputBitSetsItsAttributeAndReleaseBits)
{
    struct TInputCase
    {
        uint16_t held;
        uint16_t second;
        uint32_t attribute;
        uint32_t release;
    };
    // With no key held, all three controls are queued for release. ApplyInput only collects these
    // bits; the vehicle's Update clears the matching attributes after its step.
    const uint32_t allReleased = TVehicle::Throttle | TVehicle::Brake | TVehicle::Steering;
    // A held key takes its own control out of the release set. Steer keys differ: SteerLeft is set
    // and queued for release at once, so it lasts one step unless the next input sets it again. In
    // the second word, 0x10 sets the light bit directly, while 0x20 only queues its release.
    const TInputCase cases[] = {
        {0x0000, 0x00, 0, allReleased},
        {0x0001, 0x00, TVehicle::SteerLeft, TVehicle::Throttle | TVehicle::Brake | TVehicle::SteerLeft},
        {0x0008, 0x00, TVehicle::SteerRight, TVehicle::Throttle | TVehicle::Brake | TVehicle::SteerRight},
        {0x0040, 0x00, TVehicle::Throttle, TVehicle::Brake | TVehicle::Steering},
        {0x0200, 0x00, TVehicle::ReverseRequest, TVehicle::Throttle | TVehicle::Steering},
        // The handbrake's held bit; its pressed bit alone does nothing.
        {0x1000, 0x00, TVehicle::Handbrake, allReleased},
        {0x2000, 0x00, 0, allReleased},
        {0x0000, 0x02, TVehicle::Handbrake | TVehicle::HandbrakeLatched, allReleased},
        {0x0000, 0x10, TVehicle::FrontLights, allReleased},
        {0x0000, 0x20, 0, allReleased | TVehicle::FrontLights},
    };
    for (const TInputCase& c : cases)
    {
        // Both words are cleared for each row, because ApplyInput keeps latched bits: the
        // handbrake latched by 0x02 would otherwise show up in the light rows after it.
        vehicle->attribute = 0;
        vehicle->releaseBits = 0;
        Input(c.held, c.second);
        EXPECT_EQ(vehicle->attribute, c.attribute) << std::hex << c.held << " " << c.second;
        EXPECT_EQ(vehicle->releaseBits, c.release) << std::hex << c.held << " " << c.second;
    }
}

TEST_F(TVehicleTest, BackInputAsksToReverseAtWalkingSpeedAndBrakesAbove)
{
    // 0.5 still counts as slow enough to reverse and 0.6 does not, so the same key gives a reverse
    // request or a brake depending on speed.
    Drive().speed = 0.5f;
    Input(TVehicle::HeldDown);
    EXPECT_EQ(vehicle->attribute, TVehicle::ReverseRequest);
    // The request from the first input would stay set, and the comparison below covers the whole
    // word.
    vehicle->attribute = 0;
    Drive().speed = 0.6f;
    Input(TVehicle::HeldDown);
    EXPECT_EQ(vehicle->attribute, TVehicle::Brake);
}

TEST_F(TVehicleTest, TogglesFlipAndAHeldHandbrakeStaysOn)
{
    Input(0, TVehicle::PressedToggleHandbrake);
    EXPECT_EQ(vehicle->attribute & (TVehicle::Handbrake | TVehicle::HandbrakeLatched),
              TVehicle::Handbrake | TVehicle::HandbrakeLatched);
    // Latched: it stays without the key.
    Input(0);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Handbrake);
    // The second press must clear both bits. If the latch stayed behind, the handbrake would
    // survive an input without its key.
    Input(0, TVehicle::PressedToggleHandbrake);
    EXPECT_EQ(vehicle->attribute & (TVehicle::Handbrake | TVehicle::HandbrakeLatched), 0u);
    // Held over several frames, the handbrake brakes every one.
    for (int frame = 0; frame < 3; ++frame)
    {
        Input(TVehicle::HeldHandbrake);
        EXPECT_TRUE(vehicle->attribute & TVehicle::Handbrake) << frame;
    }
    // Without the latch, the handbrake goes off in ApplyInput itself as soon as the key is up. It
    // doesn't wait for the release bits.
    Input(0);
    EXPECT_FALSE(vehicle->attribute & TVehicle::Handbrake);

    Input(0, TVehicle::PressedToggleLights);
    EXPECT_TRUE(vehicle->attribute & TVehicle::FrontLights);
    Input(0, TVehicle::PressedToggleLights);
    EXPECT_FALSE(vehicle->attribute & TVehicle::FrontLights);

    vehicle->td = 2.0f;
    Input(TVehicle::PressedLeft);
    EXPECT_FLOAT_EQ(vehicle->td, 0.0f);
}

TEST_F(TVehicleTest, ADisabledVehicleTakesNoInput)
{
    vehicle->enabled = 0;
    // Even an empty record would fill releaseBits on an enabled vehicle, so zero in both words
    // shows that ApplyInput leaves before touching either.
    Input(0xFFFF, 0xFF);
    EXPECT_EQ(vehicle->attribute, 0u);
    EXPECT_EQ(vehicle->releaseBits, 0u);
}

TEST_F(TVehicleTest, ThrottleWithAPendingReverseRequestHoldsReversesAndBrakes)
{
    // The three calls build on each other. Accelerate answers the pending request with a hold
    // brake of 40 and the Brake bit, DriveBack sets a negative drive torque, and ApplyBrake
    // replaces the hold torque with 50 and exchanges ReverseRequest for Reversing.
    vehicle->attribute = TVehicle::ReverseRequest;
    vehicle->Accelerate();
    EXPECT_FLOAT_EQ(Drive().currentBrakeTorque, 40.0f);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Brake);
    vehicle->DriveBack();
    EXPECT_FLOAT_EQ(Drive().driveTorque, -25.0f);
    vehicle->ApplyBrake();
    EXPECT_FLOAT_EQ(Drive().currentBrakeTorque, 50.0f);
    EXPECT_FALSE(vehicle->attribute & TVehicle::ReverseRequest);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Reversing);

    // The foot brake grows with the gear from gear 2.
    Drive().gear = 3;
    vehicle->ApplyBrake();
    // 3 x 0.25 + 1 = 1.75, and 1.75 x 50 = 87.5. In gear 0 above, the torque was the plain 50.
    EXPECT_FLOAT_EQ(Drive().currentBrakeTorque, (3 * 0.25f + 1.0f) * 50.0f);
}

TEST_F(TVehicleTest, SpeedFactorsFallFromEightyFivePercentOfTheLimit)
{
    struct TFactorCase
    {
        float share;
        float factor;
    };
    // Above 85 % the factor is (1 - share) / 0.15. It reaches 0 at the limit and turns negative
    // beyond it: a share of 1.1 gives -0.1 / 0.15 = -2/3.
    const TFactorCase cases[] = {{0.85f, 1.0f}, {1.0f, 0.0f}, {1.1f, -2.0f / 3.0f}};
    for (const TFactorCase& c : cases)
    {
        Drive().speed = c.share * 20.0f;
        EXPECT_NEAR(vehicle->ForwardSpeedFactor(), c.factor, 1e-4f) << c.share;
        // Reverse speed is negative and measured against its own limit of 5, so -4.25 still gives
        // 1 and -5 gives 0.
        Drive().speed = -c.share * 5.0f;
        EXPECT_NEAR(vehicle->ReverseSpeedFactor(), c.factor, 1e-4f) << c.share;
    }
    // The limit factor scales the forward limit.
    Drive().speedLimitFactor = 0.5f;
    // The limit is now 20 x 0.5 = 10, so a speed of 10 sits exactly on it.
    Drive().speed = 10.0f;
    EXPECT_NEAR(vehicle->ForwardSpeedFactor(), 0.0f, 1e-5f);
}

TEST_F(TVehicleTest, ZeroLimitsNeverDivide)
{
    TDrivingParam& p = Drive();
    // A zero limit counts as no limit: the speed factors return 1 instead of dividing by it.
    p.maxForwardSpeed = 0.0f;
    p.maxReverseSpeed = 0.0f;
    p.maxIncline = 0.0f;
    p.speed = 5.0f;
    p.incline = 10.0f;
    EXPECT_FLOAT_EQ(vehicle->ForwardSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(vehicle->ReverseSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(vehicle->GetSpeedInclineFactor(), 1.0f);
    vehicle->SteerTowards(1.0f, 0.1f);
    // With no forward limit to compare against, the steer rate isn't reduced: 30 per second for
    // 0.1 s is 3.
    EXPECT_FLOAT_EQ(p.steer, 30.0f * 0.1f);
    p.maxSteer = 0.0f;
    p.steer = 0.0f;
    vehicle->SteerTowards(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(p.steer, 0.0f);
}

TEST_F(TVehicleTest, TheSteerRateFallsWithSpeedAndNeverPassesTheLimit)
{
    TDrivingParam& p = Drive();
    p.speed = 1.1f * p.maxForwardSpeed;
    vehicle->SteerTowards(1.0f, 0.1f);
    // Above the speed limit the rate drops to 0.4: 0.4 x 30 x 0.1 = 1.2. At half the limit, below,
    // the full step of 3 applies.
    EXPECT_NEAR(p.steer, 0.4f * 30.0f * 0.1f, 1e-5f);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Steering);
    p.steer = 0.0f;
    p.speed = 0.5f * p.maxForwardSpeed;
    vehicle->SteerTowards(-1.0f, 0.1f);
    EXPECT_NEAR(p.steer, -3.0f, 1e-5f);
    // Twenty steps of 3 would reach -63 from -3, so the result shows the clamp at -30. The thirty
    // steps back would likewise overshoot +30.
    for (int i = 0; i < 20; ++i)
        vehicle->SteerTowards(-1.0f, 0.1f);
    EXPECT_FLOAT_EQ(p.steer, -30.0f);
    for (int i = 0; i < 30; ++i)
        vehicle->SteerTowards(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(p.steer, 30.0f);
}

TEST_F(TVehicleTest, TheInclineFactorFollowsItsCases)
{
    struct TInclineCase
    {
        uint32_t attribute;
        float incline;
        float factor;
    };
    // MaxIncline 30.
    const TInclineCase cases[] = {
        {TVehicle::Throttle, -10.0f, 1.0f},
        {TVehicle::Throttle, 15.0f, 1.5f},
        {TVehicle::Throttle, 29.0f, (30.0f - 29.0f) / 1.5f},
        {TVehicle::Throttle, 30.0f, 0.0f},
        {TVehicle::Throttle, 33.0f, -2.0f},
        {TVehicle::Reversing, -15.0f, 2.0f},
        {TVehicle::Reversing, -29.0f, 1.0f},
        {0, 15.0f, 1.0f},
    };
    for (const TInclineCase& c : cases)
    {
        vehicle->attribute = c.attribute;
        Drive().incline = c.incline;
        EXPECT_NEAR(vehicle->GetSpeedInclineFactor(), c.factor, 1e-4f) << c.attribute << " " << c.incline;
    }
}

TEST_F(TVehicleTest, AnInclineCurveWithPointsIsFatal)
{
    // One point is enough to end in the fatal error. BuildVehicles refuses such curves earlier,
    // with a content error.
    Drive().inclineCurve.count = 1;
    EXPECT_FATAL(vehicle->GetSpeedInclineFactor(), "TVehicle::GetSpeedInclineFactor", "unimplemented");
}

TEST_F(TVehicleTest, GearChoicesOfTrackedAndWheeledVehicles)
{
    TDrivingParam& p = Drive();
    p.gearCount = 2;
    p.aGear[0] = {35.0f, 0.0f, 5.0f};
    p.aGear[1] = {10.0f, 4.0f, 10.0f};

    // Tracked: no throttle or steering is gear 0; pivoting never drops below 1.
    p.gear = 2;
    p.speed = 3.0f;
    vehicle->ChooseTrackedGear();
    EXPECT_EQ(p.gear, 0);
    // Steering alone keeps a tracked vehicle in gear 1 even at speed 0, whether it comes up from 0
    // or down from 2.
    vehicle->attribute = TVehicle::Steering;
    p.speed = 0.0f;
    vehicle->ChooseTrackedGear();
    EXPECT_EQ(p.gear, 1);
    p.gear = 2;
    vehicle->ChooseTrackedGear();
    EXPECT_EQ(p.gear, 1);
    vehicle->attribute = TVehicle::Throttle;
    // 6 is above the first entry's 5, so the choice moves up to gear 2, the highest that gearCount
    // allows.
    p.speed = 6.0f;
    vehicle->ChooseTrackedGear();
    EXPECT_EQ(p.gear, 2);

    // Wheeled: standstill is gear 0, the first throttle step takes gear 1.
    vehicle->attribute = 0;
    p.speed = 0.005f;
    vehicle->ChooseWheeledGear();
    EXPECT_EQ(p.gear, 0);
    vehicle->attribute = TVehicle::Throttle;
    p.speed = 1.0f;
    vehicle->ChooseWheeledGear();
    EXPECT_EQ(p.gear, 1);
    p.speed = 6.0f;
    vehicle->ChooseWheeledGear();
    EXPECT_EQ(p.gear, 2);
    // Reversing keeps the gear; a gear from a save outside 0-4 counts as 0.
    p.speed = -3.0f;
    vehicle->ChooseWheeledGear();
    EXPECT_EQ(p.gear, 2);
    // Taken as gear 0, the stray value follows the same path as a start from standstill, so
    // throttle leads to gear 1.
    p.gear = 77;
    p.speed = 1.0f;
    vehicle->ChooseWheeledGear();
    EXPECT_EQ(p.gear, 1);
}

TEST_F(TVehicleTest, LightSettersSwitchTheirNodesOnceAndSkipWhatIsMissing)
{
    TNode lampNode;
    TNode flareNode;
    TLight lamp;
    lamp.pNode = &lampNode;
    TLensFlare flare;
    flare.pNode = &flareNode;
    // The setters act on the node behind each lamp and flare, so both nodes start disabled to make
    // the switching visible.
    lampNode.flags &= ~TNode::FlagEnabled;
    flareNode.flags &= ~TNode::FlagEnabled;
    vehicle->aFrontLightNode[0] = &lamp;
    // The count covers this empty slot, so the setter has to step over null entries rather than
    // stop at the count.
    vehicle->aFrontLightNode[1] = nullptr;
    vehicle->frontLightCount = 2;
    vehicle->aFrontLightLensFlare[0] = &flare;
    // A count from the data beyond the list is held to it.
    vehicle->frontFlareCount = 1000;
    vehicle->SetFrontLights(1);
    EXPECT_TRUE(lampNode.flags & TNode::FlagEnabled);
    EXPECT_TRUE(flareNode.flags & TNode::FlagEnabled);
    EXPECT_EQ(vehicle->frontlights, 1);
    // Unchanged: nothing is switched.
    lampNode.flags &= ~TNode::FlagEnabled;
    // frontlights already holds 1, so the call returns without touching the nodes and the flag
    // cleared by hand stays cleared.
    vehicle->SetFrontLights(1);
    EXPECT_FALSE(lampNode.flags & TNode::FlagEnabled);
    vehicle->SetFrontLights(0);
    EXPECT_FALSE(flareNode.flags & TNode::FlagEnabled);

    // The argument acts as a switch through its sign: a positive value sets the bit, a negative
    // one clears it.
    vehicle->SetSteeringLock(3.0f);
    EXPECT_TRUE(vehicle->attribute & TVehicle::SteeringLock);
    vehicle->SetSteeringLock(-1.0f);
    EXPECT_FALSE(vehicle->attribute & TVehicle::SteeringLock);
}

} // namespace
