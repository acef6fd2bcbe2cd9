// Tutorial 4's lifter and truck in the program's own run (LevelRun.h): the
// parts the game looks up, the lifter's joints, the truck's trailer and
// paths with the delivery point, the vehicles and the orbit cameras.
#include "LevelRun.h"

#include "engine/dynamics/TDynamicsJoint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

TEST(LevelLoadTest, TutorialFoursLifterAndTruckStandWithTheirPartsAndTheArrowHidden)
{
    const TLifterTruckNote& level = RunLevels().tutorialFourMachines;
    ASSERT_FALSE(level.nodes.empty());
    for (const auto& [name, found] : level.nodes)
        EXPECT_TRUE(found) << name;
    for (const auto& [name, enabled] : level.nodesEnabled)
        EXPECT_EQ(enabled, name != "Arrow_Lens_Flare") << name;
    // The game logic's load check kept both.
    EXPECT_TRUE(level.lifterInitialized);
    EXPECT_TRUE(level.truckInitialized);
    EXPECT_TRUE(level.lifterRecordPointsAtItsParts);
    EXPECT_TRUE(level.truckRecordPointsAtItsParts);
    const std::vector<int> kinds = {TDynamicsJoint::KindD6, TDynamicsJoint::KindRevolute,
                                    TDynamicsJoint::KindRevolute};
    EXPECT_EQ(level.lifterJointKinds, kinds);
    EXPECT_EQ(level.lifterJointStates, (std::vector<int>{1, 1, 1}));
    // The grab starts open: the first "action" closes it.
    EXPECT_TRUE(level.grabOpen);
    EXPECT_EQ(level.lifterSkeleton, "FrontTractorLifter_Skeleton");
    // The arm and the jaws, tines included, are drawn where their bodies
    // are.
    for (const char* part : {"Lifter_Arm", "Lifter_Jaw1", "Lifter_Jaw2"})
    {
        ASSERT_EQ(level.partDrawnMiss.count(part), 1u) << part;
        EXPECT_GE(level.partDrawnMiss.at(part), 0.0f) << part << ": no mesh or no shape";
        EXPECT_LT(level.partDrawnMiss.at(part), 1e-4f) << part;
    }
    EXPECT_TRUE(level.trailerIsSecondaryBody);
    // The source's paths: "7,0,67.3 7,0,70" and "... 10,0,130", heights
    // over the ground.
    ASSERT_TRUE(level.hasDeliveryPoint);
    EXPECT_FLOAT_EQ(level.deliveryPoint[0], 10.0f);
    EXPECT_FLOAT_EQ(level.deliveryPoint[2], 130.0f);
    EXPECT_FLOAT_EQ(level.pathOneStart[0], 7.0f);
    EXPECT_FLOAT_EQ(level.pathOneStart[2], 67.3f);
    EXPECT_TRUE(level.activeOnPathOne);
    EXPECT_EQ(level.lifterSounds, 8);
    EXPECT_EQ(level.truckSounds, 8);
    EXPECT_TRUE(level.syncRecordsHoldTheirMachines);
    // Theirs, the truck crane's, then the players' view over a felled tree.
    EXPECT_EQ(level.orbitCameras, 4);
    // The level starts with the lifter.
    EXPECT_TRUE(level.lifterOrbitIsMain);
}
