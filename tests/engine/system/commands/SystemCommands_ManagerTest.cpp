/*
 * Drives the engine's manager system through its console commands, with two probe managers that
 * write each hook call to a shared journal. Commands first create and activate a system, then add
 * registered managers with a step to its initialize, update, render and finalize lists, and then
 * run the passes over them. The tests read the lists straight from the active system, and the
 * order of the passes from the journal and the log. An active system has to exist before a pass
 * runs; without one the pass is fatal.
 */
#include "engine/system/ManagerFixture.h"
#include "engine/system/SystemCommandFixture.h"
#include "FatalMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two probe managers registered with the test's manager system: "Alpha", and
// "Beta" with the implementation name "Impl".
class SystemCommandsManagerTest : public SystemCommandTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the registrations below need the manager
        // system it provides.
        SystemCommandTest::SetUp();
        system->RegisterManager("Alpha", "Alpha", &alphaPointer, &alpha);
        system->RegisterManager("Beta", "Impl", &betaPointer, &beta);
    }

    // Reduces a list to pairs of manager address and step, so that one comparison covers the
    // length, the order and both fields.
    static std::vector<std::pair<TManager*, int>> Entries(const TManagerSystem::TList& list)
    {
        std::vector<std::pair<TManager*, int>> entries;
        for (int i = 0; i < list.Count(); ++i)
            entries.emplace_back(list[i].manager, list[i].step);
        return entries;
    }

    // Declared before the probes because they are constructed with it and write to it; members are
    // destroyed in reverse order, so it also outlives them.
    TJournal journal;
    TProbeManager alpha{journal, "Alpha"};
    TProbeManager beta{journal, "Beta"};
    // RegisterManager is given the addresses of these pointers, which is why they are members and
    // not locals of SetUp.
    TProbeManager* alphaPointer = nullptr;
    TProbeManager* betaPointer = nullptr;
};

using SystemCommandsManagerDeath = SystemCommandsManagerTest;

TEST_F(SystemCommandsManagerTest, BuildsTheListsOfTheActiveSystem)
{
    for (const char* line :
         {"manager.system.create main", "manager.initialize.add Alpha", "manager.initialize.add Beta 7",
          "manager.update.add Beta 3", "manager.render.add Alpha 10", "manager.render.add Beta 1",
          "manager.finalize.add Beta -2"})
        EXPECT_TRUE(Run(line).empty()) << line;

    const TManagerSystem* main = system->ActiveSystem();
    // Stops here if "manager.system.create" did not also make the new system active, since the
    // checks below read through the pointer.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name, TName("main"));
    using TEntries = std::vector<std::pair<TManager*, int>>;
    // Alpha was added without a step and gets 0.
    EXPECT_EQ(Entries(main->initializeList), (TEntries{{&alpha, 0}, {&beta, 7}}));
    EXPECT_EQ(Entries(main->updateList), (TEntries{{&beta, 3}}));
    // The entries stay in the order they were added: Alpha with step 10 comes before Beta with
    // step 1, so the list is not sorted by step.
    EXPECT_EQ(Entries(main->renderList), (TEntries{{&alpha, 10}, {&beta, 1}}));
    EXPECT_EQ(Entries(main->finalizeList), (TEntries{{&beta, -2}}));
}

TEST_F(SystemCommandsManagerTest, UndeclaredManagerIsReported)
{
    Run("manager.system.create main");
    EXPECT_EQ(Run("manager.update.add Gamma 2"), std::vector<std::string>{"^Ierror: 'Gamma': undeclared manager"});
    // The failed command leaves no entry behind, although a system was active to receive one.
    EXPECT_EQ(system->ActiveSystem()->updateList.Count(), 0);
}

TEST_F(SystemCommandsManagerTest, ActivatesByNameAndLogsAMissingSystem)
{
    Run("manager.system.create first");
    Run("manager.system.create second");
    // Creating "second" made it the active system, so this command really has to switch back for
    // the next check to hold.
    Run("manager.system.activate first");
    EXPECT_EQ(system->ActiveSystem(), system->FindSystem(TName("first")));

    // A missing name keeps the system that was active.
    Run("manager.system.activate third");
    EXPECT_EQ(system->ActiveSystem(), system->FindSystem(TName("first")));
    // This error is looked for in the log, unlike the undeclared names in the other tests, which
    // are reported in the console output.
    EXPECT_TRUE(LogText().find("TManagerManager::__ActivateSystem(): error: 'third' not found") != std::string::npos);
}

TEST_F(SystemCommandsManagerTest, InheritsTheRenderListOfAnotherSystem)
{
    Run("manager.system.create menu");
    Run("manager.render.add Alpha 4");
    Run("manager.system.create game");
    Run("manager.render.add Beta 2");
    EXPECT_TRUE(Run("manager.render.inherit menu").empty());

    using TEntries = std::vector<std::pair<TManager*, int>>;
    // The entries of "menu" are appended behind those the active system already has, and they keep
    // their steps: Beta 2, then Alpha 4.
    EXPECT_EQ(Entries(system->ActiveSystem()->renderList), (TEntries{{&beta, 2}, {&alpha, 4}}));
    EXPECT_EQ(Run("manager.render.inherit nothing"),
              std::vector<std::string>{"^Ierror: 'nothing': undeclared manager system"});
}

// The passes walk the lists in order; each logs the managers it walked.
TEST_F(SystemCommandsManagerTest, PassesRunTheHooksAndLogTheManagers)
{
    for (const char* line :
         {"manager.system.create main", "manager.initialize.add Alpha 1", "manager.initialize.add Beta 2",
          "manager.finalize.add Beta", "manager.finalize.add Alpha"})
        Run(line);
    for (const char* line : {"manager.initialize", "manager.begin", "manager.end", "manager.finalize"})
        EXPECT_TRUE(Run(line).empty()) << line;

    // The begin calls come in the order of the initialize list and the end calls in the opposite
    // order. Finalize follows its own list, which was filled with Beta first.
    const std::vector<std::string> calls = {"Alpha.initialize", "Beta.initialize", "Alpha.begin", "Beta.begin",
                                            "Beta.end",         "Alpha.end",       "Beta.finalize", "Alpha.finalize"};
    EXPECT_EQ(journal.Calls(), calls);
    // The system must still be locked after the last of the four passes.
    EXPECT_TRUE(system->IsLocked());
    const std::string log = LogText();
    for (const char* line : {"TCommandmanager_initialize::Execute(): 'main': 2 managers initialized: Alpha Beta",
                             "TCommandmanager_begin::Execute(): 'main': 2 managers begun: Alpha Beta",
                             "TCommandmanager_end::Execute(): 'main': 2 managers ended: Beta Alpha",
                             "TCommandmanager_finalize::Execute(): 'main': 2 managers finalized: Beta Alpha"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(SystemCommandsManagerDeath, PassWithoutActiveSystemIsFatal)
{
    // No system was created in this test, so both passes stop with a fatal error instead of
    // printing a console message.
    EXPECT_FATAL(manager->ExecuteString("manager.initialize"), "TManagerManager::Initialize", "active system not set");
    EXPECT_FATAL(manager->ExecuteString("manager.finalize"), "TManagerManager::Finalize", "active system not set");
}

// Registry order is the order of the kind names' values; the implementation
// name shows only where it differs.
TEST_F(SystemCommandsManagerTest, ListsTheRegisteredManagers)
{
    // Alpha was registered with the same kind and implementation name, so nothing follows its
    // column mark, while Beta shows "Impl".
    std::vector<std::pair<TName, std::string>> expected = {{TName("Alpha"), "   Alpha|200"},
                                                           {TName("Beta"), "   Beta|200Impl"}};
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(Run("manager.list"), (std::vector<std::string>{expected[0].second, expected[1].second}));
}

} // namespace
