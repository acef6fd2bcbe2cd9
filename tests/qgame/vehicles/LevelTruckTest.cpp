// The levels' trucks (the log truck and the chip truck share the rig) as
// the level builder makes them, driven on the physics stand-in: a tractor
// facing its node's -z on four braked wheels (front steered, rear driven)
// whose shapes turn half round, and behind it on a ball hitch a trailer on
// two braked wheels near its back. The ground slopes as gravity leans: up
// ahead of the truck by the given degrees.
#include "VehiclePhysicsFixture.h"

#include "platform/physx/NxWheelShape.h"

namespace {

// The level builder's numbers for the trucks.
constexpr float LevelTruckWheelRadius = 0.55f;
constexpr float LevelTruckTravel = 0.3f;
constexpr float LevelTruckSpring = 2000.0f;
constexpr float LevelTruckDamper = 200.0f;
constexpr float LevelTruckInverseWheelMass = 0.02f;
// Level 7's chip truck drives 28 m from its machine to the factory, up
// slopes of 5 to 13 degrees.
constexpr float FactoryWay = 28.0f;

class LevelTruckTest : public VehiclePhysicsTest
{
protected:
    void MakeLevelTruck(float slopeDegrees)
    {
        const float angle = slopeDegrees / 57.29578f;
        dynamics->SetGravity(TVector(0, -9.8f * std::cos(angle), 9.8f * std::sin(angle), 0));
        // Ground for a long drive either way; its top is the fixture's.
        TNode& slabNode = MakeNode(0.0f, 0.0f, 0.0f);
        auto* slab = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&slabNode));
        TDynamicsGeometry* slabBox = slab->__CreateGeometry(&slabNode, TDynamicsGeometry::KindBox);
        slabBox->SetSize(TVector(60.0f, 0.5f, 120.0f, 1.0f));
        slabBox->SetGroupsMask(1);
        slab->SetDynamic(0);
        // The chassis at rest on its springs over the ground's top (0.5).
        const float y = 0.5f + LevelTruckTravel + LevelTruckWheelRadius - 100.0f * 9.8f / 4.0f / LevelTruckSpring;
        TNxDynamicsBody& tractor = LevelBody(y, 0.0f, 100.0f, 0.9f, 0.35f, 1.7f);
        TNxDynamicsBody& trailer = LevelBody(y, 5.4f, 60.0f, 1.1f, 0.08f, 3.0f);
        for (float x : {1.05f, -1.05f})
        {
            TDynamicsGeometry* side = trailer.__CreateGeometry(trailer.pNode, TDynamicsGeometry::KindBox);
            side->SetSize(TVector(0.05f, 0.3f, 3.0f, 1.0f));
            side->SetGroupsMask(1);
            static_cast<NxShapeDesc*>(side->GetShapeDesc(0))->localPose.t = NxVec3(x, 0.83f, 0.0f);
        }
        vehicle->pBody = &tractor;
        vehicle->pSecondaryBody = &trailer;
        // Round the tractor, as the level builder makes them.
        for (int w : {0, 2, 3, 1})
            LevelWheel(tractor, w % 2 == 0 ? 1.05f : -1.05f, w < 2 ? -1.2f : 1.2f,
                       (w < 2 ? TVehicleWheel::Steered : TVehicleWheel::Driven) | TVehicleWheel::Braked,
                       LevelTruckInverseWheelMass);
        for (float x : {1.05f, -1.05f})
            LevelWheel(trailer, x, 2.0f, TVehicleWheel::Braked, LevelTruckInverseWheelMass);
        auto* hitch = static_cast<TNxDynamicsJoint*>(
            dynamics->CreateJoint(&MakeNode(0.0f, y + 0.3f, 2.2f), TDynamicsJoint::KindSpherical));
        hitch->SetBodyA(&trailer);
        hitch->AttachBodyB(&tractor);
        TDrivingParam& p = vehicle->drivingParam;
        p.maxForwardSpeed = 25.0f;
        p.aGear[0].torque = 140.0f;
        p.reverseTorque = 100.0f;
        p.idleBrakeTorque = 60.0f;
        dynamics->OnClusterLoad();
        Drive(60, 0);
        vehicle->StoreStartPosition();
    }

    TNxDynamicsBody& LevelBody(float y, float z, float mass, float hx, float hy, float hz)
    {
        TNode& node = MakeNode(0.0f, y, z);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        body->SetMass(mass);
        TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        box->SetSize(TVector(hx, hy, hz, 1.0f));
        box->SetGroupsMask(1);
        static_cast<NxShapeDesc*>(box->GetShapeDesc(0))->localPose.t = NxVec3(0, 0.45f, 0);
        return *body;
    }

    // The fixture's wheel made the level's: larger, softer, heavy, its
    // shape turned half round.
    void LevelWheel(TNxDynamicsBody& body, float x, float z, uint32_t flags, float inverseMass)
    {
        TNxDynamicsGeometry& wheel = AddWheel(body, x, z, flags);
        wheel.SetSize(TVector(LevelTruckWheelRadius, LevelTruckTravel, 0, 1));
        auto* shape = static_cast<NxWheelShapeDesc*>(wheel.GetShapeDesc(0));
        shape->localPose.M.m[0][0] = shape->localPose.M.m[2][2] = -1.0f;
        shape->suspensionTravel = LevelTruckTravel;
        shape->suspension.spring = LevelTruckSpring;
        shape->suspension.damper = LevelTruckDamper;
        shape->inverseWheelMass = inverseMass;
    }

    // The tractor's way from its start: along its heading (forward, -z)
    // and across it.
    float Ahead() { return vehicle->startBodyPosition.m[14] - Position(*vehicle->pBody).z; }
    float Across() { return Position(*vehicle->pBody).x - vehicle->startBodyPosition.m[12]; }
    // Degrees between the trailer's heading and the tractor's.
    float Bend() { return std::fabs(Heading(*vehicle->pSecondaryBody) - Heading(*vehicle->pBody)); }
};

// Held straight, the truck keeps its line over the way to the factory: a
// few centimetres off it, where the factory's bay takes it within half a
// metre (it was a metre to the left there).
TEST_F(LevelTruckTest, HeldStraightOnFlatGroundTheTruckKeepsItsLine)
{
    MakeLevelTruck(0.0f);
    int frames = 0;
    while (Ahead() < FactoryWay && frames++ < 1200)
        Drive(1, TVehicle::HeldUp);
    ASSERT_GE(Ahead(), FactoryWay);
    EXPECT_LT(std::fabs(Across()), 0.1f);
    EXPECT_LT(std::fabs(Heading(*vehicle->pBody)), 0.5f);
    EXPECT_LT(Bend(), 0.5f);
    EXPECT_EQ(vehicle->drivingParam.steer, 0.0f);
}

class LevelTruckSlopeTest : public LevelTruckTest, public ::testing::WithParamInterface<float>
{
};

// Parked on its engine brake alone the truck does not roll back; it
// climbs the slope; backed down it and then given the throttle it stops
// and drives up again, its trailer in line behind it. (With the trailer's
// wheels driven and the default engine brake it rolled back from 8
// degrees, its trailer swung round, and the throttle then drove the rig
// further down round its hitch.)
TEST_P(LevelTruckSlopeTest, OnTheSlopeTheThrottleAlwaysDrivesTheTruckUp)
{
    MakeLevelTruck(GetParam());
    Drive(1800, 0);
    EXPECT_GT(Ahead(), -0.05f);
    EXPECT_LT(Bend(), 15.0f);

    const float parked = Ahead();
    int frames = 0;
    while (Ahead() < parked + 10.0f && frames++ < 900)
        Drive(1, TVehicle::HeldUp);
    EXPECT_GE(Ahead(), parked + 10.0f);
    EXPECT_GT(vehicle->drivingParam.speed, 5.0f);

    // Backing down: the brake stops it, then it reverses.
    Drive(300, TVehicle::HeldDown);
    EXPECT_LT(vehicle->drivingParam.speed, 0.0f);
    // Its heavy wheels spun backwards take a second to turn round.
    const float low = Ahead();
    Drive(90, TVehicle::HeldUp);
    EXPECT_GT(vehicle->drivingParam.speed, 0.0f);
    EXPECT_GT(Ahead(), low - 0.5f);
    Drive(180, TVehicle::HeldUp);
    EXPECT_GT(Ahead(), low + 0.5f);
    EXPECT_GT(vehicle->drivingParam.speed, 1.0f);
    EXPECT_LT(Bend(), 5.0f);
}

INSTANTIATE_TEST_SUITE_P(LevelSevenWays, LevelTruckSlopeTest, ::testing::Values(7.0f, 13.0f));

} // namespace
