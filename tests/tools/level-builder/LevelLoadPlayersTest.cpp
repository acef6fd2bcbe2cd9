// Level 2's players on foot in the program's own run (LevelRun.h): the 16
// records with every part the game uses.
#include "LevelRun.h"

#include <gtest/gtest.h>

TEST(LevelLoadTest, LevelTwoHoldsSixteenPlayersOnFootWithEveryPart)
{
    const TPlayersNote& note = RunLevels().levelTwoPlayers;
    EXPECT_EQ(note.records, 16);
    // The load check kept them all.
    EXPECT_EQ(note.initialized, 16);
    EXPECT_EQ(note.hiddenCapsulesInScene, 16);
    EXPECT_EQ(note.camerasOnTheirNodes, 16);
    EXPECT_EQ(note.chainsawsWithBladeAndDust, 16);
    EXPECT_EQ(note.ownSawingLayers, 16);
    // The tree falls past frame 850.
    EXPECT_GT(note.shortestSawing, 850);
    EXPECT_EQ(note.lineTextures, 16);
    EXPECT_EQ(note.sharingTheView, 16);
}
