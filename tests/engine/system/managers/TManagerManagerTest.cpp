/*
 * Tests the manager registry, the named manager systems and the passes that walk their lists. A
 * typical test creates a system, which makes it active, adds local probe managers with a step each
 * to its lists, runs some passes, then compares the probes' shared journal and the log with what
 * it expects. Order matters: an entry goes to the system active at the time of the call, so a
 * system must exist before anything is added. Three probe subclasses go further than recording
 * hooks: one requests a system switch, one checks the registration lock and one records cluster
 * array calls.
 */
#include "FatalMatcher.h"
#include "engine/system/ManagerFixture.h"
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"

#include <functional>
#include <memory>

namespace {

using ManagerManagerTest = ManagerSystemTest;

// Target for the global pointer that RegisterManager fills. It outlives the tests while the probes
// are locals, so each test that sets it puts it back to null before its probe is destroyed.
TProbeManager* g_TestProbe = nullptr;

TEST_F(ManagerManagerTest, RegistrationFillsTheGlobalPointerNamesAndRegistry)
{
    TJournal journal;
    TProbeManager device(journal, "device");
    TProbeManager* global = nullptr;
    EXPECT_EQ(system->RegisterManager("Device", "Dx", &global, &device), 0);
    EXPECT_EQ(global, &device);
    EXPECT_STREQ(device.name.asChar(), "Device");
    EXPECT_STREQ(device.implementationName.asChar(), "Dx");
    EXPECT_EQ(system->FindManager(TName("Device")), &device);
    EXPECT_EQ(system->FindManager(TName("Mesh")), nullptr);

    system->RegisterManager("Test", "Test", &g_TestProbe, &device);
    EXPECT_EQ(g_TestProbe, &device);
    g_TestProbe = nullptr;
}

// The global pointer and the registry can disagree after a duplicate registration: code that goes
// through the pointer reaches the second manager, while a lookup by name still reaches the first.
// The count of 1 shows that no second entry is kept beside it.
TEST_F(ManagerManagerTest, ASecondManagerOfAKindTakesThePointerButNotTheRegistry)
{
    TJournal journal;
    TProbeManager first(journal, "first");
    TProbeManager second(journal, "second");
    TProbeManager* global = nullptr;
    system->RegisterManager("Sound", "XAudio2", &global, &first);
    system->RegisterManager("Sound", "Other", &global, &second);
    EXPECT_EQ(global, &second);
    EXPECT_EQ(system->FindManager(TName("Sound")), &first);
    EXPECT_EQ(system->Registry().Count(), 1);
}

TEST_F(ManagerManagerTest, TheRegistryIsWalkedInNameOrder)
{
    TJournal journal;
    // Registered out of alphabetical order, with Input before Device and Render before Particle.
    // If keys compare as text, a registry that merely appended would fail the neighbour check
    // below.
    const char* kinds[] = {"Command", "Input", "Device", "Mesh", "Render", "Particle"};
    std::vector<std::unique_ptr<TProbeManager>> managers;
    TProbeManager* global = nullptr;
    for (const char* kind : kinds)
    {
        // Each probe is allocated on its own because the registry holds its address; probes stored
        // directly in the vector would move when it grows.
        managers.push_back(std::make_unique<TProbeManager>(journal, kind));
        system->RegisterManager(kind, kind, &global, managers.back().get());
    }
    const TManagerManager::TRegistry& registry = system->Registry();
    ASSERT_EQ(registry.Count(), 6);
    // Starts at 1 to compare each key with its predecessor. The strict comparison rules out equal
    // neighbours as well as a wrong order.
    for (int i = 1; i < registry.Count(); ++i)
        EXPECT_LT(registry[i - 1].key, registry[i].key);
}

TEST_F(ManagerManagerTest, CreatedSystemsBecomeActiveAndAreFoundByName)
{
    TManagerSystem* normal = system->CreateSystem(TName("Normal"));
    EXPECT_EQ(system->ActiveSystem(), normal);
    // Creating a system displaces the active one without removing it, so Normal can still be found
    // and activated again below.
    TManagerSystem* inactive = system->CreateSystem(TName("Inactive"));
    EXPECT_EQ(system->ActiveSystem(), inactive);
    EXPECT_EQ(system->FindSystem(TName("Normal")), normal);
    EXPECT_EQ(system->FindSystem(TName("Loading")), nullptr);

    system->__ActivateSystem(TName("Normal"));
    EXPECT_EQ(system->ActiveSystem(), normal);
    EXPECT_TRUE(LogHas("\"TManagerManager::__ActivateSystem(): Normal\""));
}

// A probe that asks for another system from inside its update.
class TSwitchingManager : public TProbeManager
{
public:
    using TProbeManager::TProbeManager;
    // The base call comes first so that the update is journaled like that of a plain probe. The
    // request goes through g_ManagerManager, which must therefore point to the manager under test,
    // and it changes nothing in the walk in progress.
    void UpdateManager(float dt) override
    {
        TProbeManager::UpdateManager(dt);
        if (!next.IsEmpty())
            g_ManagerManager->SetNextSystem(next);
    }
    // The system to ask for, requested again at each update for as long as it is set. Empty makes
    // this an ordinary probe.
    TName next;
};

// Switches at once (__ActivateSystem) and from inside a frame (SetNextSystem,
// taken at the end of Update): an existing name makes its system active; an
// unknown one logs its error and keeps the current system, so the frames go
// on.
TEST_F(ManagerManagerTest, ASwitchTakesAnExistingSystemAndKeepsTheCurrentOneForAnUnknownName)
{
    // The calls cover two frames. For Inactive at once, the switch precedes both, so its single
    // probe runs twice. For Inactive during the frame, the first frame still completes Normal's
    // list, switch then normal, and only the second runs inactive. For Missing, both frames run
    // Normal's two probes.
    struct
    {
        const char* name;
        bool duringFrame;
        const char* active;
        std::vector<std::string> calls;
    } cases[] = {
        {"Inactive", false, "Inactive", {"inactive.update", "inactive.update"}},
        {"Missing", false, "Normal", {"switch.update", "normal.update", "switch.update", "normal.update"}},
        {"Inactive", true, "Inactive", {"switch.update", "normal.update", "inactive.update"}},
        {"Missing", true, "Normal", {"switch.update", "normal.update", "switch.update", "normal.update"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.duringFrame ? " during the frame" : " at once"));
        // Run by hand to give each case a fresh manager and log. The third case expects no error
        // line although the second logged one, so without this pair it would fail on leftovers.
        TearDown();
        SetUp();
        TJournal journal;
        TSwitchingManager switcher(journal, "switch");
        TProbeManager normalManager(journal, "normal"), inactiveManager(journal, "inactive");
        // Inactive gets its entry while it is still the active system. If Normal were made active
        // first, the inactive probe would land in Normal's list.
        system->CreateSystem(TName("Inactive"));
        system->AddUpdateManager(&inactiveManager, 0);
        MakeActiveSystem("Normal");
        system->AddUpdateManager(&switcher, 0);
        system->AddUpdateManager(&normalManager, 0);

        if (c.duringFrame)
            switcher.next = TName(c.name);
        else
            system->__ActivateSystem(TName(c.name));
        // The switch asked for during this frame leaves the frame's walk as
        // it was; the next frame runs the system it left active.
        system->Update(0.01f);
        // Stops the switcher from asking again. In the last case it is still in the active list,
        // so the second frame would otherwise repeat the request for Missing.
        switcher.next = TName();
        system->Update(0.01f);

        // Ends the test here if no system is active, since the next line reads its name through
        // the pointer.
        ASSERT_NE(system->ActiveSystem(), nullptr);
        EXPECT_STREQ(system->ActiveSystem()->name.asChar(), c.active);
        // The pending name is used up even when no system has it, so a failed request is not
        // retried at each later frame.
        EXPECT_TRUE(system->PendingSystem().IsEmpty());
        EXPECT_EQ(journal.Calls(), c.calls);
        // This line is logged for an unknown name too, so its presence alone does not show that a
        // switch took place.
        EXPECT_TRUE(LogHas(std::string("\"TManagerManager::__ActivateSystem(): ") + c.name + "\""));
        const bool missing = std::string(c.name) == "Missing";
        // Compared with the flag rather than just expected, so the cases that find their system
        // also prove that no error was logged.
        EXPECT_EQ(LogHas("Add( 90 , "), missing);
        EXPECT_EQ(LogHas("\"TManagerManager::__ActivateSystem(): error: 'Missing' not found\""), missing);
    }
}

// Before any system was active an unknown name leaves none active, and the
// frame is fatal.
TEST_F(ManagerManagerTest, AnUnknownNameBeforeAnySystemWasActiveLeavesNone)
{
    system->__ActivateSystem(TName("Missing"));
    EXPECT_EQ(system->ActiveSystem(), nullptr);
    EXPECT_TRUE(LogHas("\"TManagerManager::__ActivateSystem(): error: 'Missing' not found\""));
    EXPECT_FATAL(system->Update(0.01f), "TManagerManager::Update", "active system not set");
}

TEST_F(ManagerManagerTest, AFifthSystemIsRefused)
{
    for (const char* name : {"A", "B", "C", "D"})
        ASSERT_NE(system->CreateSystem(TName(name)), nullptr);
    EXPECT_EQ(system->CreateSystem(TName("E")), nullptr);
    EXPECT_EQ(system->SystemCount(), 4);
    // The refusal costs the active system as well: D was active until now, and afterwards none is.
    // A caller that ignores the null result can no longer add entries or run a frame until it
    // activates a system again.
    EXPECT_EQ(system->ActiveSystem(), nullptr);
    EXPECT_TRUE(LogHas("\"TManagerManager::CreateSystem(): error: 'E' not created: at most 4 manager systems\""));
}

TEST_F(ManagerManagerTest, ListsKeepTheOrderAndStepsTheyWereGiven)
{
    TJournal journal;
    TProbeManager a(journal, "a"), b(journal, "b");
    TManagerSystem* normal = MakeActiveSystem();
    system->AddUpdateManager(&a, 0);
    system->AddUpdateManager(&b, 3);
    // The same manager a second time, with another step. Lists do not merge duplicates: a keeps
    // its entry with step 0 and gains one with step 7, with b between them.
    system->AddUpdateManager(&a, 7);
    system->AddRenderManager(&b, 10);
    system->AddInitializeManager(&a, 1);
    system->AddFinalizeManager(&b, 2);

    ASSERT_EQ(normal->updateList.Count(), 3);
    EXPECT_EQ(normal->updateList[0].manager, &a);
    EXPECT_EQ(normal->updateList[1].manager, &b);
    EXPECT_EQ(normal->updateList[1].step, 3);
    EXPECT_EQ(normal->updateList[2].manager, &a);
    EXPECT_EQ(normal->updateList[2].step, 7);
    ASSERT_EQ(normal->renderList.Count(), 1);
    EXPECT_EQ(normal->renderList[0].step, 10);
    EXPECT_EQ(normal->initializeList[0].manager, &a);
    EXPECT_EQ(normal->finalizeList[0].manager, &b);
}

TEST_F(ManagerManagerTest, ListOperationsWithoutAnActiveSystemLogAndAddNothing)
{
    TJournal journal;
    TProbeManager a(journal, "a");
    struct
    {
        // Deferred, because the calls have to run after the active system is lost. The lookup of
        // Other in the last case is also made only then, when that system exists.
        std::function<void()> add;
        const char* function;
    } cases[] = {
        {[&] { system->AddInitializeManager(&a, 0); }, "TManagerManager::AddInitializeManager"},
        {[&] { system->AddFinalizeManager(&a, 0); }, "TManagerManager::AddFinalizeManager"},
        {[&] { system->AddRenderManager(&a, 0); }, "TManagerManager::AddRenderManager"},
        {[&] { system->AddUpdateManager(&a, 0); }, "TManagerManager::AddUpdateManager"},
        {[&] { system->InheritRenderManagers(system->FindSystem(TName("Other"))); },
         "TManagerManager::InheritRenderManagers"},
    };
    system->CreateSystem(TName("Other"));
    // Gives Other something to inherit, so the last case fails for want of an active system and
    // not because its source is empty. This entry is also the one render entry still counted at
    // the end.
    system->AddRenderManager(&a, 4);
    // Three more systems fill the table, and the refused fifth leaves none
    // active.
    for (const char* name : {"B", "C", "D", "E"})
        system->CreateSystem(TName(name));
    ASSERT_EQ(system->ActiveSystem(), nullptr);
    for (const auto& operation : cases)
    {
        operation.add();
        EXPECT_TRUE(LogHas(std::string("\"") + operation.function + "(): error: active manager system is not set\""))
            << operation.function;
    }
    const TManagerSystem* other = system->FindSystem(TName("Other"));
    EXPECT_EQ(other->initializeList.Count() + other->finalizeList.Count() + other->updateList.Count(), 0);
    EXPECT_EQ(other->renderList.Count(), 1);
}

TEST_F(ManagerManagerTest, AFullListRefusesTheNextEntry)
{
    TJournal journal;
    TProbeManager a(journal, "a");
    // Registered only for its name: the error line for the refused entry quotes Mesh.
    system->RegisterManager("Mesh", "Dx", &g_TestProbe, &a);
    TManagerSystem* normal = MakeActiveSystem();
    for (int i = 0; i < TManagerSystem::ListCapacity; ++i)
        system->AddUpdateManager(&a, i);
    // Steps 0 to 127 have filled the 128 places, so this is the 129th entry. It is dropped, and
    // the last place still holds step 127.
    system->AddUpdateManager(&a, 128);
    EXPECT_EQ(normal->updateList.Count(), TManagerSystem::ListCapacity);
    EXPECT_EQ(normal->updateList[127].step, 127);
    EXPECT_TRUE(
        LogHas("\"TManagerManager::AddUpdateManager(): error: manager 'Mesh' not added: the list holds 128 entries\""));
    g_TestProbe = nullptr;
}

TEST_F(ManagerManagerTest, InheritedRenderEntriesFollowThePresentOnesWithTheirSteps)
{
    TJournal journal;
    TProbeManager a(journal, "a"), b(journal, "b"), c(journal, "c");
    TManagerSystem* normal = system->CreateSystem(TName("Normal"));
    system->AddRenderManager(&a, 0);
    system->AddRenderManager(&b, 2);
    TManagerSystem* menu = system->CreateSystem(TName("Menu"));
    system->AddRenderManager(&c, 1);
    // Appends and does not sort by step: Menu holds c with step 1, then receives a with step 0 and
    // b with step 2, and the result stays in that order.
    system->InheritRenderManagers(normal);

    ASSERT_EQ(menu->renderList.Count(), 3);
    EXPECT_EQ(menu->renderList[0].manager, &c);
    EXPECT_EQ(menu->renderList[1].manager, &a);
    EXPECT_EQ(menu->renderList[1].step, 0);
    EXPECT_EQ(menu->renderList[2].manager, &b);
    EXPECT_EQ(menu->renderList[2].step, 2);
}

// The passes: which hooks each calls, in which order, with which step and
// progress marker.
TEST_F(ManagerManagerTest, PassesWalkTheirListsInOrder)
{
    TJournal journal;
    TProbeManager a(journal, "a"), b(journal, "b");
    MakeActiveSystem();
    system->AddInitializeManager(&a, 4);
    system->AddInitializeManager(&b, 5);
    // Added in the opposite order to the initialize list, which shows which list a pass walks:
    // Initialize and Begin go a, b with steps 4 and 5, End and Finalize go b, a with steps 6 and
    // 7.
    system->AddFinalizeManager(&b, 6);
    system->AddFinalizeManager(&a, 7);

    system->Initialize();
    system->Begin();
    system->End();
    system->Finalize();

    struct
    {
        const char* manager;
        const char* hook;
        int step;
        // The pass marker seen from inside the hook: 1 in Initialize, 2 in Begin, 3 in Finalize.
        int phase;
        // Position in the list being walked, counted from 0. In End it stays at 1, the place of
        // Begin's last entry, for both managers.
        int index;
    } expected[] = {
        {"a", "initialize", 4, 1, 0}, {"b", "initialize", 5, 1, 1}, {"a", "begin", 4, 2, 0}, {"b", "begin", 5, 2, 1},
        // End leaves the marker as Begin left it.
        {"b", "end", 6, 2, 1},        {"a", "end", 7, 2, 1},        {"b", "finalize", 6, 3, 0},
        {"a", "finalize", 7, 3, 1},
    };
    const std::vector<TJournalEntry> entries = journal.Entries();
    // Must hold before the loop, which uses the index of each journal entry for the table of
    // expected ones too.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].manager, expected[i].manager);
        EXPECT_EQ(entries[i].hook, expected[i].hook);
        EXPECT_EQ(entries[i].step, expected[i].step);
        EXPECT_EQ(entries[i].phase, expected[i].phase);
        EXPECT_EQ(entries[i].index, expected[i].index);
    }
}

TEST_F(ManagerManagerTest, AnInitializationErrorIsLoggedAndThePassGoesOn)
{
    TJournal journal;
    TProbeManager failing(journal, "failing"), next(journal, "next");
    system->RegisterManager("Shader", "Dx", &g_TestProbe, &failing);
    MakeActiveSystem();
    system->AddInitializeManager(&failing, 0);
    system->AddInitializeManager(&next, 0);
    failing.initializeResult = 3;

    system->Initialize();
    // A failed manager is not taken off the list: its begin hook still runs, so a manager has to
    // cope with Begin after its own initialization returned an error.
    system->Begin();
    EXPECT_TRUE(LogHas("\"TManagerManager::Initialize(): error: manager 'Shader' initialization error 3\""));
    EXPECT_EQ(journal.Calls(),
              (std::vector<std::string>{"failing.initialize", "next.initialize", "failing.begin", "next.begin"}));
    g_TestProbe = nullptr;
}

// A manager operation that registers something checks the lock first.
class TRegisteringManager : public TProbeManager
{
public:
    using TProbeManager::TProbeManager;
    // Replaces the probe's hook without calling it, so nothing is journaled here; the test relies
    // on the lock check alone.
    int InitializeManager() override
    {
        CreateObject();
        return 0;
    }
    // The name given here is the one the fatal error reports, which is how the test tells where
    // the check failed.
    void CreateObject() { TManagerManager::CheckUnlocked("TRegisteringManager::CreateObject"); }
};

TEST_F(ManagerManagerTest, TheInitializeLockFollowsThePasses)
{
    TJournal journal;
    TRegisteringManager manager(journal, "registering");
    MakeActiveSystem();
    system->AddInitializeManager(&manager, 0);
    system->AddFinalizeManager(&manager, 0);
    EXPECT_EQ(system->InitializeState(), TManagerManager::StateLocked);
    EXPECT_FATAL(manager.CreateObject(), "TRegisteringManager::CreateObject", "manager system 'initialize' is locked");

    // InitializeManager registers while the state is "initialising".
    system->Initialize();
    EXPECT_EQ(system->InitializeState(), TManagerManager::StateInitialized);
    manager.CreateObject();
    system->Begin();
    system->End();
    // End does not close the lock again. Registration stays possible from Initialize until
    // Finalize has run.
    manager.CreateObject();

    system->Finalize();
    EXPECT_EQ(system->InitializeState(), TManagerManager::StateLocked);
    EXPECT_FATAL(manager.CreateObject(), "TRegisteringManager::CreateObject", "manager system 'initialize' is locked");
}

// An array manager of the cluster registry.
struct TArrayItem
{
    int32_t value;
};
constexpr uint16_t ArrayItemType = 1000;
TClassDescription s_ArrayItemDescription =
    TClassDescription::Init("TArrayItem", ArrayItemType, sizeof(TArrayItem), nullptr, 0);

// Records each SetArray call with the number of hook calls journaled so far, which puts array
// calls and hooks into one order.
class TArrayManager : public TProbeManager
{
public:
    // Keeps its own reference to the journal for counting the calls, so the journal has to outlive
    // the manager.
    TArrayManager(TJournal& journal, const char* label) : TProbeManager(journal, label), journal(journal) {}
    int SetArray(uint32_t typeId, void* data, int32_t count) override
    {
        arrays.push_back({typeId, data, count, journal.Calls().size()});
        return 0;
    }
    struct TCall
    {
        uint32_t typeId;
        void* data;
        int32_t count;
        // Hook calls journaled before this one.
        size_t callsBefore;
    };
    std::vector<TCall> arrays;

private:
    TJournal& journal;
};

TEST_F(ManagerManagerTest, FinalizeEmptiesTheStaticClusterArraysAfterTheFinalizeList)
{
    TJournal journal;
    TArrayManager manager(journal, "array");
    // Finalize finds the arrays through this global, so the test sets up a cluster of its own and
    // has to free it again.
    g_Cluster = TrackedNew<TCluster>();
    g_Cluster->AddManager(&manager, &s_ArrayItemDescription);
    MakeActiveSystem();
    system->AddFinalizeManager(&manager, 0);
    system->Finalize();

    EXPECT_EQ(journal.Calls(), std::vector<std::string>{"array.finalize"});
    ASSERT_EQ(manager.arrays.size(), 1u);
    EXPECT_EQ(manager.arrays[0].typeId, ArrayItemType);
    EXPECT_EQ(manager.arrays[0].data, nullptr);
    EXPECT_EQ(manager.arrays[0].count, 0);
    // One hook call, array.finalize, was already in the journal when the array was emptied. A 0
    // here would mean the array went before the manager's own finalize hook could use it.
    EXPECT_EQ(manager.arrays[0].callsBefore, 1u);
    // Pairs with TrackedNew above. The global is cleared afterwards so that no later test meets a
    // pointer to the freed cluster.
    TrackedDelete(g_Cluster);
    g_Cluster = nullptr;
}

// Unlike the list operations, which log an error and return, these stop with a fatal error. No
// system is created here, so each call meets the missing active system first.
TEST_F(ManagerManagerTest, OperationsThatNeedTheActiveSystemAreFatalWithoutIt)
{
    struct
    {
        std::function<void()> operation;
        const char* function;
    } cases[] = {
        {[&] { system->Initialize(); }, "TManagerManager::Initialize"},
        {[&] { system->Begin(); }, "TManagerManager::Begin"},
        {[&] { system->End(); }, "TManagerManager::End"},
        {[&] { system->Finalize(); }, "TManagerManager::Finalize"},
        {[&] { system->Update(0.016f); }, "TManagerManager::Update"},
        {[&] { system->Render(); }, "TManagerManager::Render"},
        {[&] { system->__SetProcessorCount(2, 0); }, "TManagerManager::__SetProcessorCount"},
    };
    for (const auto& entry : cases)
        EXPECT_FATAL(entry.operation(), entry.function, "active system not set");
}

TEST_F(ManagerManagerTest, APendingSystemTakesOverAtTheEndOfTheNextUpdate)
{
    TJournal journal;
    TProbeManager normalManager(journal, "normal"), inactiveManager(journal, "inactive");
    system->CreateSystem(TName("Inactive"));
    system->AddUpdateManager(&inactiveManager, 0);
    MakeActiveSystem("Normal");
    system->AddUpdateManager(&normalManager, 0);

    // Requested between frames, yet not applied at once as __ActivateSystem would: the first
    // update still runs Normal's list and switches at its end, so inactive is updated only in the
    // second.
    system->SetNextSystem(TName("Inactive"));
    system->Update(0.01f);
    EXPECT_EQ(system->ActiveSystem(), system->FindSystem(TName("Inactive")));
    EXPECT_TRUE(system->PendingSystem().IsEmpty());
    system->Update(0.01f);
    EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"normal.update", "inactive.update"}));
}

} // namespace
