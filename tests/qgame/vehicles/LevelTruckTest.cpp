// The levels' trucks (the log truck and the chip truck share the rig) as
// the level builder makes them, driven on the physics stand-in: a tractor
// facing its node's -z on four braked wheels (front steered, rear driven)
// whose shapes turn half round, and behind it on a ball hitch a trailer on
// two braked wheels near its back. The ground slopes as gravity leans: up
// ahead of the truck by the given degrees.
#include "LevelMachineFixture.h"

namespace {

// Level 7's chip truck drives 28 m from its machine to the factory, up
// slopes of 5 to 13 degrees.
constexpr float FactoryWay = 28.0f;

class LevelTruckTest : public LevelMachineTest
{
protected:
    void MakeLevelTruck(float slopeDegrees)
    {
        MakeSlope(slopeDegrees);
        MakeTruckRig();
        TDrivingParam& p = vehicle->drivingParam;
        p.maxForwardSpeed = 25.0f;
        p.aGear[0].torque = 140.0f;
        p.reverseTorque = 100.0f;
        p.idleBrakeTorque = 60.0f;
        dynamics->OnClusterLoad();
        Drive(60, 0);
        vehicle->StoreStartPosition();
    }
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
