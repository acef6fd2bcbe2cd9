#include "engine/system/managers/TTestManager.h"

#include "engine/system/ManagerFixture.h"

#include <gtest/gtest.h>

namespace {

using TTestManagerTest = ManagerSystemTest;

TEST_F(TTestManagerTest, RunsEveryFrameAndInitializes)
{
    TTestManager test;
    EXPECT_EQ(test.tier, TManager::TierEveryFrame);
    EXPECT_EQ(test.workerPreference, 0);
    EXPECT_EQ(test.InitializeManager(), 0);
    // An input focus on no level that never asks for input.
    EXPECT_EQ(test.GetLevel(), TInputFocus::NoLevel);
    EXPECT_EQ(test.GetGroup(), 0);
    EXPECT_FALSE(test.IsActive());
    EXPECT_EQ(test.OnUpdate(), 0);
}

// Its hooks do nothing, so it stays in every list it is put into.
TEST_F(TTestManagerTest, StaysInEveryListAndDoesNothing)
{
    TTestManager test;
    TTestManager* pointer = nullptr;
    system->RegisterManager("Test", "Test", &pointer, &test);
    MakeActiveSystem();
    system->AddInitializeManager(&test, 0);
    system->AddUpdateManager(&test, 0);
    system->AddRenderManager(&test, 0);
    system->AddFinalizeManager(&test, 0);

    system->Initialize();
    system->Begin();
    for (int frame = 0; frame < 3; ++frame)
    {
        system->Update(0.05f);
        system->Render();
    }
    system->End();
    system->Finalize();

    EXPECT_EQ(system->ActiveSystem()->updateList.Count(), 1);
    EXPECT_EQ(system->ActiveSystem()->renderList.Count(), 1);
    EXPECT_FALSE(LogHas("removed"));
    EXPECT_FALSE(LogHas("error"));
}

} // namespace
