/*
 * Checks how one frame of the manager system is run: which managers are called, how often, with
 * what time step and in what order. Probe managers note each hook call in a shared journal, and
 * the tests compare that journal with the frames they drove through Update and Render. Managers
 * belong to tiers with a fixed period, and flags decide how the steps of a frame become calls. A
 * threaded step runs in a hand-off before the update list. Managers are added after
 * MakeActiveSystem, so that they enter the lists of the active system.
 */
#include "engine/system/ManagerFixture.h"

#include <cmath>
#include <map>

namespace {

using ManagerFrameTest = ManagerSystemTest;

// Frames (1-based) on which the probe's update ran, and how often.
std::map<int, int> UpdatesPerFrame(TJournal& journal, const std::string& manager, const std::vector<size_t>& frameEnds)
{
    std::map<int, int> frames;
    const std::vector<TJournalEntry> entries = journal.Entries();
    size_t frame = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // An end is the journal's size after that frame, so entry i belongs to the first frame
        // whose end is greater than i. With ends 2, 2, 5, entry 2 skips the empty second frame and
        // falls into the third. Both sequences only rise, so one pass is enough.
        while (frame < frameEnds.size() && i >= frameEnds[frame])
            ++frame;
        // Only frames with a call get a key, so the size of the map is the number of frames in
        // which the manager was updated.
        if (entries[i].manager == manager && entries[i].hook == "update")
            ++frames[static_cast<int>(frame) + 1];
    }
    return frames;
}

TEST_F(ManagerFrameTest, TiersRunAtTheirFrequenciesAtSixtyFramesPerSecond)
{
    TJournal journal;
    // Tier 0 runs every frame; tiers 1 to 4 run at 5, 20, 50 and 100 Hz. With FlagSkipIdle a
    // manager is not called in a frame without a step of its tier, which is what makes the frame
    // numbers below meaningful.
    TProbeManager every(journal, "every", 0, TManager::FlagSkipIdle);
    TProbeManager five(journal, "five", 1, TManager::FlagSkipIdle);
    TProbeManager twenty(journal, "twenty", 2, TManager::FlagSkipIdle);
    TProbeManager fifty(journal, "fifty", 3, TManager::FlagSkipIdle);
    TProbeManager hundred(journal, "hundred", 4, TManager::FlagSkipIdle);
    MakeActiveSystem();
    for (TProbeManager* manager : {&every, &five, &twenty, &fifty, &hundred})
        system->AddUpdateManager(manager, 0);

    const float dt = 1.0f / 60.0f;
    std::vector<size_t> frameEnds;
    for (int frame = 0; frame < 60; ++frame)
    {
        system->Update(dt);
        frameEnds.push_back(journal.Entries().size());
    }

    const std::map<int, int> fiveHz = UpdatesPerFrame(journal, "five", frameEnds);
    // A period of 0.2 s is 12 frames of 1/60 s. A sum that rounds just short of it must still
    // count, or the step would slip to frame 13.
    EXPECT_EQ(fiveHz, (std::map<int, int>{{12, 1}, {24, 1}, {36, 1}, {48, 1}, {60, 1}}));
    const std::map<int, int> twentyHz = UpdatesPerFrame(journal, "twenty", frameEnds);
    EXPECT_EQ(twentyHz.size(), 20u);
    for (const auto& [frame, calls] : twentyHz)
        EXPECT_EQ(frame % 3, 0) << frame;

    const std::map<int, int> hundredHz = UpdatesPerFrame(journal, "hundred", frameEnds);
    int hundredCalls = 0;
    EXPECT_EQ(hundredHz.size(), 60u);
    for (const auto& [frame, calls] : hundredHz)
    {
        // A frame of 16.7 ms holds one or two periods of 10 ms; the remainder is carried over,
        // which brings the second to exactly 100 calls.
        EXPECT_TRUE(calls == 1 || calls == 2) << frame;
        hundredCalls += calls;
    }
    EXPECT_EQ(hundredCalls, 100);

    const std::map<int, int> everyFrame = UpdatesPerFrame(journal, "every", frameEnds);
    EXPECT_EQ(everyFrame.size(), 60u);
    for (const TJournalEntry& entry : journal.Entries())
    {
        if (entry.manager == "every")
        {
            // Tier 0 gets the frame time unchanged, so it is compared exactly. The other tiers get
            // their own period, however long the frame was.
            EXPECT_EQ(entry.dt, dt);
        }
        if (entry.manager == "five")
        {
            EXPECT_FLOAT_EQ(entry.dt, 0.2f);
        }
        if (entry.manager == "hundred")
        {
            EXPECT_FLOAT_EQ(entry.dt, 0.01f);
        }
    }
    EXPECT_EQ(five.updateCalls, 5);
    EXPECT_EQ(hundred.updateCalls, 100);
}

TEST_F(ManagerFrameTest, ALongFrameGivesManyStepsOrOneScaledCall)
{
    TJournal journal;
    TProbeManager steps(journal, "steps", 4, TManager::FlagSkipIdle);
    TProbeManager once(journal, "once", 4, TManager::FlagOncePerFrame);
    // Scaling multiplies the period by the number of steps: 20 steps of 0.01 s become one call
    // with 0.2 s. Without the flag the single call gets 0.01 s, and the other 19 steps are not
    // passed on.
    TProbeManager scaled(journal, "scaled", 4, TManager::FlagOncePerFrame | TManager::FlagScaleByStepCount);
    MakeActiveSystem();
    for (TProbeManager* manager : {&steps, &once, &scaled})
        system->AddUpdateManager(manager, 0);

    system->Update(0.2f);
    EXPECT_EQ(system->TierSteps(4), 20);
    std::map<std::string, std::vector<float>> dts;
    for (const TJournalEntry& entry : journal.Entries())
        dts[entry.manager].push_back(entry.dt);
    ASSERT_EQ(dts["steps"].size(), 20u);
    EXPECT_FLOAT_EQ(dts["steps"][19], 0.01f);
    ASSERT_EQ(dts["once"].size(), 1u);
    EXPECT_FLOAT_EQ(dts["once"][0], 0.01f);
    ASSERT_EQ(dts["scaled"].size(), 1u);
    EXPECT_FLOAT_EQ(dts["scaled"][0], 0.2f);
}

TEST_F(ManagerFrameTest, APausedFrameGivesOneStepOfZero)
{
    TJournal journal;
    TProbeManager skipping(journal, "skipping", 1, TManager::FlagSkipIdle);
    TProbeManager running(journal, "running", 1, 0);
    TProbeManager threaded(journal, "threaded", 3, TManager::FlagSkipIdle, 1);
    MakeActiveSystem();
    for (TProbeManager* manager : {&skipping, &running, &threaded})
        system->AddUpdateManager(manager, 0);
    // With one worker the threaded step runs on the main thread, so its place in the journal is
    // fixed.
    system->__SetProcessorCount(1, 1);

    // This frame is shorter than the 0.2 s period of tier 1, so it leaves time in the accumulator,
    // and the paused frame must not change it.
    system->Update(0.05f);
    const float accumulated = system->TierAccumulator(1);
    journal.Clear();
    system->Update(0.0f);
    for (int tier = 0; tier < TManager::TierCount; ++tier)
    {
        EXPECT_EQ(system->TierSteps(tier), 1);
        EXPECT_EQ(system->TierPeriod(tier), 0.0f);
    }
    EXPECT_EQ(system->TierAccumulator(1), accumulated);
    // Although each tier reports one step, FlagSkipIdle still suppresses the update when that step
    // is zero. The threaded step is not suppressed, even for a manager with that flag.
    EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"threaded.thread", "running.update"}));
    for (const TJournalEntry& entry : journal.Entries())
        EXPECT_EQ(entry.dt, 0.0f);
}

TEST_F(ManagerFrameTest, TheOwnAccumulatorCountsStepsOfItsOwn)
{
    TJournal journal;
    TProbeManager skipping(journal, "skipping", 1, TManager::FlagOwnAccumulator | TManager::FlagSkipIdle);
    TProbeManager always(journal, "always", 1, TManager::FlagOwnAccumulator);
    MakeActiveSystem();
    system->AddUpdateManager(&skipping, 0);
    system->AddUpdateManager(&always, 0);

    // 5 Hz: 0.125 s frames give a step on the second and the fourth frame.
    for (int frame = 0; frame < 4; ++frame)
        system->Update(0.125f);
    EXPECT_EQ(skipping.updateCalls, 2);
    // Without FlagSkipIdle the manager is also called in the two frames that bring no step, and it
    // is given the full period of 0.2 s there too.
    EXPECT_EQ(always.updateCalls, 4);
    EXPECT_NEAR(skipping.ownAccumulator, 0.1f, 1e-6f);
    for (const TJournalEntry& entry : journal.Entries())
        EXPECT_FLOAT_EQ(entry.dt, 0.2f);
}

// Overrides no hook, so the defaults of TManager run; these lead to the manager's removal from the
// list.
class TSilentManager : public TManager
{
};

TEST_F(ManagerFrameTest, AnUpdateWithoutItsHookIsRemovedAndTheNextStillRuns)
{
    TJournal journal;
    TSilentManager silent;
    TProbeManager next(journal, "next", 0, 0);
    TSilentManager* global = nullptr;
    system->RegisterManager("Silent", "Silent", &global, &silent);
    silent.tier = 0;
    TManagerSystem* normal = MakeActiveSystem();
    // The silent manager stands in front of the probe, so its removal moves the probe up while the
    // list is being walked. Both frames must still reach the probe.
    system->AddUpdateManager(&silent, 0);
    system->AddUpdateManager(&next, 0);

    system->Update(0.01f);
    system->Update(0.01f);
    EXPECT_EQ(next.updateCalls, 2);
    ASSERT_EQ(normal->updateList.Count(), 1);
    EXPECT_EQ(normal->updateList[0].manager, &next);
    const std::string text = LogText();
    const std::string warning = "Add( 50 , 0 , \"TManager::UpdateManager(): warning: manager 'Silent' removed from "
                                "update queue\" );";
    EXPECT_NE(text.find(warning), std::string::npos);
    // The first and last match coincide, so the warning was logged once, in the frame of the
    // removal.
    EXPECT_EQ(text.find(warning), text.rfind(warning));
}

TEST_F(ManagerFrameTest, ARenderWithoutItsHookIsRemovedAndTheNextStillRuns)
{
    TJournal journal;
    TSilentManager silent;
    TProbeManager next(journal, "next");
    TSilentManager* global = nullptr;
    // The two names differ here, and the warning expected below uses the first.
    system->RegisterManager("Canvas", "Dx", &global, &silent);
    TManagerSystem* normal = MakeActiveSystem();
    system->AddRenderManager(&silent, 0);
    system->AddRenderManager(&next, 1);

    system->Render();
    system->Render();
    EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"next.render", "next.render"}));
    ASSERT_EQ(normal->renderList.Count(), 1);
    const std::string text = LogText();
    const std::string warning = "\"TManager::RenderManager(): warning: manager 'Canvas' removed from render queue\"";
    EXPECT_NE(text.find(warning), std::string::npos);
    EXPECT_EQ(text.find(warning), text.rfind(warning));
}

TEST_F(ManagerFrameTest, RenderSumsTheDrawCountersPerManagerAndFrame)
{
    TJournal journal;
    TProbeManager twice(journal, "twice"), once(journal, "once");
    TManagerStatistics current{}, frame{};
    system->__SetDrawCounters(&current, &frame);
    // Both probes add to the same counters, so the system has to work out each manager's share
    // from what changes during its call.
    twice.draws = once.draws = &current;
    twice.drawn.vertices = 100;
    twice.drawn.textureChanges = 2;
    once.drawn.faces = 7;
    MakeActiveSystem();
    system->AddRenderManager(&twice, 0);
    system->AddRenderManager(&once, 0);
    // The same manager is added a second time under another step, and both entries stay in the
    // list.
    system->AddRenderManager(&twice, 2);

    for (int i = 0; i < 2; ++i)
        system->Render();
    // Each frame starts the records again; both of twice's calls count.
    EXPECT_EQ(twice.statistics->vertices, 200);
    EXPECT_EQ(twice.statistics->textureChanges, 4);
    EXPECT_EQ(once.statistics->faces, 7);
    // The vertices drawn just before by the other manager must not be charged to this one.
    EXPECT_EQ(once.statistics->vertices, 0);
    EXPECT_EQ(frame.vertices, 200);
    EXPECT_EQ(frame.faces, 7);
    EXPECT_EQ(current.vertices, 200);
    EXPECT_EQ(twice.renderCalls, 4);
    EXPECT_EQ(once.renderCalls, 2);

    std::vector<int> steps, phases, indexes;
    for (const TJournalEntry& entry : journal.Entries())
    {
        steps.push_back(entry.step);
        phases.push_back(entry.phase);
        indexes.push_back(entry.index);
    }
    // The step is the number given to AddRenderManager and the index is the place in the list, so
    // the second entry of the same probe has step 2 and index 2.
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 2, 0, 0, 2}));
    EXPECT_EQ(phases, (std::vector<int>(6, TManagerManager::PhaseRender)));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(ManagerFrameTest, UpdateWritesStepsAndProgressMarker)
{
    TJournal journal;
    TProbeManager a(journal, "a", 0, 0), b(journal, "b", 0, 0, 1);
    MakeActiveSystem();
    system->AddUpdateManager(&a, 5);
    system->AddUpdateManager(&b, 9);
    system->__SetProcessorCount(1, 1);
    system->Update(0.01f);

    const std::vector<TJournalEntry> entries = journal.Entries();
    ASSERT_EQ(entries.size(), 3u);
    // One worker: the threaded step runs on the main thread during the
    // hand-off, before the update list.
    EXPECT_EQ(entries[0].hook, "thread");
    EXPECT_EQ(entries[0].step, 9);
    EXPECT_EQ(entries[0].phase, TManagerManager::PhaseHandOff);
    // The index counts within the running phase: b is first in the hand-off but second in the
    // update list, where its index is 1.
    EXPECT_EQ(entries[0].index, 0);
    EXPECT_EQ(entries[1].step, 5);
    EXPECT_EQ(entries[1].phase, TManagerManager::PhaseUpdate);
    EXPECT_EQ(entries[1].index, 0);
    EXPECT_EQ(entries[2].step, 9);
    EXPECT_EQ(entries[2].index, 1);
}

TEST_F(ManagerFrameTest, OneWorkerRunsTheThreadedStepBeforeTheUpdateOncePerFrame)
{
    TJournal journal;
    // The manager prefers worker 3, but with a single worker its step ends up on worker 0, as
    // checked at the end.
    TProbeManager threaded(journal, "threaded", 4, TManager::FlagSkipIdle, 3);
    TProbeManager plain(journal, "plain", 0, 0);
    MakeActiveSystem();
    system->AddUpdateManager(&plain, 0);
    system->AddUpdateManager(&threaded, 0);
    system->__ActivateSystem(TName("Normal"));

    for (int frame = 0; frame < 3; ++frame)
        system->Update(0.05f);
    // 100 Hz at 0.05 s is five steps: the threaded step runs all five, the
    // update of a manager with a worker preference once.
    std::vector<std::string> expected;
    for (int frame = 0; frame < 3; ++frame)
    {
        expected.insert(expected.end(), 5, "threaded.thread");
        expected.push_back("plain.update");
        expected.push_back("threaded.update");
    }
    EXPECT_EQ(journal.Calls(), expected);
    EXPECT_EQ(threaded.threadedStepCount, 5);
    // Step indexes start at 0, so the last of five steps leaves 4.
    EXPECT_EQ(threaded.threadedStepIndex, 4);
    EXPECT_EQ(threaded.workerIndex, 0);
}

} // namespace
