/*
 * Puts a level into a game type with Run, overwrites the parameters a case depends on, and checks
 * what one or a few calls of Update make of them. The level's state, clocks and time of day are
 * read back from logic->parameters, the lights from the nodes, and the dialogs and tutorial pages
 * from the list of calls the fixture records. Since the parameters and that list carry over from
 * one update to the next, the order of setting up, updating and checking matters in these tests.
 */
#include "LevelFlowFixture.h"
#include "qgame/atmosphere/TAtmosphereManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A running level's counts and clock before one update of dt, and the state
// after it.
struct TRulesCase
{
    const char* what;
    int32_t gametype;
    int32_t logs;
    float elapsed;
    float dt;
    int32_t state;
};

} // namespace

// The clock moves before it is compared with the limit, and the comparison is strict: 99.5 + 1 =
// 100.5 fails the level, 99 + 1 = 100 leaves it running. The targets are judged ahead of the
// limit, so the last log still wins at 100.5.
TEST_F(LevelFlowTest, RulesEndTheLevelByItsGameType)
{
    // Targets: 3 logs, 2 trees; 2 trees are in; a limit of 100 s.
    const TRulesCase cases[] = {
        {"timed, all in before the limit", 1, 3, 50.0f, 1.0f, TLevelState::Succeeded},
        {"timed, one short before the limit", 1, 2, 50.0f, 1.0f, TLevelState::Running},
        {"timed, one short past the limit", 1, 2, 99.5f, 1.0f, TLevelState::Failed},
        {"timed, the last in the update that passes the limit", 1, 3, 99.5f, 1.0f, TLevelState::Succeeded},
        {"timed, one short exactly at the limit", 9, 2, 99.0f, 1.0f, TLevelState::Running},
        {"quantity, all in", 0, 3, 50.0f, 1.0f, TLevelState::Succeeded},
        {"quantity, one short far past the limit", 5, 2, 5000.0f, 1.0f, TLevelState::Running},
        {"free, all in", 2, 3, 5000.0f, 1.0f, TLevelState::Running},
        {"no rules above type 10", 11, 3, 5000.0f, 1.0f, TLevelState::Running},
    };
    for (const TRulesCase& item : cases)
    {
        // The case before may have ended the level, so Run has to come first and the values of
        // this case after it.
        Run(item.gametype);
        logic->parameters.targetlogs = 3;
        logic->parameters.targettrees = 2;
        logic->parameters.treecount = 2;
        logic->parameters.timelimit = 100.0f;
        logic->parameters.logcount = item.logs;
        logic->parameters.elapsedtime = item.elapsed;
        Update(item.dt);
        EXPECT_EQ(logic->parameters.state, item.state) << item.what;
    }
}

TEST_F(LevelFlowTest, FinishedLevelsStopTheSoundsAndShowTheirDialog)
{
    // A lost tutorial goes back to its first page behind the dialog; a
    // completed one keeps the page it ended on.
    struct TCase
    {
        int32_t state;
        std::vector<std::string> calls;
        int32_t page;
    };
    const TCase cases[] = {{TLevelState::Failed, {"ShowGameOver", "ShowTutorialPage 2 1"}, 1}, {TLevelState::Succeeded, {"ShowLevelCompleted"}, 3}};
    for (const TCase& c : cases)
    {
        const std::string& dialog = c.calls.front();
        Run(5);
        logic->parameters.state = c.state;
        logic->parameters.tutorialpage = 3;
        logic->parameters.elapsedtime = 10.0f;
        // The list is compared whole below, so a call left from before this update would fail the
        // case.
        Calls().clear();
        Update(1.0f);
        EXPECT_EQ(logic->parameters.state, TLevelState::Finished) << dialog;
        EXPECT_EQ(Calls(), c.calls) << dialog;
        EXPECT_EQ(logic->parameters.tutorialpage, c.page) << dialog;
        // A finished level's clock stands.
        Update(1.0f);
        EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 10.0f);
        // The same count after a second update means that the dialog was shown once, not again in
        // each update.
        EXPECT_EQ(Calls().size(), c.calls.size());
    }
}

// A day takes 10800 s of play. One second adds about 0.0000926, so 0.99995 becomes 1.0000426 and
// wraps to 0.0000426.
TEST_F(LevelFlowTest, TimeOfDayWrapsOnlyPastTheEndOfTheDay)
{
    TAtmosphereManager* previous = g_AtmosphereManager;
    TAtmosphereManager* atmosphere = TrackedNew<TAtmosphereManager>();
    g_AtmosphereManager = atmosphere;
    Run(2);
    logic->parameters.timeofday = 0.99995f;
    Update(1.0f);
    EXPECT_NEAR(logic->parameters.timeofday, 0.99995 + 1.0 / 10800.0 - 1.0, 1e-6);
    EXPECT_FLOAT_EQ(atmosphere->timeOfDay, logic->parameters.timeofday);
    EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 1.0f);
    EXPECT_FLOAT_EQ(logic->parameters.playtime, 1.0f);

    // A step of 0 adds nothing, so the wrap is tried at exactly 1.0, which must stay and not
    // become 0.
    logic->parameters.timeofday = 1.0f;
    Update(0.0f);
    EXPECT_FLOAT_EQ(logic->parameters.timeofday, 1.0f);
    // The global goes back before the manager is deleted, so that it does not point at freed
    // memory.
    g_AtmosphereManager = previous;
    TrackedDelete(atmosphere);
}

// The countdown of 2 holds the level in Waiting for two updates, and the third starts it. The
// clocks read 0 after an update of 0.5 s, so the starting update does not count its own step. The
// logs are reset but the trees are kept.
TEST_F(LevelFlowTest, StartingStateResetsTheClocksAndWaitsForTheCountdown)
{
    logic->gameState.currentProfile = profile;
    logic->gameState.levelCode = 7;
    logic->parameters.state = TLevelState::Starting;
    logic->parameters.elapsedtime = 12.0f;
    logic->parameters.playtime = 12.0f;
    logic->parameters.logcount = 4;
    logic->parameters.treecount = 6;
    logic->tutorialFlag = 0;
    logic->startCountdown = 2;
    Update(0.5f);
    EXPECT_EQ(logic->parameters.state, TLevelState::Waiting);
    EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 0.0f);
    EXPECT_FLOAT_EQ(logic->parameters.playtime, 0.0f);
    EXPECT_EQ(logic->parameters.logcount, 0);
    EXPECT_EQ(logic->parameters.treecount, 6);
    EXPECT_EQ(logic->tutorialFlag, 1);
    EXPECT_EQ(logic->startCountdown, 1);
    Update(0.5f);
    EXPECT_EQ(logic->parameters.state, TLevelState::Waiting);
    Update(0.5f);
    EXPECT_EQ(logic->parameters.state, TLevelState::Running);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "ShowLevelStartDialog 7"), 1);
}

// While the answer is 1 the flag stays set, so the next update looks at the page again; it finds
// it shown and clears the flag without a second call.
TEST_F(LevelFlowTest, FirstTutorialPageIsAskedUntilItShows)
{
    Run(5);
    logic->parameters.targettrees = 1;
    logic->tutorialFlag = 1;
    level.menus.tutorialAnswer = 1;
    Update(0.1f);
    EXPECT_EQ(logic->tutorialFlag, 1);
    // The training type keeps the page: asked once, then already shown.
    Update(0.1f);
    EXPECT_EQ(logic->tutorialFlag, 0);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "ShowTutorialPage 2 1"), 1);
}

TEST_F(LevelFlowTest, NothingRunsWithoutAProfileOrOrbitCameras)
{
    Run(1);
    logic->parameters.elapsedtime = 5.0f;
    ASSERT_EQ(manager->SelectProfile(-1), 0);
    Update(1.0f);
    EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 5.0f);
    // With the profile back, the missing cameras are the one reason left for the clock to stand at
    // 5.
    ASSERT_EQ(manager->SelectProfile(0), 0);
    logic->SetArray(TOrbitCamera::TypeId, nullptr, 0);
    Update(1.0f);
    EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 5.0f);
    logic->SetArray(TOrbitCamera::TypeId, level.cameras, 10);
    Update(1.0f);
    // The clock goes from 5 to 6: the two updates that did nothing are not made up for.
    EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 6.0f);
    EXPECT_EQ(logic->gameState.currentProfile, profile);
}

TEST_F(LevelFlowTest, LightsFollowTheirFlagsAndTheTimeOfDay)
{
    logic->OnClusterLoad();
    Run(2);
    logic->parameters.sawmillcranelights = 1;
    logic->parameters.truckcranelights = 1;
    logic->parameters.timeofday = 0.5f;
    Update(0.0f);
    EXPECT_TRUE(nodes[1].IsEnabled());
    EXPECT_FALSE(nodes[2].IsEnabled());
    EXPECT_TRUE(nodes[3].IsEnabled());
    EXPECT_TRUE(nodes[4].IsEnabled());
    EXPECT_EQ(logic->parameters.sawmillcranelightsset, 1);
    EXPECT_EQ(logic->parameters.truckcranelightsset, 1);
    // The factory burns before 0.3 and after 0.7, not at them.
    const std::pair<float, bool> times[] = {{0.29f, true}, {0.3f, false}, {0.7f, false}, {0.71f, true}};
    for (const auto& [time, lit] : times)
    {
        logic->parameters.timeofday = time;
        // The step of 0 leaves the time of day as set, so the limits 0.3 and 0.7 are compared
        // exactly.
        Update(0.0f);
        EXPECT_EQ(nodes[2].IsEnabled(), lit) << time;
    }
}
