// The update's steps around the level's state: the vehicles' start
// positions, the start countdown's end and the bush sound.
#include "LevelFlowFixture.h"
#include "PropTestDynamics.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Each test sets a level's state by hand, runs the update a step or two and checks what changed in
// the vehicles, the countdown or the sound player. The set-up gives six vehicles bodies at x 1 to
// 6 and puts its own sound player in the global; the tear-down undoes both before the base
// fixture's own.
class LevelUpdateTest : public LevelFlowTest
{
protected:
    void SetUp() override
    {
        LevelFlowTest::SetUp();
        for (int i = 0; i < 6; ++i)
        {
            bodies.push_back(std::make_unique<TPropTestBody>(events, "body"));
            bodyNodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
            // No body stands at 0, so a start position that was not stored cannot pass for a
            // stored one.
            bodyNodes[i].worldMatrix.m[12] = static_cast<float>(i + 1);
            bodies[i]->pNode = &bodyNodes[i];
            level.vehicles[i].pBody = bodies[i].get();
        }
        previousSounds = g_SoundPlayerManager;
        sounds = TrackedNew<TSoundPlayerManager>();
        g_SoundPlayerManager = sounds;
        logic->gameState.currentProfile = profile;
    }
    void TearDown() override
    {
        g_SoundPlayerManager = previousSounds;
        TrackedDelete(sounds);
        // The fixture's vector owns the bodies, so the vehicles drop their pointers before the
        // level is taken down.
        for (TVehicle& vehicle : level.vehicles)
            vehicle.pBody = nullptr;
        LevelFlowTest::TearDown();
    }

    std::vector<std::string> events;
    std::vector<std::unique_ptr<TPropTestBody>> bodies;
    TNode bodyNodes[6];
    TSoundPlayerManager* sounds = nullptr;
    TSoundPlayerManager* previousSounds = nullptr;
};

TEST_F(LevelUpdateTest, FirstUpdateStoresTheStartPositionsOfTheLevelsVehicles)
{
    // The chip truck (vehicle 5) is not in this level.
    level.chipTruck.initialized = 0;
    level.vehicleManager->SetActiveVehicle(3);
    logic->parameters.state = TLevelState::Finished;
    logic->vehicleRegistration = 1;
    Update(0.1f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(level.vehicles[i].startBodyPosition.m[12], static_cast<float>(i + 1)) << i;
    EXPECT_FLOAT_EQ(level.vehicles[5].startBodyPosition.m[12], 0.0f);
    EXPECT_EQ(level.vehicleManager->GetActiveIndex(), 3);
    EXPECT_EQ(logic->vehicleRegistration, 0);

    // Only once per start.
    bodyNodes[0].worldMatrix.m[12] = 9.0f;
    Update(0.1f);
    EXPECT_FLOAT_EQ(level.vehicles[0].startBodyPosition.m[12], 1.0f);
}

TEST_F(LevelUpdateTest, CountdownsEndTellsTheSoundPlayerTheMachine)
{
    logic->vehicleRegistration = 0;
    logic->parameters.state = TLevelState::Waiting;
    logic->parameters.machine = Truck;
    logic->startCountdown = 2;
    Update(0.1f);
    EXPECT_NE(sounds->GetCurrentKind(), Truck);
    // The countdown goes from 2 to 1 to 0, and the machine reaches the sound player only on the
    // update that ends at 0.
    Update(0.1f);
    EXPECT_EQ(logic->startCountdown, 0);
    EXPECT_EQ(sounds->GetCurrentKind(), Truck);
}

TEST_F(LevelUpdateTest, BushSoundWhileTheActiveVehicleIsCloseToABush)
{
    TBush bush;
    logic->SetArray(TBush::TypeId, &bush, 1);
    logic->vehicleRegistration = 0;
    Run(2);
    level.vehicleManager->SetActiveVehicle(0);
    // The cutter's body stands at x 1.
    const std::pair<float, int> cases[] = {{3.0f, 1}, {3.8f, 0}, {-1.6f, 1}};
    // The distances from the body are 2, 2.8 and 2.6, the last on its other side, so the limit
    // lies between 2.6 and 2.8.
    for (const auto& [x, on] : cases)
    {
        bush.position = TVector(x, 0.0f, 0.0f, 1.0f);
        Update(0.1f);
        EXPECT_EQ(sounds->IsTruckMotionOn(), on) << x;
    }
    // The bush is still 2.6 away, where the sound was on; without an active vehicle it stops all
    // the same.
    level.vehicleManager->SetActiveVehicle(-1);
    Update(0.1f);
    EXPECT_EQ(sounds->IsTruckMotionOn(), 0);
    // The bush is a local, so the logic lets go of it before the test returns.
    logic->SetArray(TBush::TypeId, nullptr, 0);
}
