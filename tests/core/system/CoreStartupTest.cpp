/*
 * Starts and ends the core and watches the global singleton pointers. CoreInitialize() sets them
 * and CoreFinalize() clears them, apart from the log, which survives so that it can still write
 * afterwards. Because these globals outlive a test, the fixture ends a core left running and frees
 * the log itself.
 */
#include "core/system/CoreStartup.h"

#include "TemporaryFolder.h"
#include "core/cluster/ClassNames.h"
#include "core/cluster/TCluster.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TNameManager.h"
#include "core/system/TPluginRegistry.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class CoreStartupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Some tests end the core themselves or never start it.
        if (IsCoreAlive())
            CoreFinalize();
        // The core never frees its log.
        TrackedDelete(g_SystemLog);
        g_SystemLog = nullptr;
    }

    TemporaryFolder folder;
};

TEST_F(CoreStartupTest, CreatesTheSingletonsInOrder)
{
    TName early("made_before_the_core");
    ASSERT_EQ(CoreInitialize(), 0);
    EXPECT_TRUE(IsCoreAlive());
    EXPECT_NE(g_Timer, nullptr);
    // The name manager found the cluster registry to register with.
    ASSERT_NE(g_Cluster, nullptr);
    ASSERT_NE(g_NameManager, nullptr);
    EXPECT_EQ(g_Cluster->FindMemoryManager(TNameManager::ClusterKey), g_NameManager);
    EXPECT_NE(g_PluginRegistry, nullptr);
    // The log found the lock locked, so its file waits.
    ASSERT_NE(g_FileSystemLock, nullptr);
    EXPECT_TRUE(g_FileSystemLock->IsLocked());
    ASSERT_NE(g_SystemLog, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "system.log.js"));

    // The name was made before there was a name manager to hold its text, so it reads as empty
    // even now.
    EXPECT_STREQ(early.asChar(), "");
    EXPECT_STREQ(TName("made_after_the_core").asChar(), "made_after_the_core");
    EXPECT_STREQ(ClassNames::TTriggerActor.asChar(), "TTriggerActor");
}

// Sees whether the other singletons still exist when the core empties its
// static arrays.
class TWitnessManager : public TClusterManager
{
public:
    int SetArray(uint32_t, void* data, int32_t) override
    {
        // A null data pointer is the call that empties the array. At that moment the other
        // singletons must still exist, since a manager may use them.
        if (!data)
            sawSingletons = g_Timer && g_NameManager && g_PluginRegistry && g_FileSystemLock;
        return 0;
    }
    bool sawSingletons = false;
};

TEST_F(CoreStartupTest, FinalizeEmptiesStaticArraysFirstAndKeepsTheLog)
{
    CoreInitialize();
    TWitnessManager witness;
    static TClassDescription description = TClassDescription::Init("TWitnessed", 700, 8, nullptr, 0);
    g_Cluster->AddManager(&witness, &description);
    // Kept to show that the same log object, not a new one, is there after the end.
    TSystemLog* log = g_SystemLog;

    EXPECT_EQ(CoreFinalize(), 0);
    EXPECT_TRUE(witness.sawSingletons);
    EXPECT_FALSE(IsCoreAlive());
    EXPECT_EQ(g_Timer, nullptr);
    EXPECT_EQ(g_Cluster, nullptr);
    EXPECT_EQ(g_NameManager, nullptr);
    EXPECT_EQ(g_PluginRegistry, nullptr);
    EXPECT_EQ(g_FileSystemLock, nullptr);
    EXPECT_EQ(g_SystemLog, log);

    // Without a lock the log reaches its file.
    LOG_PRINT("CoreStartupTest(): ", "after the end");
    // The lines held back while the lock existed can be written now that the lock is gone.
    EXPECT_NE(ReadWholeFile(folder.Path() / "system.log.js").find("after the end"), std::string::npos);
}

TEST_F(CoreStartupTest, FinalizingACoreThatIsNotAliveOnlyForgetsThePointers)
{
    // The core was never started, so CoreFinalize() must clear the pointer without freeing the
    // timer. The test still owns it and deletes it through its own copy.
    TTimer* timer = TrackedNew<TTimer>();
    g_Timer = timer;
    EXPECT_EQ(CoreFinalize(), 0);
    EXPECT_EQ(g_Timer, nullptr);
    TrackedDelete(timer);
}

TEST_F(CoreStartupTest, TheProjectNameIsEmptyUntilSet)
{
    // The project name is global, so this holds only if nothing in the process has set it before.
    EXPECT_TRUE(GetProjectName().name.IsEmpty());
    __SetProjectName(TName("timberfall"), TName());
    EXPECT_EQ(GetProjectName().name, TName("timberfall"));
    EXPECT_TRUE(GetProjectName().second.IsEmpty());
}

} // namespace
