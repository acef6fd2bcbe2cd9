/*
 * Checks how the input manager takes in drivers, inputs and listeners, passes events and frames on
 * to them, and buffers events in a ring. Most tests work on the fixture's manager, which already
 * has a test driver and inputs; the first one looks at the program's own manager. The recording
 * listener and the test driver can write into one shared journal, which turns the order of calls
 * into something a test can compare. Towards the end come the limits and the locked state that are
 * fatal.
 */
#include "engine/input/TInputManager.h"

#include "FatalMatcher.h"
#include "InputFixture.h"
#include "core/system/TPluginRegistry.h"
#include "engine/input/TInputMethods.h"
#include "engine/system/resources/TResourceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TInputManagerTest = InputTest;
using TInputManagerDeath = InputTest;

// Records what it hears; as the capture it answers a fixed code.
class TRecordingMethods : public TInputMethods
{
public:
    explicit TRecordingMethods(std::string tag = "", std::vector<std::string>* journal = nullptr)
        : tag(std::move(tag)), journal(journal)
    {
    }
    int OnCapture(TInput* input) override
    {
        // The pointer is kept as received, so a test can check that the very same input arrived.
        // OnInputPressed() is expected to hand the 7 back to its caller.
        captured.push_back(input);
        return 7;
    }
    void OnInputEvent(const TInputBind& event) override
    {
        events.push_back(event);
        if (journal)
            journal->push_back(tag + ".event");
    }
    void OnFrame() override
    {
        ++frames;
        if (journal)
            journal->push_back(tag + ".frame");
    }

    std::string tag;
    // May be null, which turns journalling off. The vector belongs to the test and must outlive
    // the calls made to this listener.
    std::vector<std::string>* journal;
    std::vector<TInput*> captured;
    std::vector<TInputBind> events;
    int frames = 0;
};

TEST_F(TInputManagerTest, TheProgramsManagerIsRegisteredAsInputAndHoldsTheLinkedDriverPlugin)
{
    TManager* registered = ProgramManagerSystem()->FindManager(TName("Input"));
    ASSERT_NE(registered, nullptr);
    TInputManager* program = static_cast<TInputManager*>(registered);
    EXPECT_EQ(program->name, TName("Input"));
    EXPECT_EQ(program->implementationName, TName("Input"));
    EXPECT_EQ(program->tier, TManager::TierEveryFrame);
    EXPECT_EQ(program->flags & TManager::FlagSkipIdle, 0);

    // A registry exists just long enough to look the plugin up. It is deleted and the global set
    // back to null before the result is asserted, because a failing ASSERT leaves the test at once
    // and would leave the global behind.
    g_PluginRegistry = TrackedNew<TPluginRegistry>();
    TPlugin* plugin = g_PluginRegistry->Find(TName("TInputDriver"), TName("TTestInputDriver"));
    TrackedDelete(g_PluginRegistry);
    g_PluginRegistry = nullptr;
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(program->GetDriverCount(), 1);
    EXPECT_EQ(program->GetDriver(0), static_cast<TInputDriver*>(plugin));
}

TEST_F(TInputManagerTest, DriversJoinInConstructionOrderAndLeaveWhenDestroyed)
{
    // Constructing a driver is enough to join the manager, and its destruction takes it out again.
    // The fixture's driver was built first and keeps index 0.
    auto second = std::make_unique<TTestInputDriver>();
    ASSERT_EQ(manager->GetDriverCount(), 2);
    EXPECT_EQ(manager->GetDriver(0), driver.get());
    EXPECT_EQ(manager->GetDriver(1), second.get());
    second.reset();
    EXPECT_EQ(manager->GetDriverCount(), 1);
}

TEST_F(TInputManagerTest, InitialisationOrsTheDriversResultsAndEveryHookReachesEveryDriver)
{
    TTestInputDriver second;
    driver->initializeResult = 1;
    second.initializeResult = 4;
    // The results are combined bit by bit: 1 | 4 is binary 001 | 100 = 101, so 5 carries the bit
    // of either driver.
    EXPECT_EQ(manager->InitializeManager(), 5);
    manager->UpdateManager(0.1f);
    manager->UpdateManager(0.1f);
    manager->FinalizeManager();
    for (TTestInputDriver* d : {driver.get(), &second})
    {
        EXPECT_EQ(d->initializeCalls, 1);
        EXPECT_EQ(d->updateCalls, 2);
        EXPECT_EQ(d->finalizeCalls, 1);
    }
}

TEST_F(TInputManagerTest, InputsAreFoundByNameAndTheFirstOfANameStays)
{
    TTestInput other("Q", &driver->driverName);
    manager->AddInput(&other);
    EXPECT_EQ(manager->GetInputCount(), 5);
    EXPECT_EQ(manager->FindInput(TName("Q")), Q());
    const int index = manager->FindInputIndex(TName("Space"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(manager->GetInput(index), Space());

    EXPECT_EQ(manager->FindInputIndex(TName("Missing")), -1);
    EXPECT_EQ(manager->FindInput(TName("Missing")), nullptr);
    EXPECT_TRUE(LogHas("Add( 90 , ")) << LogText();
    EXPECT_TRUE(LogHas("\"TInputManager::FindInput(): error: unable to find input 'Missing'\"")) << LogText();
}

TEST_F(TInputManagerTest, TheCaptureTakesTheNextPressedInputAndDriversFollowItsMode)
{
    TRecordingMethods capture;
    TTestInputDriver second;
    manager->SetCapture(&capture);
    EXPECT_EQ(driver->GetCaptureMode(), 1);
    EXPECT_EQ(second.GetCaptureMode(), 1);
    EXPECT_EQ(manager->OnInputPressed(A()), 7);
    EXPECT_EQ(capture.captured, std::vector<TInput*>{A()});

    manager->SetCapture(nullptr);
    EXPECT_EQ(second.GetCaptureMode(), 0);
    // A press without a capture tells every driver again that capture is off.
    second.SetCaptureMode(1);
    // No capture is left to answer, so the result is 0, and the mode forced to 1 just above is put
    // back to 0.
    EXPECT_EQ(manager->OnInputPressed(Q()), 0);
    EXPECT_EQ(second.GetCaptureMode(), 0);
    EXPECT_EQ(capture.captured.size(), 1u);
}

TEST_F(TInputManagerTest, AnEventMarksMatchingCommandBindsAndReachesEveryListenerInOrder)
{
    const char* text = "echo";
    // The two binds share the id 30 and differ in their modifier flag, so the event below can
    // match just one of them.
    ASSERT_EQ(g_CommandManager->AddBind(TInputBind::FlagCtrl, 30, 0, &text, 1), TCommandManager::BindAdded);
    ASSERT_EQ(g_CommandManager->AddBind(TInputBind::FlagShift, 30, 0, &text, 1), TCommandManager::BindAdded);
    std::vector<std::string> journal;
    TRecordingMethods first("first", &journal);
    TRecordingMethods second("second", &journal);
    manager->AddListener(&first);
    manager->AddListener(&second);
    // Adding a listener again changes nothing: the count stays 2, and the journal shows it neither
    // called twice nor moved behind the second.
    manager->AddListener(&first);
    EXPECT_EQ(manager->GetListenerCount(), 2);

    const TInputBind event{TInputBind::FlagCtrl | TInputBind::FlagKey, 30, 65};
    manager->OnInputEvent(event);
    EXPECT_EQ(g_CommandManager->GetBind(0).pressed, 1);
    EXPECT_EQ(g_CommandManager->GetBind(1).pressed, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"first.event", "second.event"}));
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0].value, 65);
    // Not buffered: nothing was switched on.
    EXPECT_EQ(manager->GetBufferedInput().id, 0);
}

TEST_F(TInputManagerTest, ASeventeenthListenerIsRefusedWithAnError)
{
    // The vector gets its full size at once, 16 + 1 = 17 entries, because the manager is given the
    // elements' addresses and growth would move them.
    std::vector<TRecordingMethods> listeners(TInputManager::MaxListeners + 1);
    for (TRecordingMethods& listener : listeners)
        manager->AddListener(&listener);
    EXPECT_EQ(manager->GetListenerCount(), TInputManager::MaxListeners);
    EXPECT_TRUE(LogHas("TInputManager::AddListener(): error: 16 input listeners already")) << LogText();
    // Removing one listener frees a place for the one refused before: 16 - 1 + 1 = 16.
    manager->RemoveListener(&listeners[0]);
    manager->AddListener(&listeners.back());
    EXPECT_EQ(manager->GetListenerCount(), TInputManager::MaxListeners);
}

TEST_F(TInputManagerTest, AFrameUpdatesTheDriversThenTicksTheListeners)
{
    std::vector<std::string> journal;
    driver->journal = &journal;
    TRecordingMethods listener("listener", &journal);
    manager->AddListener(&listener);
    manager->UpdateManager(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"driver", "listener.frame"}));
}

TEST_F(TInputManagerTest, BufferedInputIsCountedAndTheFirstEnableFlushesTheDrivers)
{
    // Enabling counts its callers: 1, then 2. The drivers are flushed when the count leaves 0, so
    // the second call adds no processing and processCalls stays 1.
    EXPECT_EQ(manager->BufferedInputEnable(), 1);
    EXPECT_EQ(manager->BufferedInputEnable(), 2);
    EXPECT_EQ(driver->processCalls, 1);
    manager->OnInputEvent(TInputBind{0, 16, 'q'});
    EXPECT_EQ(manager->BufferedInputDisable(), 1);
    EXPECT_EQ(manager->GetBufferedInput().value, 'q');
    EXPECT_EQ(manager->BufferedInputDisable(), 0);
    EXPECT_TRUE(LogHas("\"TInputManager::BufferedInputEnable(): Buffered input enabled\"")) << LogText();
    EXPECT_TRUE(LogHas("\"TInputManager::BufferedInputDisable(): Buffered input disabled\"")) << LogText();

    // An unmatched disable is refused, so the next enable switches it on.
    EXPECT_EQ(manager->BufferedInputDisable(), 0);
    EXPECT_TRUE(LogHas("TInputManager::BufferedInputDisable(): error: buffered input is not enabled"));
    // The result 1 shows that the refused disable did not take the count to -1. Leaving 0 again
    // flushes the drivers a second time.
    EXPECT_EQ(manager->BufferedInputEnable(), 1);
    EXPECT_EQ(driver->processCalls, 2);
}

// However many events a frame brings, the ring gives back every one in
// order; only a ring nobody reads drops its oldest events at its limit.
TEST_F(TInputManagerTest, TheRingKeepsEveryEventOldestFirst)
{
    manager->BufferedInputEnable();
    // The last length goes 5 past the limit: events 0 to 4 are then the ones dropped and reading
    // starts at 5. The two shorter runs must come back whole.
    for (const int written : {40, 100, TInputRing::MaxCapacity + 5})
    {
        SCOPED_TRACE(written);
        // A read first, so that the events wrap round the ring's end.
        manager->OnInputEvent(TInputBind{0, -1, 0});
        EXPECT_EQ(manager->GetBufferedInput().id, -1);
        for (int i = 0; i < written; ++i)
            manager->OnInputEvent(TInputBind{0, i, 100 + i});
        const int first = written > TInputRing::MaxCapacity ? written - TInputRing::MaxCapacity : 0;
        std::vector<int> wrong;
        for (int i = first; i < written; ++i)
        {
            const TInputBind event = manager->GetBufferedInput();
            if (event.id != i || event.value != 100 + i)
                wrong.push_back(i);
        }
        EXPECT_EQ(wrong, std::vector<int>{});
        // An empty ring answers with a zeroed event and no other sign, which is why id 0 stands
        // for nothing buffered in these tests.
        const TInputBind empty = manager->GetBufferedInput();
        EXPECT_EQ(empty.flags, 0u);
        EXPECT_EQ(empty.id, 0);
        EXPECT_EQ(empty.value, 0);
    }
}

TEST_F(TInputManagerTest, SwitchingBufferedInputOffAndOnEmptiesTheRing)
{
    manager->BufferedInputEnable();
    // Ids 5 and 6 differ from the 0 of an empty ring, so an event left from before the disable, or
    // taken in while buffering is off, would show.
    manager->OnInputEvent(TInputBind{0, 5, 0});
    manager->BufferedInputDisable();
    manager->OnInputEvent(TInputBind{0, 6, 0});
    EXPECT_EQ(manager->GetBufferedInput().id, 0);
    manager->BufferedInputEnable();
    EXPECT_EQ(manager->GetBufferedInput().id, 0);
}

TEST_F(TInputManagerDeath, ANinthDriverIsFatal)
{
    std::vector<std::unique_ptr<TTestInputDriver>> drivers;
    // Starts at 1 because the fixture's driver already takes one of the 8 places.
    for (int i = 1; i < TInputManager::MaxDrivers; ++i)
        drivers.push_back(std::make_unique<TTestInputDriver>());
    EXPECT_EQ(manager->GetDriverCount(), TInputManager::MaxDrivers);
    // The constructor itself joins the manager, so building the temporary is the fatal step.
    EXPECT_FATAL(TTestInputDriver(), "SArray<class TInputDriver *,8,0>::SetCount", "count too big");
}

TEST_F(TInputManagerDeath, RegistrationIsFatalWhileTheManagerSystemIsLocked)
{
    TInputObject object;
    // Pairs the function name expected in the fatal message with the call that raises it. Plain
    // lookups are listed too, because the lock stops them as well.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"TInputManager::CreateAction", [&] { manager->CreateAction(TName("Jump")); }},
        {"TInputManager::FindAction", [&] { manager->FindAction(TName("Jump")); }},
        {"TInputManager::FindActionIndex", [&] { manager->FindActionIndex(TName("Jump")); }},
        {"TInputManager::FindInput", [&] { manager->FindInput(TName("Q")); }},
        {"TInputManager::FindInputIndex", [&] { manager->FindInputIndex(TName("Q")); }},
        {"TInputManager::RegisterInputFocus", [&] { manager->RegisterInputFocus(&object, 2); }},
    };
    // Finalizing the manager system is what locks it for the calls below.
    g_ManagerManager->Finalize();
    for (const auto& [function, call] : calls)
        EXPECT_FATAL(call(), function, "manager system 'initialize' is locked");
}

TEST_F(InputTest, BeginManagerListensToRepositoryLoads)
{
    TResourceManager* previous = g_ResourceManager;
    TResourceManager* resources = TrackedNew<TResourceManager>();
    g_ResourceManager = resources;
    manager->BeginManager();
    EXPECT_EQ(resources->GetListenerCount(), 1);
    // The old manager goes back into the global before the temporary one is deleted, so the global
    // does not point at freed memory.
    g_ResourceManager = previous;
    TrackedDelete(resources);
}

} // namespace
