// Level 11's cranes in the program's own run (LevelRun.h): the sawmill crane
// on the ground and the truck crane on the trailer, each whole, records 2
// and 4 pointing at them, the truck crane's lamps off, their cameras, and
// the sawmill crane's arm body kept level as its boom moves.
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
    // After the truck's, before the players' view.
    EXPECT_EQ(level.sawmillOrbit, 4);
    EXPECT_EQ(level.truckOrbit, 5);
}
