// Tutorial 1's ground vegetation in the program's own run (LevelRun.h): the
// frame drawn with vegetation_range 40 shows plants (darker than the grass
// beneath) around the camera; after vegetation_range 0 and a second load
// of the level the variable reads 0 and the plants are gone. The round-trip
// level's vegetation statement brings the shipped description's records.
#include "LevelRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int ChannelSum(uint32_t pixel)
{
    return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

TEST(LevelLoadTest, TutorialOnesPlantsGoWithTheRangeSetTo0)
{
    const TLevelRun& run = RunLevels();
    ASSERT_FALSE(run.frame.empty()) << "the level's resources never loaded";
    ASSERT_EQ(run.frameWithoutVegetation.size(), run.frame.size()) << "the second load was never drawn";
    EXPECT_EQ(run.rangeAfterLoad, 0.0f);
    // A pixel of a plant is one that changed by more than 40 in the sum of
    // its channels.
    int darker = 0, lighter = 0;
    for (size_t i = 0; i < run.frame.size(); ++i)
    {
        const int change = ChannelSum(run.frameWithoutVegetation[i]) - ChannelSum(run.frame[i]);
        darker += change > 40 ? 1 : 0;
        lighter += change < -40 ? 1 : 0;
    }
    EXPECT_GT(darker, run.width * run.height / 200);
    EXPECT_LT(lighter, darker / 10);
}

TEST(LevelLoadTest, TheRoundTripLevelsVegetationStandsInTheManager)
{
    const TRoundTrip& trip = RunLevels().roundTrip;
    ASSERT_TRUE(trip.loaded);
    EXPECT_EQ(trip.vegetationAreas, 225);
    EXPECT_EQ(trip.vegetationClusters, 2);
}

} // namespace
