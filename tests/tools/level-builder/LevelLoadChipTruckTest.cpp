// Level 9's chip truck, chip machine and factory in the program's own run
// (LevelRun.h): the parts the game looks up, the three skeletons with their
// animations at rest, the vehicle with its trailer and sounds, machine 8's
// record and the two orbit cameras.
#include "LevelRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LevelLoadTest, LevelNineHoldsTheChipTruckTheChipMachineAndTheFactory)
{
    const TChipTruckNote& level = RunLevels().levelNineChipTruck;
    ASSERT_FALSE(level.nodes.empty());
    for (const auto& [name, found] : level.nodes)
        EXPECT_TRUE(found) << name;
    // The game logic's load check kept it.
    EXPECT_TRUE(level.initialized);
    EXPECT_TRUE(level.recordPointsAtItsParts);
    EXPECT_EQ(level.skeletons,
              (std::vector<std::string>{"Trailer2_Skeleton", "WoodchipSkeleton", "WoodChipFactory_Skeleton"}));
    EXPECT_EQ(level.animationsAtRest, (std::vector<bool>{true, true, true}));
    // Each animation moves its part: the lid turns open, the pile grows from
    // the floor to full, the factory door rises.
    ASSERT_EQ(level.movedByAnimation.size(), 3u);
    for (float moved : level.movedByAnimation)
        EXPECT_GT(moved, 0.5f);
    EXPECT_TRUE(level.chipDropHasSystem);
    EXPECT_TRUE(level.trailerIsSecondaryBody);
    EXPECT_TRUE(level.recordHoldsIt);
    EXPECT_EQ(level.sounds, 8);
    EXPECT_GE(level.truckOrbit, 0);
    EXPECT_GE(level.factoryOrbit, 0);
    // It starts north of the machine, its way to the factory ahead.
    EXPECT_GT(level.toMachine, 5.0f);
    EXPECT_LT(level.toMachine, level.toFactory);
}
