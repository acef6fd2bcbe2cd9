#include "engine/system/TManager.h"

#include "core/system/LogFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TManagerTest = LogTest;

TEST_F(TManagerTest, ANewManagerHasTheDefaults)
{
    TManager manager;
    EXPECT_TRUE(manager.GetName().IsEmpty());
    EXPECT_EQ(manager.tier, 2);
    EXPECT_EQ(manager.flags, TManager::FlagSkipIdle);
    EXPECT_EQ(manager.workerPreference, 0);
    EXPECT_EQ(manager.renderCalls + manager.updateCalls + manager.threadedStepIndex + manager.threadedStepCount, 0);
    EXPECT_EQ(manager.ownAccumulator + manager.initializationTime + manager.totalUpdateTime, 0.0f);
    EXPECT_EQ(manager.InitializeManager(), 0);
    ASSERT_NE(manager.statistics, nullptr);
    EXPECT_EQ(manager.statistics->vertices + manager.statistics->textureChanges, 0);
    manager.name = TName("Command");
    EXPECT_STREQ(manager.GetName().asChar(), "Command");
}

TEST_F(TManagerTest, RenderAndUpdateWithoutAnOverrideWarnWithTheKindName)
{
    Unlock();
    TManager manager;
    manager.name = TName("Test");
    manager.RenderManager();
    manager.UpdateManager(0.05f);
    EXPECT_EQ(LogText(),
              "Add( 50 , 0 , \"TManager::RenderManager(): warning: manager 'Test' removed from render queue\" );\n"
              "Add( 50 , 0 , \"TManager::UpdateManager(): warning: manager 'Test' removed from update queue\" );\n");
}

TEST_F(TManagerTest, EveryLivingManagerHasItsOwnStatisticsRecord)
{
    std::vector<std::unique_ptr<TManager>> managers;
    for (int i = 0; i < TManager::MaxStatistics - 1; ++i)
        managers.push_back(std::make_unique<TManager>());
    for (size_t i = 1; i < managers.size(); ++i)
        EXPECT_NE(managers[i]->statistics, managers[i - 1]->statistics);
    TManagerStatistics* released = managers.back()->statistics;
    released->faces = 12;
    managers.pop_back();
    TManager again;
    EXPECT_EQ(again.statistics, released);
    EXPECT_EQ(again.statistics->faces, 0);
}

} // namespace
