/*
 * Runs the state manager together with a real resource manager, cluster and command manager. The
 * fixture puts a manager of its own into g_StateManager, gives it two value objects and writes two
 * repositories to switch between. The tests cover what the program registers at startup, the
 * progress marks that the objects see during a save and a load, and a load that has to wait for
 * another level.
 */
#include "engine/system/state/TStateManager.h"

#include "engine/system/RepositoryBuilder.h"
#include "engine/system/ResourceFixture.h"
#include "engine/system/StateFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A state manager as the program has it, over a resource manager with real
// repositories.
class TStateManagerTest : public ResourceTest
{
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        previousState = g_StateManager;
        state = TrackedNew<TStateManager>();
        g_StateManager = state;
        state->AddMethod(&a);
        state->AddMethod(&b);
        RepositoryBuilder(0x70).Write("forest01.data");
        RepositoryBuilder(0x71).Write("forest02.data");
    }
    void TearDown() override
    {
        // The global goes back to the program's manager before the test's own is deleted, so it
        // does not point at freed memory in between.
        g_StateManager = previousState;
        TrackedDelete(state);
        ResourceTest::TearDown();
    }

    TStateManager* state = nullptr;
    TStateManager* previousState = nullptr;
    TValueState a{0x1f, 100};
    TValueState b{0x02, 200};
};

TEST_F(TStateManagerTest, TheProgramsManagersCommandsAndVariablesAreRegistered)
{
    // The program's manager is the registered one. The fixture replaces just the global, so the
    // lookup by name still finds previousState.
    EXPECT_EQ(previousSystem->FindManager(TName("State")), previousState);
    ASSERT_NE(previousState, nullptr);
    EXPECT_STREQ(previousState->GetSaveFolder(), "save");
    for (const char* command : {"state.save", "state.loadlast", "state.load", "language", "language.list"})
        EXPECT_GE(CommandTest::manager->FindCommand(TName(command)), 0) << command;
    for (const char* variable : {"save.directory", "localization.showid"})
        EXPECT_GE(CommandTest::manager->FindVariable(TName(variable)), 0) << variable;
}

TEST_F(TStateManagerTest, BeginListensToTheCluster)
{
    // The count is compared with its earlier value because other listeners may already be there.
    const int before = g_Cluster->GetListenerCount();
    state->BeginManager();
    EXPECT_EQ(g_Cluster->GetListenerCount(), before + 1);
}

TEST_F(TStateManagerTest, EveryStepWritesTheProgressMarker)
{
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    const std::vector<std::pair<int, int>> savedMarks = a.saveMarks;
    ASSERT_EQ(state->Load("save/slot1.save"), TStateManager::StateDone);
    std::vector<std::pair<int, int>> saved, loaded;
    for (int pass = 0; pass < TStateManager::PassCount; ++pass)
    {
        // Pass 0 gives the marks (8, 1000) when saving and (9, 1001) when loading, pass 4 gives
        // (8, 5000) and (9, 5001). The marks of b are complete although its mask 0x02 selects pass
        // 1 alone, since an object is asked in passes where it has no data too.
        saved.emplace_back(8, 1000 * (pass + 1));
        loaded.emplace_back(9, 1000 * (pass + 1) + 1);
    }
    EXPECT_EQ(savedMarks, saved);
    EXPECT_EQ(b.loadMarks, loaded);
}

TEST_F(TStateManagerTest, AStateOfAnotherLevelLoadsThatLevelFirst)
{
    ASSERT_EQ(ResourceTest::manager->LoadRepository("forest01.data", 0), 0);
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    a.Set(0);
    ASSERT_EQ(ResourceTest::manager->LoadRepository("forest02.data", 0), 0);

    // StateDone here means that the request was accepted. Nothing is restored yet: the level is
    // pending, the file name is remembered and a.loads stays 0.
    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateDone);
    EXPECT_STREQ(ResourceTest::manager->GetPendingName(), "forest01.data");
    EXPECT_STREQ(state->GetWaitingStateFile(), "save/slot1.save");
    EXPECT_EQ(a.loads, 0);

    // The update carries out the pending level load. After it the current repository matches the
    // one named in the save, so the second Load reads the objects and clears the waiting file.
    ResourceTest::manager->UpdateManager(0.0f);
    EXPECT_STREQ(ResourceTest::manager->GetRepositoryName()->asChar(), "forest01.data");
    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateDone);
    EXPECT_STREQ(state->GetWaitingStateFile(), "");
    EXPECT_EQ(a.Values()[0], 100);
}

} // namespace
