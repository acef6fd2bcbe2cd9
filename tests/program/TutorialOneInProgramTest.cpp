// Tutorial 1 played from the main menu to its end in the program's run
// (InProcessRun.h, TTutorialScript.h), on the shipped start-up script, binds
// and default profile, with every frame a fixed step long: after the start
// dialog, the HUD shows, B and E cut the tree in front of the cutter, the
// tree falls and lies, and the level ends as completed.
#include "InProcessRun.h"
#include "TUserScript.h"
#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const TTutorialScript& Tutorial()
{
    return UserScript().tutorial;
}

// The script went past the step.
bool Passed(int step)
{
    const TTutorialScript& tutorial = Tutorial();
    return tutorial.gaveUpAt < 0 ? tutorial.step > step : tutorial.gaveUpAt > step;
}

float Distance(const TVector& a, const TVector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(TutorialOneInProgramTest, TheMenusNewGameStartsTutorialOneAndItsStartDialogClosesOnEnter)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(Passed(TTutorialScript::StepStartDialog)) << "frames run: " << UserScript().frame
                                          << ", gave up at step " << Tutorial().gaveUpAt;
    EXPECT_TRUE(Tutorial().startDialogShown);
    EXPECT_EQ(Tutorial().levelCode, 21);
    EXPECT_EQ(Tutorial().menus.startDialogs, 1);
    EXPECT_TRUE(Tutorial().startDialogClosed);
    EXPECT_EQ(Tutorial().stateAfterDialog, TLevelState::Running);
}

TEST(TutorialOneInProgramTest, BThenECutTheTreeInFrontOfTheCutter)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(Passed(TTutorialScript::StepAction)) << "frames run: " << UserScript().frame
                                          << ", gave up at step " << Tutorial().gaveUpAt;
    EXPECT_TRUE(Tutorial().handbrakeLatched);
    EXPECT_TRUE(Tutorial().cutStarted);
    EXPECT_EQ(Tutorial().menus.warnings, 0);
    EXPECT_GE(Tutorial().cutTree, 0);
}

// The tree lies where it fell, not far from its stump: it met the ground.
TEST(TutorialOneInProgramTest, TheCutTreeLiesAndTheLevelEndsAsCompleted)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TTutorialScript& tutorial = Tutorial();
    ASSERT_TRUE(Passed(TTutorialScript::StepCutting)) << "frames run: " << UserScript().frame
                                          << ", gave up at step " << Tutorial().gaveUpAt;
    EXPECT_EQ(tutorial.finalState, TLevelState::Finished);
    EXPECT_EQ(tutorial.treeCount, 1);
    EXPECT_TRUE(tutorial.treeDead);
    EXPECT_TRUE(tutorial.lyingShown);
    const float halfLength = Distance(tutorial.stump, tutorial.standingCentre);
    ASSERT_GT(halfLength, 0.0f);
    EXPECT_LT(Distance(tutorial.stump, tutorial.lyingCentre), 2.0f * halfLength);
    EXPECT_EQ(tutorial.menus.levelsCompleted, 1);
    EXPECT_EQ(tutorial.menus.gameOvers, 0);
    // The level's only tree was its last: no "TreeChopped" notice. The
    // completed tutorial's dialog shows, and its pages, done with, do not
    // come back behind it.
    EXPECT_EQ(tutorial.menus.treesChopped, 0);
    EXPECT_EQ(tutorial.dialogAtEnd, "TutorialCompleted");
    EXPECT_FALSE(tutorial.tutorialWindowAtEnd);
    EXPECT_GT(tutorial.fixedFrames, 0);
}

// Against the animation's time the cutter's step read: the saw runs from
// the start, cuts (its cutting loop up, its idle loop down) from 125 to 370,
// idles to 460 and stops; the chips fly from 131 to 340; the tree falls
// after 400.
TEST(TutorialOneInProgramTest, SawChipsAndFallFollowTheCutsTimeline)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TTutorialScript& tutorial = Tutorial();
    ASSERT_TRUE(Passed(TTutorialScript::StepCutting)) << "frames run: " << UserScript().frame
                                          << ", gave up at step " << Tutorial().gaveUpAt;
    int before = 0, cutting = 0, idling = 0, stopped = 0;
    for (const TTutorialScript::TCutFrame& seen : tutorial.cutFrames)
    {
        SCOPED_TRACE(seen.time);
        if (seen.time > 125.0f && seen.time < 370.0f)
        {
            ++cutting;
            EXPECT_TRUE(seen.sawRunning);
            EXPECT_GT(seen.activeVolume, 0.0f);
            EXPECT_EQ(seen.idleVolume, 0.0f);
        }
        else if (seen.time > 370.0f && seen.time < 460.0f)
        {
            ++idling;
            EXPECT_TRUE(seen.sawRunning);
            EXPECT_EQ(seen.activeVolume, 0.0f);
            EXPECT_GT(seen.idleVolume, 0.0f);
        }
        else if (seen.time > 460.0f)
        {
            ++stopped;
            EXPECT_FALSE(seen.sawRunning);
        }
        else
        {
            ++before;
            EXPECT_TRUE(seen.sawRunning);
        }
        EXPECT_EQ(seen.chips, seen.time > 131.0f && seen.time < 340.0f);
        EXPECT_EQ(seen.falling, seen.time > 400.0f);
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(cutting, 0);
    EXPECT_GT(idling, 0);
    EXPECT_GT(stopped, 0);
    // Once the tree lies, the animation waits at its start again.
    EXPECT_FALSE(tutorial.animationPlaysAtEnd);
    EXPECT_EQ(tutorial.animationTimeAtEnd, 0.0f);
}

// Once the level runs, the HUD shows the four counters with their texts,
// the avatar row with the cutter selected and the keys panel.
TEST(TutorialOneInProgramTest, TheHudShowsCountersAvatarsAndKeys)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(Passed(TTutorialScript::StepHandbrake)) << "frames run: " << UserScript().frame
                                          << ", gave up at step " << Tutorial().gaveUpAt;
    const THudSeen& hud = Tutorial().hud;
    EXPECT_EQ(hud.countersShown, 4);
    EXPECT_EQ(hud.countersWithText, 4);
    EXPECT_TRUE(hud.avatarsShown);
    EXPECT_TRUE(hud.avatarSelected);
    EXPECT_TRUE(hud.keysShown);
}

} // namespace
