// Machines driven end to end on the physics stand-in.
#include "VehiclePhysicsFixture.h"

#include "platform/physx/NxWheelShape.h"

#include <algorithm>

namespace {

constexpr uint16_t Forward = TVehicle::HeldUp;
constexpr uint16_t Back = TVehicle::HeldDown;
constexpr uint16_t Left = TVehicle::HeldLeft;

class WheeledVehicleTest : public VehiclePhysicsTest
{
protected:
    // A box car facing +z: steered and braked front wheels, driven and
    // braked rear wheels, the left ones at +x.
    void MakeCar(float topSpeed, float torque)
    {
        TNxDynamicsBody& car = MakeChassis(0, 1.0f, 0, 1.0f, 2.0f, 100.0f);
        vehicle->pBody = &car;
        const uint32_t front = TVehicleWheel::Steered | TVehicleWheel::Braked;
        const uint32_t rear = TVehicleWheel::Driven | TVehicleWheel::Braked;
        AddWheel(car, 0.9f, 1.5f, front);
        AddWheel(car, -0.9f, 1.5f, front);
        AddWheel(car, 0.9f, -1.5f, rear);
        AddWheel(car, -0.9f, -1.5f, rear);
        TDrivingParam& p = vehicle->drivingParam;
        p.maxForwardSpeed = topSpeed;
        p.gearCount = 1;
        p.aGear[0] = {torque, 0.0f, 100.0f};
        Start();
    }
};

TEST_F(WheeledVehicleTest, ACarAcceleratesAndSettlesBelowItsTopSpeed)
{
    const float b = 10.0f;
    MakeCar(b, 80.0f);
    EXPECT_NEAR(vehicle->drivingParam.speed, 0.0f, 0.5f);
    Drive(30, Forward);
    const float early = vehicle->drivingParam.speed;
    EXPECT_GT(early, 1.0f);
    EXPECT_EQ(vehicle->drivingParam.gear, 1);
    Drive(150, Forward);
    EXPECT_GT(vehicle->drivingParam.speed, early);
    // Past 0.85 b the torque falls to nothing at b: over the last second
    // the speed stays in that band.
    float lowest = b, sum = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        Drive(1, Forward);
        lowest = std::min(lowest, vehicle->drivingParam.speed);
        sum += vehicle->drivingParam.speed;
    }
    // The stand-in's wheels hold the car a few thousandths above b, where
    // the torque is all but 0.
    EXPECT_GE(lowest, 0.85f * b);
    EXPECT_LE(sum / 60.0f, 1.001f * b);
    EXPECT_LE(vehicle->drivingParam.speed, 1.001f * b);
    EXPECT_GT(Position(*vehicle->pBody).z, 2.0f);
}

// The levels' tractors face their node's -z, where their steered wheels
// are: the incline that scales the torque is still the nose's pitch.
TEST_F(WheeledVehicleTest, TheInclineIsTheNosesPitchWhicheverWayTheBodyFaces)
{
    for (float nose : {1.0f, -1.0f})
    {
        vehicle = std::make_unique<TVehicle>();
        TNxDynamicsBody& car = MakeChassis(0, 1.0f, 10.0f * nose, 1.0f, 2.0f, 100.0f);
        vehicle->pBody = &car;
        AddWheel(car, 0.9f, 1.5f * nose, TVehicleWheel::Steered);
        AddWheel(car, 0.9f, -1.5f * nose, TVehicleWheel::Driven);
        for (float pitch : {10.0f, -10.0f})
        {
            // The nose, along nose x z, raised by the pitch.
            const float s = std::sin(pitch / 57.29578f), c = std::cos(pitch / 57.29578f);
            TMatrix pose(1.0f);
            pose.SetRow(1, TVector(0.0f, c, -nose * s, 0.0f));
            pose.SetRow(2, TVector(0.0f, nose * s, c, 0.0f));
            pose.SetRow(3, TVector(0.0f, 1.0f, 10.0f * nose, 1.0f));
            car.pNode->SetWorldTransform(pose, TName());
            vehicle->Update(Frame, 1);
            EXPECT_NEAR(vehicle->drivingParam.incline, pitch, 0.01f) << "nose " << nose;
        }
    }
}

TEST_F(WheeledVehicleTest, ACarStopsReversesFromRestAndTurnsLeft)
{
    MakeCar(15.0f, 80.0f);
    TDynamicsBody& car = *vehicle->pBody;
    Drive(90, Forward);
    ASSERT_GT(vehicle->drivingParam.speed, 5.0f);

    // Back input above walking speed is the brake.
    Drive(1, Back);
    EXPECT_TRUE(vehicle->attribute & TVehicle::Brake);
    int frames = 0;
    while (vehicle->drivingParam.speed > TVehicle::ReverseRequestSpeed && frames++ < 180)
        Drive(1, Back);
    Drive(60, 0);
    EXPECT_LT(std::fabs(vehicle->drivingParam.speed), 0.5f);
    EXPECT_LT(Length(car.GetLinearVelocity()), 0.2f);
    EXPECT_EQ(vehicle->reverselights, 0);

    // From rest, back input reverses with the reverse lights on.
    const float stoppedAt = Position(car).z;
    Drive(90, Back);
    EXPECT_LT(vehicle->drivingParam.speed, -1.0f);
    EXPECT_EQ(vehicle->reverselights, 1);
    EXPECT_LT(Position(car).z, stoppedAt - 0.3f);
    Drive(60, 0);
    EXPECT_EQ(vehicle->reverselights, 0);

    // Steer left while driving on.
    const float heading = Heading(car);
    const float x = Position(car).x;
    Drive(120, Forward | Left);
    EXPECT_GT(vehicle->drivingParam.steer, 0.0f);
    EXPECT_GT(Heading(car), heading + 10.0f);
    EXPECT_GT(Position(car).x, x + 0.3f);
}

// A parked car on a slope: gravity leans back along -z by the slope's angle
// (the same as a ground tilted up ahead), so that only the brakes hold it.
struct ParkedCase
{
    const char* name;
    float slopeDegrees;
    uint16_t held;
};

class ParkedCarTest : public WheeledVehicleTest, public ::testing::WithParamInterface<ParkedCase>
{
};

TEST_P(ParkedCarTest, BrakesHoldAParkedCarOnASlope)
{
    const ParkedCase& c = GetParam();
    const float angle = c.slopeDegrees / 57.29578f;
    dynamics->SetGravity(TVector(0, -9.8f * std::cos(angle), -9.8f * std::sin(angle), 0));
    TDrivingParam& p = vehicle->drivingParam;
    p.idleBrakeTorque = 60.0f;
    p.handbrakeTorque = 400.0f;
    MakeCar(10.0f, 80.0f);
    TDynamicsBody& car = *vehicle->pBody;
    const TVector start = Position(car);
    Drive(600, c.held);
    // Ten seconds later it stands within a millimetre of where it was.
    const TVector end = Position(car);
    EXPECT_LT(std::hypot(end.x - start.x, end.z - start.z), 0.001f);
    EXPECT_LT(Length(car.GetLinearVelocity()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Slopes, ParkedCarTest,
                         ::testing::Values(ParkedCase{"IdleBrakeGentleSlope", 5.0f, 0},
                                           ParkedCase{"HandbrakeSteepSlope", 15.0f, TVehicle::HeldHandbrake}),
                         [](const ::testing::TestParamInfo<ParkedCase>& info) { return info.param.name; });

// The log truck as the levels build it, facing +z: a tractor on four
// braked wheels (front steered, rear driven) and, on a ball hitch behind
// it, a trailer whose two braked wheels sit near its back, so that the
// hitch carries the front of its weight. The ground slopes as
// gravity leans: along the truck (-z is downhill) or across it.
struct TruckCase
{
    const char* name;
    float slopeDegrees;
    bool across;
    uint32_t attribute;
    float handbrakeTorque;
    float idleBrakeTorque;
};

class TruckVehicleTest : public VehiclePhysicsTest
{
protected:
    void MakeTruck(const TruckCase& c)
    {
        const float angle = c.slopeDegrees / 57.29578f, lean = -9.8f * std::sin(angle);
        dynamics->SetGravity(TVector(c.across ? lean : 0.0f, -9.8f * std::cos(angle), c.across ? 0.0f : lean, 0));
        TNxDynamicsBody& tractor = MakeChassis(0, 1.0f, 0, 0.9f, 1.7f, 100.0f);
        TNxDynamicsBody& trailer = MakeChassis(0, 1.0f, -5.4f, 1.1f, 3.0f, 60.0f);
        vehicle->pBody = &tractor;
        vehicle->pSecondaryBody = &trailer;
        const uint32_t braked = TVehicleWheel::Braked;
        for (float x : {1.05f, -1.05f})
        {
            Heavy(AddWheel(tractor, x, 1.2f, TVehicleWheel::Steered | braked));
            Heavy(AddWheel(tractor, x, -1.2f, TVehicleWheel::Driven | braked));
            Heavy(AddWheel(trailer, x, -2.0f, braked));
        }
        auto* hitch = static_cast<TNxDynamicsJoint*>(
            dynamics->CreateJoint(&MakeNode(0, 1.3f, -2.2f), TDynamicsJoint::KindSpherical));
        hitch->SetBodyA(&trailer);
        hitch->AttachBodyB(&tractor);
        TDrivingParam& p = vehicle->drivingParam;
        p.maxForwardSpeed = 25.0f;
        p.gearCount = 1;
        p.aGear[0] = {140.0f, 0.0f, 100.0f};
        p.handbrakeTorque = c.handbrakeTorque;
        p.idleBrakeTorque = c.idleBrakeTorque;
        vehicle->attribute = c.attribute;
        Start();
    }
    // The levels' wheels: heavy, so that the brake's hold is what the
    // vehicle's torques make of it.
    static void Heavy(TNxDynamicsGeometry& wheel)
    {
        static_cast<NxWheelShapeDesc*>(wheel.GetShapeDesc(0))->inverseWheelMass = 0.02f;
    }
    // How far each body has gone along the ground since the start.
    struct Moved
    {
        float tractor, trailer;
    };
    Moved Since(const TVector& tractor, const TVector& trailer)
    {
        const auto along = [](const TVector& a, const TVector& b) { return std::hypot(a.x - b.x, a.z - b.z); };
        return {along(Position(*vehicle->pBody), tractor), along(Position(*vehicle->pSecondaryBody), trailer)};
    }
};

class ParkedTruckTest : public TruckVehicleTest, public ::testing::WithParamInterface<TruckCase>
{
};

TEST_P(ParkedTruckTest, BrakesHoldTheParkedTruckAndItsTrailerWhereTheyStand)
{
    const TruckCase& c = GetParam();
    MakeTruck(c);
    const TVector tractor = Position(*vehicle->pBody), trailer = Position(*vehicle->pSecondaryBody);
    // Half a minute later neither body has gone a centimetre.
    Drive(1800, 0);
    const Moved moved = Since(tractor, trailer);
    EXPECT_LT(moved.tractor, 0.01f);
    EXPECT_LT(moved.trailer, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, ParkedTruckTest,
    ::testing::Values(
        TruckCase{"HandbrakeLatched", 8.0f, false, TVehicle::Handbrake | TVehicle::HandbrakeLatched, 1000.0f, 20.0f},
        TruckCase{"HandbrakeLatchedSteepSlope", 20.0f, false, TVehicle::Handbrake | TVehicle::HandbrakeLatched,
                  1000.0f, 20.0f},
        TruckCase{"HandbrakeLatchedAcrossTheSlope", 8.0f, true, TVehicle::Handbrake | TVehicle::HandbrakeLatched,
                  1000.0f, 20.0f}),
    [](const ::testing::TestParamInfo<TruckCase>& info) { return info.param.name; });

TEST_F(TruckVehicleTest, WithoutBrakesTheTruckRollsAwayItsHandbrakeStopsAndHoldsItAndItDrivesOff)
{
    MakeTruck({"", 8.0f, false, 0, 1000.0f, 0.0f});
    // Its heavy wheels take a while to spin up.
    Drive(300, 0);
    TDynamicsBody& tractor = *vehicle->pBody;
    EXPECT_LT(Position(tractor).z - vehicle->startBodyPosition.GetRow(3).z, -1.0f);
    EXPECT_LT(tractor.GetLinearVelocity().z, -0.5f);

    // The handbrake latched while it rolls: it stops within a few metres
    // and then stays.
    const TVector rolling = Position(tractor);
    Drive(1, 0, TVehicle::PressedToggleHandbrake);
    Drive(299, 0);
    const TVector stopped = Position(tractor), trailer = Position(*vehicle->pSecondaryBody);
    EXPECT_LT(rolling.z - stopped.z, 4.0f);
    Drive(1200, 0);
    const Moved moved = Since(stopped, trailer);
    EXPECT_LT(moved.tractor, 0.01f);
    EXPECT_LT(moved.trailer, 0.01f);

    // Let go, it drives off up the slope.
    Drive(1, 0, TVehicle::PressedToggleHandbrake);
    Drive(120, Forward);
    EXPECT_GT(Position(tractor).z, stopped.z + 0.5f);
}

class TrackedVehicleTest : public VehiclePhysicsTest
{
protected:
    // A tracked body facing +z: three track wheels a side, the left track
    // at +x.
    void MakeTracked()
    {
        TNxDynamicsBody& hull = MakeChassis(0, 1.0f, 0, 1.0f, 1.6f, 200.0f);
        vehicle->pBody = &hull;
        vehicle->vehicleType = TVehicle::Tracked;
        for (float z : {-1.2f, 0.0f, 1.2f})
        {
            AddWheel(hull, 1.0f, z, TVehicleWheel::Steered | TVehicleWheel::LeftTrack);
            AddWheel(hull, -1.0f, z, TVehicleWheel::Steered | TVehicleWheel::RightTrack);
        }
        TDrivingParam& p = vehicle->drivingParam;
        p.maxForwardSpeed = 8.0f;
        p.gearCount = 1;
        p.aGear[0] = {300.0f, 0.0f, 100.0f};
        Start();
    }
};

TEST_F(TrackedVehicleTest, ATrackedBodyPivotsOnTheSpotAndDrivesStraight)
{
    MakeTracked();
    TDynamicsBody& hull = *vehicle->pBody;
    const TVector start = Position(hull);
    const float heading = Heading(hull);
    Drive(120, Left);
    // Pivoting keeps a gear and turns the tracks against each other.
    EXPECT_GE(vehicle->drivingParam.gear, 1);
    EXPECT_LT(vehicle->leftTorque, 0.0f);
    EXPECT_GT(vehicle->rightTorque, 0.0f);
    EXPECT_GT(Heading(hull), heading + 12.0f);
    // Within a fifth of its length of where it stood.
    const TVector turned = Position(hull);
    EXPECT_LT(std::hypot(turned.x - start.x, turned.z - start.z), 0.64f);

    // Released, it stops turning; then it drives straight ahead.
    Drive(90, 0);
    EXPECT_EQ(vehicle->drivingParam.gear, 0);
    const float facing = Heading(hull);
    const TVector from = Position(hull);
    Drive(150, Forward);
    const TVector to = Position(hull);
    const float travelled = std::hypot(to.x - from.x, to.z - from.z);
    EXPECT_GT(travelled, 1.0f);
    EXPECT_NEAR(Heading(hull), facing, 5.0f);
    // Along its own heading.
    const float direction = std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
    EXPECT_NEAR(direction, facing, 8.0f);
}

class ArticulatedVehicleTest : public VehiclePhysicsTest
{
protected:
    // Two chassis boxes facing +z on a vertical hinge between them, each on
    // two driven and braked wheels; the hinge's motor steers.
    void MakeArticulated()
    {
        TNxDynamicsBody& front = MakeChassis(0, 1.0f, 1.6f, 0.9f, 1.0f, 80.0f);
        TNxDynamicsBody& rear = MakeChassis(0, 1.0f, -1.6f, 0.9f, 1.0f, 80.0f);
        vehicle->vehicleType = TVehicle::Articulated;
        vehicle->pBody = &front;
        vehicle->pSecondaryBody = &rear;
        const uint32_t driven = TVehicleWheel::Driven | TVehicleWheel::Braked;
        AddWheel(front, 0.9f, 0.0f, driven);
        AddWheel(front, -0.9f, 0.0f, driven);
        AddWheel(rear, 0.9f, 0.0f, driven);
        AddWheel(rear, -0.9f, 0.0f, driven);
        // The hinge's axis is its node's z axis: here straight up.
        TNode& node = MakeNode(0, 1.5f, 0);
        TMatrix upright(1.0f);
        upright.SetRow(1, TVector(0, 0, -1, 0));
        upright.SetRow(2, TVector(0, 1, 0, 0));
        upright.SetRow(3, TVector(0, 1.5f, 0, 1));
        node.SetLocalTransform(upright, TName());
        auto* joint = static_cast<TNxDynamicsJoint*>(dynamics->CreateJoint(&node, TDynamicsJoint::KindRevolute));
        joint->SetBodyA(&front);
        joint->AttachBodyB(&rear);
        auto& desc = joint->Descriptor<NxRevoluteJointDesc>();
        desc.flags = NX_RJF_MOTOR_ENABLED | NX_RJF_LIMIT_ENABLED;
        desc.motor.maxForce = 4000.0f;
        desc.limit.low.value = -0.6f;
        desc.limit.high.value = 0.6f;
        vehicle->pDriveJoint = joint;
        TDrivingParam& p = vehicle->drivingParam;
        p.maxForwardSpeed = 10.0f;
        p.gearCount = 1;
        p.aGear[0] = {60.0f, 0.0f, 100.0f};
        // The motor's velocity is the steer value: a small one.
        p.maxSteer = 0.5f;
        p.steerSpeed = 1.0f;
        p.steerReturnSpeed = 1.0f;
        Start();
    }
};

TEST_F(ArticulatedVehicleTest, AnArticulatedPairSteersThroughItsJointAndResetsAtRest)
{
    MakeArticulated();
    TDynamicsBody& front = *vehicle->pBody;
    TDynamicsBody& rear = *vehicle->pSecondaryBody;
    const TMatrix frontStart = vehicle->startBodyPosition;
    const TMatrix rearStart = vehicle->startSecBodyPosition;
    EXPECT_NEAR(vehicle->pDriveJoint->GetAngle(), 0.0f, 5.0f);

    Drive(90, Forward | Left);
    const float bent = vehicle->pDriveJoint->GetAngle();
    EXPECT_GT(std::fabs(bent), 5.0f);
    // The front body turned against the rear one.
    EXPECT_GT(std::fabs(Heading(front) - Heading(rear)), 5.0f);

    // Under the steering lock, without steer input, the joint turns back.
    vehicle->SetSteeringLock(1.0f);
    Drive(120, Forward);
    EXPECT_LT(std::fabs(vehicle->pDriveJoint->GetAngle()), std::fabs(bent) - 2.0f);

    // The reset puts both bodies back where they started, at rest.
    ASSERT_GT(Length(front.GetLinearVelocity()), 0.3f);
    vehicle->ResetToStartPosition();
    EXPECT_EQ(std::memcmp(front.pNode->worldMatrix.m, frontStart.m, sizeof(frontStart.m)), 0);
    EXPECT_EQ(std::memcmp(rear.pNode->worldMatrix.m, rearStart.m, sizeof(rearStart.m)), 0);
    for (TDynamicsBody* body : {&front, &rear})
    {
        EXPECT_LT(Length(body->GetLinearVelocity()), 1e-4f);
        EXPECT_LT(Length(body->GetAngularVelocity()), 1e-4f);
    }
    RunFrames(1);
    for (TDynamicsBody* body : {&front, &rear})
        EXPECT_LT(Length(TVector::Subtract(Position(*body), body == &front ? frontStart.GetRow(3)
                                                                             : rearStart.GetRow(3))),
                  0.1f);
}

} // namespace
