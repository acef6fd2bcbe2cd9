// Tutorial 3's puller in the program's own run (LevelRun.h): the parts the
// game looks up, its joints, its vehicle and its orbit camera; level 11's
// puller beside its feller, lifter and truck.
#include "LevelRun.h"

#include "engine/dynamics/TDynamicsJoint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

TEST(LevelLoadTest, TutorialThreesPullerStandsWithItsJointsAndTheLockOff)
{
    const TPullerNote& trip = RunLevels().tutorialThreePuller;
    ASSERT_FALSE(trip.pullerNodes.empty());
    for (const auto& [name, found] : trip.pullerNodes)
        EXPECT_TRUE(found) << name;
    // The lock waits hidden; the rest is shown.
    const std::map<std::string, bool> enabled = {
        {"TruckPuller", true},         {"Puller_spotLight", true},    {"Puller_player", true},
        {"PullerExhaustParticles", true}, {"Puller_D6_Joint", true},  {"Puller_Hinge_Joint1", true},
        {"Puller_Hinge_Joint2", true}, {"Lifter_Fixed_Joint", false},
    };
    EXPECT_EQ(trip.pullerNodesEnabled, enabled);
    // The game logic's load check kept it.
    EXPECT_TRUE(trip.pullerInitialized);
    EXPECT_TRUE(trip.pullerRecordPointsAtItsParts);
    // The rope and the jaws simulate; the hidden lock has no SDK joint yet.
    const std::vector<int> kinds = {TDynamicsJoint::KindD6, TDynamicsJoint::KindRevolute,
                                    TDynamicsJoint::KindRevolute, TDynamicsJoint::KindFixed};
    EXPECT_EQ(trip.pullerJointKinds, kinds);
    EXPECT_EQ(trip.pullerJointStates, (std::vector<int>{1, 1, 1, 0}));
    // The jaws start open: the first "action" closes them.
    EXPECT_TRUE(trip.pullerJawsOpen);
    EXPECT_EQ(trip.pullerWheels, 4);
    EXPECT_EQ(trip.pullerSounds, 8);
    EXPECT_TRUE(trip.pullerHandbrakeLatched);
    EXPECT_TRUE(trip.syncRecordHoldsThePuller);
    EXPECT_EQ(trip.pullerOrbitPivotParent, "TruckPuller");
    EXPECT_TRUE(trip.pullerOrbitIsMain);
}

TEST(LevelLoadTest, LevelElevenHoldsTheFellerThePullerTheLifterTheTruckAndTheChipTruckSideBySide)
{
    const TMachinesNote& level = RunLevels().levelElevenMachines;
    EXPECT_TRUE(level.fellerInitialized);
    EXPECT_TRUE(level.pullerInitialized);
    EXPECT_TRUE(level.lifterInitialized);
    EXPECT_TRUE(level.truckInitialized);
    // One vehicle array holds all five; each sync record points at its own.
    EXPECT_EQ(level.vehicles, 5);
    EXPECT_TRUE(level.recordsHoldTheirOwnVehicles);
    // The feller waits with its handbrake off, the puller parked.
    EXPECT_FALSE(level.fellerHandbrakeLatched);
    EXPECT_TRUE(level.pullerHandbrakeLatched);
    // Theirs, the two cranes', the factory's and the chip truck's, then the
    // players' view over a felled tree.
    EXPECT_EQ(level.orbitCameras, 9);
    EXPECT_EQ(level.pullerOrbit, 0);
    EXPECT_EQ(level.fellerOrbit, 1);
    EXPECT_EQ(level.lifterOrbit, 2);
    EXPECT_EQ(level.truckOrbit, 3);
}
