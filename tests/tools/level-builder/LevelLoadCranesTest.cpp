// Level 11's cranes in the program's own run (LevelRun.h): the sawmill crane
// on the ground and the truck crane on the trailer, each whole, records 2
// and 4 pointing at them, the truck crane's lamps off, and their cameras.
#include "LevelRun.h"

#include <gtest/gtest.h>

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
    // After the truck's, before the players' view.
    EXPECT_EQ(level.sawmillOrbit, 4);
    EXPECT_EQ(level.truckOrbit, 5);
}
