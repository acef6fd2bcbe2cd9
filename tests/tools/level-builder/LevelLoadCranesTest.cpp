// Level 11's cranes in the program's own run (LevelRun.h): the sawmill crane
// on the ground and the truck crane on the trailer, each whole, records 2
// and 4 pointing at them, the truck crane's lamps off, their cameras, the
// sawmill crane's arm body kept level as its boom moves, the truck
// crane's kept level on a leaning base, and each crane's rope from the
// jib's tip to the grapple, and their grapples and forks drawn where their
// bodies are.
#include "LevelRun.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

TEST(LevelLoadTest, LevelElevenHoldsTheSawmillCraneAndTheTruckCraneOnTheTrailer)
{
    const TCranesNote& level = RunLevels().levelElevenCranes;
    EXPECT_EQ(level.names, (std::vector<std::string>{"SawmillCrane1", "Crane"}));
    EXPECT_EQ(level.complete, (std::vector<bool>{true, true}));
    EXPECT_EQ(level.rootParents, (std::vector<std::string>{"", "Truck_Trailer"}));
    EXPECT_TRUE(level.recordsHoldTheirCranes);
    EXPECT_TRUE(level.lightsFoundAndOff);
    // The boom carries the arm body up and out, and the arm stays as it
    // stands at rest: the rope hangs from it straight down at every angle.
    ASSERT_EQ(level.armAtBoom.size(), 3u);
    const TMatrix& low = level.armAtBoom[0];
    const TMatrix& rest = level.armAtBoom[1];
    const TMatrix& high = level.armAtBoom[2];
    EXPECT_GT(std::hypot(high.m[12] - low.m[12], high.m[14] - low.m[14]), 2.0f);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(low.m[i], rest.m[i], 1e-4f) << i;
        EXPECT_NEAR(high.m[i], rest.m[i], 1e-4f) << i;
    }
    // The truck crane's base leaning 7 degrees either way: the arm stands
    // as it does on a level base, so the grapple hangs plumb and keeps the
    // slew's heading.
    ASSERT_EQ(level.truckArmLevel.size(), 2u);
    ASSERT_EQ(level.truckArmLeaning.size(), 4u);
    for (size_t k = 0; k < level.truckArmLeaning.size(); ++k)
    {
        const TMatrix& leaning = level.truckArmLeaning[k];
        const TMatrix& upright = level.truckArmLevel[k % 2];
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(leaning.m[i], upright.m[i], 1e-3f) << k << " " << i;
        // The lean carried the tip along.
        EXPECT_GT(std::hypot(leaning.m[12] - upright.m[12], leaning.m[14] - upright.m[14]), 0.2f) << k;
    }
    // Each crane's rope runs from the jib's tip down to the grapple.
    ASSERT_EQ(level.ropeTopMiss.size(), 2u);
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_GE(level.ropeTopMiss[k], 0.0f) << k << ": no rope";
        EXPECT_LT(level.ropeTopMiss[k], 1e-3f) << k;
        EXPECT_GE(level.ropeBottomMiss[k], 0.0f) << k << ": no rope";
        EXPECT_LT(level.ropeBottomMiss[k], 1e-3f) << k;
    }
    // The grapples and forks are drawn where their bodies are.
    const std::vector<std::string> parts = {"SawmillCrane1_Grapple", "SawmillCrane1_Fork1", "SawmillCrane1_Fork2",
                                            "Crane_Grapple", "Crane_Fork1", "Crane_Fork2"};
    for (const std::string& part : parts)
    {
        ASSERT_EQ(level.partDrawnMiss.count(part), 1u) << part;
        EXPECT_GE(level.partDrawnMiss.at(part), 0.0f) << part << ": no mesh or no shape";
        EXPECT_LT(level.partDrawnMiss.at(part), 1e-4f) << part;
    }
    // After the truck's, before the players' view.
    EXPECT_EQ(level.sawmillOrbit, 4);
    EXPECT_EQ(level.truckOrbit, 5);
}
