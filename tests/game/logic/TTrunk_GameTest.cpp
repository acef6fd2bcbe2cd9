// A log consumed on the host of a loopback game tells the host's game which
// log went, by its sync index, for every receiver to hide it.
#include "MachineChoiceGameFixture.h"
#include "game/logic/TTrunk.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

TEST_F(MachineChoiceGameTest, ALogConsumedOnTheHostIsAnnouncedByItsSyncIndex)
{
    TTrunk log;
    log.SetSyncIndex(7);
    log.active = 1;
    log.Consume();
    EXPECT_EQ(log.sleeping, 1);
    EXPECT_EQ(log.active, 0);
    ASSERT_TRUE(RunUntil([&] { return !Specials().empty(); }));
    const std::vector<std::array<uint32_t, 6>> expected = {{110, 20, 0, 7, 10, 0xFFFFFFFFu}};
    EXPECT_EQ(Specials(), expected);
}
