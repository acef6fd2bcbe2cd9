#include "EngineCoreFixture.h"
#include "VehicleTestDynamics.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "qgame/vehicles/TVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Keeps the vector it is handed.
class TTrackCaptureParameter : public TShaderParameter
{
public:
    void SetVector(const float* vector) override { values.assign(vector, vector + 4); }
    std::vector<float> values;
};

class TVehicleDriveTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        vehicle = std::make_unique<TVehicle>();
    }
    void TearDown() override
    {
        vehicle.reset();
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    std::unique_ptr<TVehicle> vehicle;
};

TEST_F(TVehicleDriveTest, AStepWithAPendingReverseRequestHoldsReversesAndBrakesAtOnce)
{
    vehicle->attribute = TVehicle::Throttle | TVehicle::ReverseRequest;
    vehicle->Update(0.1f, 1);
    // The foot brake replaced the hold brake and cleared the request; the
    // wheel step then let the reverse torque stand at rest.
    EXPECT_FLOAT_EQ(vehicle->drivingParam.currentBrakeTorque, 50.0f);
    EXPECT_FALSE(vehicle->attribute & TVehicle::ReverseRequest);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Reversing);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Brake);
    EXPECT_EQ(vehicle->driveback, static_cast<int32_t>(TVehicle::Reversing));
    EXPECT_EQ(vehicle->braking, static_cast<int32_t>(TVehicle::Brake));
}

TEST_F(TVehicleDriveTest, ReleaseBitsClearTheirControlsAfterTheStep)
{
    vehicle->attribute = TVehicle::Throttle | TVehicle::Brake | TVehicle::Reversing | TVehicle::SteerLeft;
    vehicle->releaseBits = TVehicle::Brake | TVehicle::SteerLeft;
    vehicle->drivingParam.speed = 3.0f;
    vehicle->Update(0.1f, 1);
    EXPECT_EQ(vehicle->attribute & (TVehicle::Brake | TVehicle::Reversing | TVehicle::SteerLeft), 0u);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Throttle);
    EXPECT_EQ(vehicle->releaseBits, 0u);
    // Steering left this step took td up by dt.
    EXPECT_FLOAT_EQ(vehicle->td, 0.1f);
    EXPECT_GT(vehicle->drivingParam.steer, 0.0f);
}

TEST_F(TVehicleDriveTest, WithoutManualControlOnlyTheLightBitSurvives)
{
    vehicle->manualControl = 0;
    vehicle->attribute = TVehicle::Throttle | TVehicle::Steering | TVehicle::FrontLights | TVehicle::SteerRight;
    vehicle->Update(0.1f, 1);
    EXPECT_EQ(vehicle->attribute, TVehicle::FrontLights);
}

TEST_F(TVehicleDriveTest, ADisabledVehicleOnlySwitchesItsLights)
{
    vehicle->attribute = TVehicle::Throttle | TVehicle::Brake;
    vehicle->Update(0.1f, 0);
    EXPECT_EQ(vehicle->stoplights, 1);
    EXPECT_FLOAT_EQ(vehicle->drivingParam.driveTorque, 0.0f);
    EXPECT_EQ(vehicle->attribute, TVehicle::Throttle | TVehicle::Brake);
}

TEST_F(TVehicleDriveTest, TrackOffsetsWrapAboveOneAndKeepFallingBelowZero)
{
    vehicle->vehicleType = TVehicle::Tracked;
    vehicle->wheelCount = 2;
    vehicle->aWheel[0] = {TVehicleWheel::Steered | TVehicleWheel::LeftTrack, 1.0f, 1.0f, 1.0f};
    vehicle->aWheel[1] = {TVehicleWheel::Steered | TVehicleWheel::RightTrack, 1.0f, 1.0f, 1.0f};
    // Without wheel shapes the track speeds stay at the limit (20 km/h):
    // each wheel's step scrolls both tracks by -20 x dt x 0.005.
    vehicle->leftTrackOffset = 0.05f;
    vehicle->rightTrackOffset = 0.05f;
    vehicle->UpdateDrive(0.5f);
    EXPECT_NEAR(vehicle->leftTrackOffset, 0.05f - 0.1f, 1e-5f);
    EXPECT_NEAR(g_TrackOffsets.x, vehicle->leftTrackOffset, 1e-6f);
    EXPECT_NEAR(g_TrackOffsets.y, vehicle->rightTrackOffset, 1e-6f);
    vehicle->UpdateDrive(10.0f);
    EXPECT_NEAR(vehicle->leftTrackOffset, -0.05f - 2.0f, 1e-4f);

    vehicle->drivingParam.maxForwardSpeed = -20.0f;
    vehicle->leftTrackOffset = 0.995f;
    vehicle->UpdateDrive(0.1f);
    // Each wheel's step adds 0.01: 1.005 passes 1 and wraps, then 0.015.
    EXPECT_NEAR(vehicle->leftTrackOffset, 0.015f, 1e-5f);

    TPluginRegistry* previous = g_PluginRegistry;
    g_PluginRegistry = TrackedNew<TPluginRegistry>();
    TPlugin* plugin = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TTrackShaderParameters"));
    ASSERT_NE(plugin, nullptr);
    TTrackCaptureParameter parameter;
    static_cast<TShaderParameterPlugin*>(plugin)->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.values,
              (std::vector<float>{vehicle->leftTrackOffset, vehicle->rightTrackOffset, 0.0f, 0.0f}));
    TrackedDelete(g_PluginRegistry);
    g_PluginRegistry = previous;
}

TEST_F(TVehicleDriveTest, MissingBodiesAndShapesAreSkipped)
{
    vehicle->vehicleType = TVehicle::Articulated;
    vehicle->wheelCount = 99;
    vehicle->aWheel[0] = {TVehicleWheel::Steered | TVehicleWheel::Driven | TVehicleWheel::Braked, 1, 1, 1};
    vehicle->attribute = TVehicle::Throttle;
    vehicle->drivingParam.speed = 5.0f;
    vehicle->Update(0.1f, 1);
    // Without a body the vehicle stands still and level.
    EXPECT_FLOAT_EQ(vehicle->drivingParam.speed, 0.0f);
    EXPECT_FLOAT_EQ(vehicle->drivingParam.incline, 0.0f);
    EXPECT_EQ(vehicle->drivingParam.gear, 0);
    vehicle->StoreStartPosition();
    vehicle->ResetToStartPosition();
}

TEST_F(TVehicleDriveTest, TheDriveJointTakesTheSteerOrTurnsBackUnderTheSteeringLock)
{
    TVehicleTestJoint joint;
    vehicle->vehicleType = TVehicle::Articulated;
    vehicle->pDriveJoint = &joint;
    struct TMotorCase
    {
        uint32_t attribute;
        float steer;
        float angle;
        bool called;
        float velocity;
    };
    // Without steer input the steer returns by 30 x 0.1 = 3 first.
    const TMotorCase cases[] = {
        // Under the lock without steer input: back towards the centre at
        // -angle / 45.
        {TVehicle::SteeringLock, 0.0f, 9.0f, true, -0.2f},
        {TVehicle::SteeringLock, 0.0f, -22.5f, true, 0.5f},
        // At the centre nothing is asked of the joint.
        {TVehicle::SteeringLock, 0.0f, 0.0f, false, 0.0f},
        // Without the lock the motor takes the steer value.
        {0, 10.0f, 9.0f, true, 7.0f},
        // Steer input under the lock steers too: 5 + 30 x 0.1, held at 30.
        {TVehicle::SteeringLock | TVehicle::SteerLeft, 5.0f, 9.0f, true, 8.0f},
    };
    for (const TMotorCase& c : cases)
    {
        joint.motor.clear();
        joint.angle = c.angle;
        vehicle->attribute = c.attribute;
        vehicle->drivingParam.steer = c.steer;
        vehicle->Update(0.1f, 1);
        ASSERT_EQ(joint.motor.size(), c.called ? 1u : 0u) << c.angle;
        if (!c.called)
            continue;
        EXPECT_NEAR(joint.motor[0].velocity, c.velocity, 1e-5f) << c.angle;
        // The joint keeps its force limit and free-spin setting.
        EXPECT_EQ(joint.motor[0].maxForce, -1.0f);
        EXPECT_EQ(joint.motor[0].freeSpin, -1.0f);
    }
    // A wheeled or tracked vehicle never drives the joint.
    joint.motor.clear();
    vehicle->vehicleType = 0;
    vehicle->Update(0.1f, 1);
    EXPECT_TRUE(joint.motor.empty());
}

TEST_F(TVehicleDriveTest, TheStabiliserTakesYawMomentumAwayOverTd)
{
    std::vector<std::string> events;
    TVehicleTestBody body(events, "body");
    vehicle->pBody = &body;
    vehicle->vehicleType = TVehicle::Tracked;
    vehicle->wheelCount = 1;
    vehicle->aWheel[0] = {TVehicleWheel::Steered | TVehicleWheel::LeftTrack, 1.0f, 1.0f, 1.0f};
    struct TStabiliserCase
    {
        float td;
        float yaw;
        float dt;
        float yawAfter;
        float tdAfter;
    };
    const TStabiliserCase cases[] = {
        // td 0 takes the whole yaw momentum at once, without a division.
        {0.0f, 5.0f, 0.1f, 0.0f, -0.1f},
        // td grows by a fifth first; the step is dt / td of the momentum,
        // at least 0.3.
        {1.0f, 2.0f, 0.1f, 1.7f, 1.1f},
        {0.5f, -1.0f, 0.5f, -1.0f + 0.5f / 0.6f, 0.1f},
        // td is held at 3; the step never passes zero.
        {10.0f, 0.1f, 0.1f, 0.0f, 2.9f},
    };
    for (const TStabiliserCase& c : cases)
    {
        vehicle->attribute = 0;
        vehicle->td = c.td;
        body.state[3] = TVector(0.5f, c.yaw, -0.5f, 1.0f);
        vehicle->UpdateDrive(c.dt);
        EXPECT_NEAR(body.state[3].y, c.yawAfter, 1e-5f) << c.td;
        EXPECT_NEAR(vehicle->td, c.tdAfter, 1e-5f) << c.td;
        EXPECT_TRUE(std::isfinite(body.state[3].y));
        // Only the yaw changes.
        EXPECT_EQ(body.state[3].x, 0.5f);
        EXPECT_EQ(body.state[3].z, -0.5f);
    }
    // Without yaw momentum the body is left alone.
    body.angularMomentumSets = 0;
    body.state[3] = TVector(1.0f, 0.0f, 1.0f, 1.0f);
    vehicle->td = 1.0f;
    vehicle->UpdateDrive(0.1f);
    EXPECT_EQ(body.angularMomentumSets, 0);
    EXPECT_NEAR(vehicle->td, 1.2f, 1e-6f);
    // A turn does not stabilise.
    body.state[3] = TVector(0.0f, 2.0f, 0.0f, 1.0f);
    vehicle->attribute = TVehicle::Throttle | TVehicle::Steering;
    vehicle->UpdateDrive(0.1f);
    EXPECT_EQ(body.state[3].y, 2.0f);
}

} // namespace
