/*
 * Checks that setting the console variable system.cpu changes how many workers the manager system
 * runs. The fixture puts a fresh command manager into g_CommandManager, looks the variable up
 * there and listens for console errors. Tests then call SetInt and read the result from the
 * system, the variable and the listener. A change needs an active system, so each test that
 * expects a change to succeed makes one first.
 */
#include "FatalMatcher.h"
#include "engine/system/ManagerFixture.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <string>
#include <vector>

namespace {

class TErrorListener : public TCommandMethods
{
public:
    void OnOutput(const char* text, int kind) override
    {
        // Keeps output of kind 1 alone; the clamping errors arrive as this kind.
        if (kind == 1)
            errors.push_back(text);
    }
    std::vector<std::string> errors;
};

// A fresh command manager beside the fresh manager system.
class SystemCpuTest : public ManagerSystemTest
{
protected:
    void SetUp() override
    {
        ManagerSystemTest::SetUp();
        previousCommands = g_CommandManager;
        commands = TrackedNew<TCommandManager>();
        g_CommandManager = commands;
        commands->SetListener(&listener);
        const int index = commands->FindVariable(TName("system.cpu"));
        // A failed assertion here skips the test body, so no test uses a null variable.
        ASSERT_GE(index, 0);
        variable = commands->GetVariable(index);
    }
    void TearDown() override
    {
        // The global is restored before the delete, so it never points to a destroyed manager.
        g_CommandManager = previousCommands;
        TrackedDelete(commands);
        ManagerSystemTest::TearDown();
    }

    TCommandManager* commands = nullptr;
    TCommandManager* previousCommands = nullptr;
    TErrorListener listener;
    TVariable* variable = nullptr;
};

TEST(ManagerRegistration, TheCommandManagerIsRegisteredWithTheProgramsManagerSystem)
{
    // Checked first, because a lookup that gave null would otherwise equal a null global.
    ASSERT_NE(g_CommandManager, nullptr);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("Command", 0)), g_CommandManager);
}

TEST_F(SystemCpuTest, IsAStartupSettingOfOneWorker)
{
    EXPECT_EQ(variable->value.ToInt(), 1);
    EXPECT_EQ(variable->flags, TVariable::FlagStartup);
    EXPECT_STREQ(variable->help.asChar(), "system cpu(s)");
}

TEST_F(SystemCpuTest, ChangesTheWorkerCount)
{
    TJournal journal;
    TProbeManager first(journal, "first", 0, 0, 1), second(journal, "second", 0, 0, 2);
    system->CreateSystem(TName("Normal"));
    system->AddUpdateManager(&first, 0);
    system->AddUpdateManager(&second, 0);
    system->__ActivateSystem(TName("Normal"));

    // With three idle processors or more the second record has a thread of
    // its own; with fewer it runs on the first record's.
    const struct
    {
        TWorkerProcessors processors;
        bool ownThread;
    } cases[] = {{{8, 8, 0.0f}, true}, {{3, 8, 0.0f}, true}, {{2, 8, 0.0f}, false}, {{8, 8, 22.0f}, false}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.processors.Idle());
        // Set before the count goes to 2, as the second record's host is expected to follow from
        // these processors. Load 22 on 8 processors leaves none idle, so the last case shares a
        // thread.
        system->__SetProcessors(&entry.processors);
        variable->SetInt(2);
        EXPECT_EQ(system->WorkerCount(), 2);
        EXPECT_TRUE(system->Worker(0).IsRunning());
        EXPECT_EQ(system->Worker(1).IsRunning(), entry.ownThread);
        EXPECT_EQ(system->Worker(1).host, entry.ownThread ? nullptr : &system->Worker(0));
        EXPECT_EQ(second.workerIndex, 1);
        // Going back to one worker makes the next case's SetInt(2) a real change again.
        variable->SetInt(1);
        EXPECT_EQ(system->WorkerCount(), 1);
        EXPECT_EQ(second.workerIndex, 0);
    }
    EXPECT_TRUE(listener.errors.empty());
    system->Finalize();
}

TEST_F(SystemCpuTest, ACountOutsideOneToEightIsClampedWithAConsoleError)
{
    MakeActiveSystem();
    struct
    {
        int value;
        int used;
        const char* error;
    } cases[] = {
        {0, 1, "^Ierror: system.cpu 0 is out of range (1-8), 1 used"},
        {9, 8, "^Ierror: system.cpu 9 is out of range (1-8), 8 used"},
        {-3, 1, "^Ierror: system.cpu -3 is out of range (1-8), 1 used"},
    };
    for (const auto& entry : cases)
    {
        // Errors pile up in the listener, and the comparison below expects exactly one per case.
        listener.errors.clear();
        variable->SetInt(entry.value);
        EXPECT_EQ(system->WorkerCount(), entry.used);
        // The variable itself takes the clamped count: after SetInt(9) it reads 8.
        EXPECT_EQ(variable->value.ToInt(), entry.used);
        EXPECT_EQ(listener.errors, std::vector<std::string>{entry.error});
    }
    system->Finalize();
}

TEST_F(SystemCpuTest, ChangingItWithoutAnActiveSystemIsFatal)
{
    EXPECT_FATAL(variable->SetInt(2), "TManagerManager::__SetProcessorCount", "active system not set");
}

} // namespace
