// A machine parked on a slope stays where it was parked, to the
// millimetre, for a minute of game time: the levels' cutter on its
// handbrake or its engine brake, and the log truck loaded with logs on the
// steepest slope the trucks meet in the levels. Let go, the cutter drives
// up the slope it stood on.
#include "LevelMachineFixture.h"

#include <vector>

namespace {

// The steepest slope (degrees) of the valley's ground under the trucks'
// place and their way out, the same in every level.
constexpr float TruckWaySteepestSlope = 22.3f;
// The level cutter's drive torque per driven wheel.
constexpr float CutterDriveTorque = 140.0f;
// The logs lie on the bed by friction alone: they may settle a little,
// but stay on it.
constexpr float LoadSettles = 0.05f;
// A minute of frames of 1/60 s.
constexpr int Minute = 3600;
constexpr uint32_t Latched = TVehicle::Handbrake | TVehicle::HandbrakeLatched;

float Distance(const TVector& a, const TVector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class LevelParkedMachineTest : public LevelMachineTest
{
protected:
    // The cutter's tractor with the level's drive: its engine brake holds
    // it while no key is pressed.
    void MakeCutter(float slopeDegrees, uint32_t attribute)
    {
        MakeSlope(slopeDegrees);
        TNxDynamicsBody& tractor = LevelBody(LevelChassisY, 0.0f, LevelTractorMass, 0.9f, 0.35f, 1.7f);
        vehicle->pBody = &tractor;
        TractorWheels(tractor);
        vehicle->drivingParam.maxForwardSpeed = 15.0f;
        vehicle->drivingParam.idleBrakeTorque = 60.0f;
        vehicle->drivingParam.aGear[0].torque = CutterDriveTorque;
        Park(attribute);
    }

    // The log truck with its trailer on the hitch, and logs lying along
    // its bed between the trailer's sides.
    void MakeLoadedTruck(float slopeDegrees, int logCount)
    {
        MakeSlope(slopeDegrees);
        MakeTruckRig();
        // The logs' boxes (0.5 thick, 6 long) on the bed's top.
        const float y = LevelChassisY + 0.09f;
        for (int i = 0; i < logCount; ++i)
        {
            logs.push_back(&LevelBody(y, 5.4f, 20.0f, 0.25f, 0.25f, 3.0f));
            logs[i]->pNode->SetLocalTransform(Translation(0.6f * (i - 1), y, 5.4f), TName());
        }
        vehicle->drivingParam.maxForwardSpeed = 25.0f;
        vehicle->drivingParam.idleBrakeTorque = 60.0f;
        Park(attribute);
    }

    void Park(uint32_t parked)
    {
        vehicle->attribute = parked;
        dynamics->OnClusterLoad();
        // Settled on their springs and at rest.
        Drive(180, 0);
        vehicle->StoreStartPosition();
    }

    // The machine's bodies, then its load's, where they are now.
    std::vector<TVector> Places()
    {
        std::vector<TVector> places{Position(*vehicle->pBody)};
        if (vehicle->pSecondaryBody)
            places.push_back(Position(*vehicle->pSecondaryBody));
        for (TNxDynamicsBody* log : logs)
            places.push_back(Position(*log));
        return places;
    }

    void ExpectStaysAMinute()
    {
        const std::vector<TVector> parked = Places();
        Drive(Minute, 0);
        const std::vector<TVector> after = Places();
        const size_t machine = parked.size() - logs.size();
        for (size_t i = 0; i < parked.size(); ++i)
            EXPECT_LT(Distance(after[i], parked[i]), i < machine ? 0.001f : LoadSettles) << "body " << i;
    }

    uint32_t attribute = Latched;
    std::vector<TNxDynamicsBody*> logs;
};

struct CutterCase
{
    const char* name;
    uint32_t attribute;
};

class ParkedCutterTest : public LevelParkedMachineTest, public ::testing::WithParamInterface<CutterCase>
{
};

TEST_P(ParkedCutterTest, TheCutterStaysAMinuteOnAFifteenDegreeSlopeAndDrivesUpOnceLetGo)
{
    MakeCutter(15.0f, GetParam().attribute);
    ExpectStaysAMinute();
    // The handbrake let go, the throttle takes it up the slope.
    if (vehicle->attribute & TVehicle::HandbrakeLatched)
        Drive(1, 0, TVehicle::PressedToggleHandbrake);
    const float parked = Ahead();
    Drive(240, TVehicle::HeldUp);
    EXPECT_GT(Ahead(), parked + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Brakes, ParkedCutterTest,
                         ::testing::Values(CutterCase{"Handbrake", Latched}, CutterCase{"EngineBrake", 0}),
                         [](const ::testing::TestParamInfo<CutterCase>& info) { return info.param.name; });

TEST_F(LevelParkedMachineTest, TheLoadedTruckStaysAMinuteOnTheSteepestSlopeOfItsWay)
{
    MakeLoadedTruck(TruckWaySteepestSlope, 3);
    ExpectStaysAMinute();
}

} // namespace
