// The raycast wheel: tire curves, suspension, driving, braking, steering,
// axle speed and the wheel contact modification.
#include "PhysicsFixture.h"

#include "platform/physx/NxWheelShape.h"

#include <array>
#include <cmath>

namespace {

class WheelTest : public PhysicsFixture
{
protected:
    static constexpr float Radius = 0.4f;
    static constexpr float Travel = 0.3f;

    // A 100 kg box car on four wheels (front at +z), its chassis centre at
    // chassisY above its wheels' origins.
    void MakeCar(float height = 1.0f, float chassisY = 0.5f)
    {
        NxBoxShapeDesc chassis;
        chassis.dimensions = {1.0f, 0.25f, 2.0f};
        chassis.localPose.t = {0, chassisY, 0};
        std::array<NxWheelShapeDesc, 4> wheels;
        const float x[4] = {-0.9f, 0.9f, -0.9f, 0.9f}, z[4] = {1.5f, 1.5f, -1.5f, -1.5f};
        NxActorDesc desc;
        desc.shapes.pushBack(&chassis);
        for (int i = 0; i < 4; ++i)
        {
            wheels[i].localPose.t = {x[i], 0, z[i]};
            wheels[i].radius = Radius;
            wheels[i].suspensionTravel = Travel;
            wheels[i].suspension = {1600.0f, 300.0f, 0.0f};
            wheels[i].wheelContactModify = modify;
            desc.shapes.pushBack(&wheels[i]);
        }
        NxBodyDesc body;
        body.mass = 100;
        desc.body = &body;
        desc.globalPose.t = {0, height, 0};
        car = scene->createActor(desc);
        ASSERT_NE(car, nullptr);
        for (int i = 0; i < 4; ++i)
            wheel[i] = car->getShapes()[i + 1]->isWheel();
    }

    void Each(void (NxWheelShape::*set)(NxReal), NxReal value, bool front = true, bool rear = true)
    {
        for (int i = 0; i < 4; ++i)
            if (i < 2 ? front : rear)
                (wheel[i]->*set)(value);
    }

    NxActor* car = nullptr;
    NxWheelShape* wheel[4] = {};
    NxUserWheelContactModify* modify = nullptr;
};

TEST(NxTireFunctionTest, CurveRisesToTheExtremumAndSettlesOnTheAsymptote)
{
    NxTireFunctionDesc function;
    EXPECT_FLOAT_EQ(function.hermiteEval(0), 0);
    EXPECT_FLOAT_EQ(function.hermiteEval(1.0f), 0.02f);
    EXPECT_FLOAT_EQ(function.hermiteEval(2.0f), 0.01f);
    EXPECT_FLOAT_EQ(function.hermiteEval(5.0f), 0.01f);
    EXPECT_FLOAT_EQ(function.hermiteEval(-1.0f), -0.02f);
    EXPECT_GT(function.hermiteEval(0.5f), 0.01f);
    EXPECT_LT(function.hermiteEval(0.5f), 0.02f);
    float between = function.hermiteEval(1.5f);
    EXPECT_LT(between, 0.02f);
    EXPECT_GT(between, 0.01f);
}

TEST_F(WheelTest, CarRestsOnItsSuspension)
{
    Ground();
    MakeCar();
    Run(3.0f);
    for (NxWheelShape* w : wheel)
    {
        NxWheelContactData data;
        ASSERT_NE(w->getContact(data), nullptr);
        float suspension = data.contactPosition - Radius;
        EXPECT_GT(suspension, 0.0f);
        EXPECT_LT(suspension, Travel);
        // A quarter of the weight on each wheel.
        EXPECT_NEAR(data.contactForce, 245.0f, 25.0f);
        EXPECT_NEAR(data.contactNormal.y, 1.0f, 1e-4f);
    }
    EXPECT_LT(car->getLinearVelocity().magnitude(), 0.05f);
    // The chassis floats above the ground on its wheels.
    EXPECT_GT(car->getGlobalPosition().y, Radius);
}

TEST_F(WheelTest, MotorDrivesBrakeStopsSteeringTurns)
{
    Ground();
    MakeCar();
    Run(1.0f);
    Each(&NxWheelShape::setMotorTorque, 60.0f, false, true);
    Run(2.0f);
    NxVec3 velocity = car->getLinearVelocity();
    EXPECT_GT(velocity.z, 1.0f);
    EXPECT_NEAR(velocity.x, 0.0f, 0.05f);
    EXPECT_GT(car->getGlobalPosition().z, 1.0f);
    EXPECT_GT(wheel[2]->getAxleSpeed() * Radius, velocity.z * 0.9f);

    // Front wheels turned 30 degrees: the car turns about +Y towards +x.
    Each(&NxWheelShape::setSteerAngle, 30.0f * 0.017453292f, true, false);
    float x = car->getGlobalPosition().x;
    Run(1.5f);
    EXPECT_GT(car->getGlobalPosition().x, x + 0.3f);
    EXPECT_GT(car->getAngularVelocity().y, 0.1f);

    Each(&NxWheelShape::setSteerAngle, 0.0f);
    Each(&NxWheelShape::setMotorTorque, 0.0f);
    Each(&NxWheelShape::setBrakeTorque, 500.0f);
    Run(3.0f);
    EXPECT_LT(car->getLinearVelocity().magnitude(), 0.05f);
    for (NxWheelShape* w : wheel)
        EXPECT_EQ(w->getAxleSpeed(), 0.0f);
}

TEST_F(WheelTest, LockedWheelsSlipAlongTheGround)
{
    Ground();
    MakeCar();
    Run(1.0f);
    Each(&NxWheelShape::setBrakeTorque, 100000.0f);
    car->setLinearVelocity({0, 0, 5.0f});
    Run(0.1f);
    NxWheelContactData data;
    ASSERT_NE(wheel[0]->getContact(data), nullptr);
    EXPECT_EQ(wheel[0]->getAxleSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(data.longitudalSlip, -1.0f);
    EXPECT_LT(data.longitudalImpulse, 0.0f);
    EXPECT_LT(car->getLinearVelocity().z, 5.0f);
}

TEST_F(WheelTest, AxleSpeedOverrideKeepsTheSetSpeed)
{
    MakeCar(5.0f);
    Each(&NxWheelShape::setMotorTorque, 10.0f);
    wheel[0]->setWheelFlags(NX_WF_AXLE_SPEED_OVERRIDE);
    wheel[0]->setAxleSpeed(3.0f);
    Run(0.5f);
    EXPECT_EQ(wheel[0]->getAxleSpeed(), 3.0f);
    // In the air the motor spins a free wheel up: 10 x 0.5 s.
    EXPECT_NEAR(wheel[1]->getAxleSpeed(), 5.0f, 0.1f);
    NxWheelContactData data;
    EXPECT_EQ(wheel[1]->getContact(data), nullptr);
}

class RecordingWheelModify : public NxUserWheelContactModify
{
public:
    int calls = 0;
    bool keep = true;
    float position = -1;  // what to set, when not negative
    NxShape* other = nullptr;

    bool onWheelContact(NxWheelShape*, NxVec3&, NxVec3&, NxReal& contactPosition, NxReal&, NxShape* otherShape,
                        NxMaterialIndex&, NxU32) override
    {
        ++calls;
        other = otherShape;
        if (position >= 0)
            contactPosition = position;
        return keep;
    }
};

TEST_F(WheelTest, ContactModificationSeesEveryContactAndMayDropIt)
{
    NxActor* ground = Ground();
    RecordingWheelModify recording;
    modify = &recording;
    MakeCar();
    Run(1.0f);
    EXPECT_GT(recording.calls, 4 * 60);
    EXPECT_EQ(recording.other, ground->getShapes()[0]);

    // Dropped contacts let the car fall through to its chassis.
    recording.keep = false;
    Run(1.0f);
    NxWheelContactData data;
    EXPECT_EQ(wheel[0]->getContact(data), nullptr);
    EXPECT_LT(car->getGlobalPosition().y, 0.0f);
}

TEST_F(WheelTest, ModifiedPositionSetsTheSuspension)
{
    Ground();
    RecordingWheelModify recording;
    // Too long for the spring to carry the car: it settles on its chassis.
    recording.position = 0.6f;
    modify = &recording;
    MakeCar(1.0f, -0.1f);
    Run(2.0f);
    NxWheelContactData data;
    ASSERT_NE(wheel[0]->getContact(data), nullptr);
    EXPECT_FLOAT_EQ(data.contactPosition, 0.6f);
    // The spring's force at the given position, whatever the ray found.
    EXPECT_NEAR(data.contactForce, 1600.0f * (Travel + Radius - 0.6f), 1.0f);
    EXPECT_NEAR(car->getGlobalPosition().y, 0.35f, 0.02f);
}

TEST_F(WheelTest, ContactNormalFlagPushesAlongTheGroundsNormal)
{
    // A slope rising towards +x, under a floating wheel.
    NxBoxShapeDesc slope;
    slope.dimensions = {5, 0.5f, 5};
    const float angle = 0.3f;
    slope.localPose.M.setRow(0, {std::cos(angle), -std::sin(angle), 0});
    slope.localPose.M.setRow(1, {std::sin(angle), std::cos(angle), 0});
    NxActorDesc slopeDesc;
    slopeDesc.shapes.pushBack(&slope);
    ASSERT_NE(scene->createActor(slopeDesc), nullptr);
    for (NxU32 flags : {0u, NxU32(NX_WF_WHEEL_AXIS_CONTACT_NORMAL)})
    {
        NxWheelShapeDesc wheelDesc;
        wheelDesc.radius = Radius;
        wheelDesc.suspensionTravel = Travel;
        wheelDesc.suspension = {1000.0f, 0.0f, 0.0f};
        wheelDesc.wheelFlags = flags;
        NxBodyDesc body;
        body.mass = 10;
        body.massSpaceInertia = {1, 1, 1};
        body.flags |= NX_BF_DISABLE_GRAVITY;
        NxActorDesc desc;
        desc.shapes.pushBack(&wheelDesc);
        desc.body = &body;
        desc.globalPose.t = {0, 1.0f, 0};
        NxActor* floating = scene->createActor(desc);
        ASSERT_NE(floating, nullptr);
        scene->simulate(Step);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        NxVec3 v = floating->getLinearVelocity();
        EXPECT_GT(v.y, 0.0f);
        if (flags)
            EXPECT_NEAR(v.x / v.y, -std::tan(angle), 1e-3f);
        else
            EXPECT_EQ(v.x, 0.0f);
        scene->releaseActor(*floating);
    }
}

TEST_F(WheelTest, ReleasedGroundLeavesNoContact)
{
    NxActor* ground = Ground();
    MakeCar();
    Run(0.5f);
    NxWheelContactData data;
    ASSERT_NE(wheel[0]->getContact(data), nullptr);
    scene->releaseActor(*ground);
    EXPECT_EQ(wheel[0]->getContact(data), nullptr);
}

}  // namespace

namespace {

// A machine parked on a slope that rises towards +z, facing up it: a box
// chassis over four wheels with the level tractor's mass, springs and wheel
// inertia. Its brakes are set (and its body woken) in every frame, as the
// game's vehicle drive does. The slope is two static boxes whose tops lie
// level, as a slab of road on the ground: a wheel's ray finds either of
// them from step to step.
class SlopeTest : public PhysicsFixture
{
protected:
    static constexpr float Radius = 0.55f;
    static constexpr float Travel = 0.3f;
    static constexpr float Handbrake = 1000.0f;

    void Slope(float degrees)
    {
        const float a = degrees * 0.017453292f;
        rotation.setRow(0, {1, 0, 0});
        rotation.setRow(1, {0, std::cos(a), std::sin(a)});
        rotation.setRow(2, {0, -std::sin(a), std::cos(a)});
        up = rotation.getColumn(1);
        NxBoxShapeDesc ground;
        ground.dimensions = {50, 0.5f, 50};
        NxActorDesc desc;
        desc.shapes.pushBack(&ground);
        desc.globalPose.M = rotation;
        desc.globalPose.t = up * -0.5f;
        ASSERT_NE(scene->createActor(desc), nullptr);
        // The road: narrower, and placed off the ground's middle.
        ground.dimensions = {4, 0.5f, 30};
        desc.globalPose.t = up * -0.5f + rotation * NxVec3(0.37f, 0, 3.1f);
        ASSERT_NE(scene->createActor(desc), nullptr);
    }

    // The machine's body at a place along the slope; its wheels are the
    // body's shapes after the chassis.
    NxActor* Machine(float z, float mass, std::vector<NxWheelShape*>& wheels)
    {
        NxBoxShapeDesc chassis;
        chassis.dimensions = {0.9f, 0.35f, 1.7f};
        chassis.localPose.t = {0, 0.45f, 0};
        std::array<NxWheelShapeDesc, 4> wheelDescs;
        NxActorDesc desc;
        desc.shapes.pushBack(&chassis);
        for (int i = 0; i < 4; ++i)
        {
            NxWheelShapeDesc& wheel = wheelDescs[i];
            wheel.localPose.t = {i % 2 ? -1.05f : 1.05f, 0, i < 2 ? 1.2f : -1.2f};
            wheel.radius = Radius;
            wheel.suspensionTravel = Travel;
            wheel.suspension = {2000.0f, 200.0f, 0.0f};
            wheel.inverseWheelMass = 0.02f;
            wheel.brakeTorque = Handbrake;
            desc.shapes.pushBack(&wheel);
        }
        NxBodyDesc body;
        body.mass = mass;
        desc.body = &body;
        desc.globalPose.M = rotation;
        desc.globalPose.t = rotation * NxVec3(0, 0, z) + up * 0.75f;
        NxActor* made = scene->createActor(desc);
        if (made)
            for (int i = 0; i < 4; ++i)
                wheels.push_back(made->getShapes()[i + 1]->isWheel());
        return made;
    }

    // Frames of 1/60 s with every machine's brake and motor set, as the
    // vehicle drive sets them, and its body kept awake.
    void Drive(float seconds, float brake, float motor)
    {
        for (int frame = 0; frame < int(seconds * 60 + 0.5f); ++frame)
        {
            for (auto& [actor, wheels] : machines)
            {
                for (size_t i = 0; i < wheels.size(); ++i)
                {
                    wheels[i]->setBrakeTorque(brake);
                    wheels[i]->setMotorTorque(i >= 2 ? motor : 0.0f);
                }
                actor->wakeUp(1.0f);
            }
            scene->simulate(1.0f / 60.0f);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    NxMat33 rotation;
    NxVec3 up;
    std::vector<std::pair<NxActor*, std::vector<NxWheelShape*>>> machines;
};

TEST_F(SlopeTest, ABrakedMachineStaysWhereItStandsOnEitherGroundAndDrivesUpOnceReleased)
{
    Slope(15.0f);
    machines.emplace_back();
    machines[0].first = Machine(0.0f, 100.0f, machines[0].second);
    ASSERT_NE(machines[0].first, nullptr);
    NxActor* tractor = machines[0].first;
    // Settled on its springs, then a minute parked.
    Drive(2.0f, Handbrake, 0.0f);
    const NxVec3 parked = tractor->getGlobalPosition();
    Drive(60.0f, Handbrake, 0.0f);
    const NxVec3 moved = tractor->getGlobalPosition() - parked;
    EXPECT_LT(moved.magnitude(), 0.001f) << moved.x << " " << moved.y << " " << moved.z;
    // Released and driven, it climbs.
    Drive(4.0f, 0.0f, 300.0f);
    EXPECT_GT((tractor->getGlobalPosition() - parked).dot(rotation.getColumn(2)), 1.0f);
}

}  // namespace
