/*
 * Checks what the TManager base gives a manager that overrides nothing: default fields, neutral
 * hooks, warnings for missing render and update hooks, and the name taken from registration. The
 * later tests follow the statistics records, which come from one limited table shared by all live
 * managers. Construction takes a record and destruction gives it back.
 */
#include "FatalMatcher.h"
#include "engine/system/ManagerFixture.h"

#include <memory>

namespace {

// Overrides nothing: every hook is the base's.
class TPlainManager : public TManager
{
};

using ManagerTest = ManagerSystemTest;

TEST_F(ManagerTest, ConstructionSetsTheDefaults)
{
    TPlainManager manager;
    EXPECT_TRUE(manager.name.IsEmpty());
    EXPECT_TRUE(manager.implementationName.IsEmpty());
    EXPECT_EQ(manager.ownAccumulator, 0.0f);
    EXPECT_EQ(manager.tier, 2);
    EXPECT_EQ(manager.workerPreference, 0);
    EXPECT_EQ(manager.flags, TManager::FlagSkipIdle);
    EXPECT_EQ(manager.renderCalls, 0);
    EXPECT_EQ(manager.updateCalls, 0);
    EXPECT_EQ(manager.totalRenderTime + manager.totalUpdateTime + manager.totalThreadedTime, 0.0f);
    EXPECT_EQ(manager.threadedStepIndex, 0);
    EXPECT_EQ(manager.threadedStepCount, 0);
    // Stops the test on null, since the next check reads through the pointer.
    ASSERT_NE(manager.statistics, nullptr);
    EXPECT_EQ(manager.statistics->vertices + manager.statistics->textureChanges, 0);
}

TEST_F(ManagerTest, DefaultHooksAreNeutral)
{
    TPlainManager manager;
    EXPECT_EQ(manager.InitializeManager(), 0);
    // The base hooks must accept null pointers and still answer 0.
    EXPECT_EQ(manager.GetArray(1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(manager.SetArray(1, nullptr, 0), 0);
    EXPECT_EQ(manager.GetBlockCount(), 0);
    EXPECT_EQ(manager.GetDataSize(), 0);
    EXPECT_EQ(manager.GetBlock(0, nullptr, nullptr), 0);
    EXPECT_EQ(manager.SetBlock(0, nullptr, 0), 0);
    // The name of a manager never registered is empty and prints as "".
    EXPECT_TRUE(manager.GetName().IsEmpty());
    EXPECT_STREQ(manager.GetName().asChar(), "");
}

TEST_F(ManagerTest, RenderAndUpdateWithoutAnOverrideWarnWithTheKindName)
{
    TPlainManager manager;
    // Sets the name directly, without registering, because the warnings quote it.
    manager.name = TName("Test");
    manager.RenderManager();
    manager.UpdateManager(0.05f);
    EXPECT_EQ(LogText(),
              "Add( 50 , 0 , \"TManager::RenderManager(): warning: manager 'Test' removed from render queue\" );\n"
              "Add( 50 , 0 , \"TManager::UpdateManager(): warning: manager 'Test' removed from update queue\" );\n");
}

TEST_F(ManagerTest, GetNameIsTheRegisteredKindName)
{
    TPlainManager manager;
    TPlainManager* global = nullptr;
    // GetName must give the first name, "Device", and not the implementation name "Dx".
    system->RegisterManager("Device", "Dx", &global, &manager);
    EXPECT_EQ(manager.GetName(), TName("Device"));
    EXPECT_STREQ(manager.GetName().asChar(), "Device");
}

TEST_F(ManagerTest, EveryLiveManagerHasItsOwnStatisticsRecord)
{
    // Counts are compared with this starting value, so managers that are already alive don't
    // disturb the test.
    const int before = TManager::StatisticsRecordsInUse();
    {
        TPlainManager first;
        TPlainManager second;
        EXPECT_NE(first.statistics, second.statistics);
        EXPECT_EQ(TManager::StatisticsRecordsInUse(), before + 2);
    }
    EXPECT_EQ(TManager::StatisticsRecordsInUse(), before);
}

TEST_F(ManagerTest, RecordsOfDestroyedManagersAreTakenAgain)
{
    const int before = TManager::StatisticsRecordsInUse();
    // Three times the table's size: if destroyed managers kept their records, the table would run
    // full long before the loop ends.
    for (int i = 0; i < 3 * TManager::MaxStatistics; ++i)
    {
        TPlainManager manager;
        // Leaves a mark in the record. A record handed out again without being cleared could show
        // this 7 in the fresh manager below, where 0 is expected.
        manager.statistics->faces = 7;
    }
    EXPECT_EQ(TManager::StatisticsRecordsInUse(), before);
    TPlainManager fresh;
    EXPECT_EQ(fresh.statistics->faces, 0);
}

TEST_F(ManagerTest, TheSixtyFifthLiveManagerIsFatal)
{
    auto fillTable = [] {
        std::vector<std::unique_ptr<TPlainManager>> managers;
        // Fills by the number of records in use instead of a fixed count, so managers alive before
        // the test are included. The next construction is then the first to find no free record.
        while (TManager::StatisticsRecordsInUse() < TManager::MaxStatistics)
            managers.push_back(std::make_unique<TPlainManager>());
        TPlainManager oneTooMany;
    };
    EXPECT_FATAL(fillTable(), "TManager::TManager", "statistics table full (128 managers)");
}

} // namespace
