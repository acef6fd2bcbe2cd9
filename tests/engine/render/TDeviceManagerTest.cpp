/*
 * Checks the device manager's listener table, its broadcasts and the behaviour of operations that
 * no implementation overrides. Listeners are added to a fixed-size table, broadcasts walk it in
 * order, and a window message walks it until one listener takes it. The recording listeners write
 * their label and hook name into the shared journal, which is how the tests see who was called and
 * when. Fatal errors end the process, so they are checked through exit expectations.
 */
#include "engine/renderinterfaces/TDeviceManager.h"

#include "FatalMatcher.h"
#include "RenderFixture.h"
#include "TRecordingDeviceListener.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using TDeviceManagerTest = RenderTest;
using Calls = std::vector<std::string>;

// An implementation registers under the kind "Device" into the interface's
// global pointer.
TEST_F(TDeviceManagerTest, AnImplementationRegistersAsTheDevice)
{
    TRecordingDeviceManager implementation(journal);
    EXPECT_EQ(system->RegisterManager("Device", "Recording", &g_DeviceManager, &implementation), 0);
    EXPECT_EQ(g_DeviceManager, &implementation);
    EXPECT_EQ(system->FindManager(TName("Device")), &implementation);
    EXPECT_STREQ(implementation.implementationName.asChar(), "Recording");
    // The implementation is local, so the global must point back to the fixture's device before it
    // is destroyed.
    g_DeviceManager = device.get();
}

// AddMethod answers the listener's index in the table. Adding `first` again gives 0, the place it
// already has, and the count stays at 2.
TEST_F(TDeviceManagerTest, AddingAListenerTwiceKeepsOneEntry)
{
    TRecordingDeviceListener first(journal, "first");
    TRecordingDeviceListener second(journal, "second");
    EXPECT_EQ(device->AddMethod(&first), 0);
    EXPECT_EQ(device->AddMethod(&second), 1);
    EXPECT_EQ(device->AddMethod(&first), 0);
    EXPECT_EQ(device->GetMethodCount(), 2);
}

// The table starts as first, second, third. Removing index 0 moves third into the gap and gives
// third, second, so a removal changes the order in which the remaining listeners are called.
TEST_F(TDeviceManagerTest, RemovalMovesTheLastEntryIntoTheFreedPlace)
{
    TRecordingDeviceListener first(journal, "first");
    TRecordingDeviceListener second(journal, "second");
    TRecordingDeviceListener third(journal, "third");
    TRecordingDeviceListener stranger(journal, "stranger");
    for (TDeviceMethods* listener : {&first, &second, &third})
        device->AddMethod(listener);

    EXPECT_EQ(device->RemoveMethod(&first), 0);
    ASSERT_EQ(device->GetMethodCount(), 2);
    EXPECT_EQ(device->GetMethod(0), &third);
    EXPECT_EQ(device->GetMethod(1), &second);
    // Unknown listeners answer the count and change nothing.
    EXPECT_EQ(device->RemoveMethod(&stranger), 2);
    EXPECT_EQ(device->GetMethodCount(), 2);
}

// The global manager system is replaced by a new one that is still locked. Adding and removing are
// both refused in that state.
TEST_F(TDeviceManagerTest, RegistrationIsFatalWhileTheManagerSystemIsLocked)
{
    TRecordingDeviceListener listener(journal, "listener");
    TManagerManager locked;
    g_ManagerManager = &locked;
    EXPECT_FATAL(device->AddMethod(&listener), "TDeviceManager::AddMethod", "manager system 'initialize' is locked");
    EXPECT_FATAL(device->RemoveMethod(&listener), "TDeviceManager::RemoveMethod",
                 "manager system 'initialize' is locked");
    // `locked` dies with this test, and the fixture needs its own system again.
    g_ManagerManager = system;
}

TEST_F(TDeviceManagerTest, TheThirtyThirdListenerIsFatal)
{
    std::vector<std::unique_ptr<TRecordingDeviceListener>> listeners;
    // Each listener is a separate object, because adding the same address again would take no new
    // place and the table would never fill.
    for (int i = 0; i < TDeviceManager::MaxMethods + 1; ++i)
        listeners.push_back(std::make_unique<TRecordingDeviceListener>(journal, "listener"));
    // Filling the table up to its limit must work and hand out the indices in turn; only the one
    // after that is fatal.
    for (int i = 0; i < TDeviceManager::MaxMethods; ++i)
        EXPECT_EQ(device->AddMethod(listeners[i].get()), i);
    EXPECT_FATAL(device->AddMethod(listeners.back().get()), "TDeviceManager::AddMethod", "count too big");
}

// The argument 0 asks for windowed mode and 1 for full screen. A request for the mode already in
// force answers 0 without reaching the implementation; otherwise the implementation's answer is
// passed through.
TEST_F(TDeviceManagerTest, SetDeviceStateAsksForTheOtherModeOnly)
{
    // The two answers differ from each other and from 0, so each result shows which path was
    // taken.
    device->windowedAnswer = 7;
    device->fullScreenAnswer = 9;

    device->SetState(TDeviceManager::StateWindowed);
    EXPECT_EQ(device->SetDeviceState(0), 0);
    EXPECT_EQ(device->SetDeviceState(1), 9);
    device->SetState(TDeviceManager::StateFullScreen);
    EXPECT_EQ(device->SetDeviceState(1), 0);
    EXPECT_EQ(device->SetDeviceState(0), 7);
    // Of the four requests only the two that change the mode are recorded.
    EXPECT_EQ(journal.calls, (Calls{"Device.SetFullScreen", "Device.SetWindowed"}));

    EXPECT_FATAL(device->SetDeviceState(2), "TDeviceManager::SetDeviceState", "invalid device state");
}

// `second` is added before `first`, so that table order differs from the order of construction.
TEST_F(TDeviceManagerTest, BroadcastsFollowTableOrder)
{
    TRecordingDeviceListener first(journal, "first");
    TRecordingDeviceListener second(journal, "second");
    device->AddMethod(&second);
    device->AddMethod(&first);

    const struct
    {
        // The broadcasts share one signature, so a member pointer lets one loop pair each with the
        // hook it must reach.
        void (TDeviceManager::*broadcast)();
        const char* hook;
    } cases[] = {
        {&TDeviceManager::__NotifyDeviceChanged, "OnDeviceChanged"},
        {&TDeviceManager::__NotifyDeviceLost, "OnDeviceLost"},
        {&TDeviceManager::__NotifyDeviceReset, "OnDeviceReset"},
        {&TDeviceManager::__NotifyDeviceCreated, "OnDeviceCreated"},
        {&TDeviceManager::__NotifyDeviceDestroyed, "OnDeviceDestroyed"},
        {&TDeviceManager::__NotifyDeviceActivate, "OnDeviceActivate"},
        {&TDeviceManager::__NotifyDeviceDeactivate, "OnDeviceDeactivate"},
        {&TDeviceManager::__NotifyRenderTargetsCreated, "OnRenderTargetsCreated"},
    };
    for (const auto& item : cases)
    {
        journal.Clear();
        (device.get()->*item.broadcast)();
        // The exact comparison also shows that a broadcast calls no other hook and calls each
        // listener once.
        EXPECT_EQ(journal.calls, (Calls{std::string("second.") + item.hook, std::string("first.") + item.hook}))
            << item.hook;
    }
}

TEST_F(TDeviceManagerTest, AMessageTakenByOneListenerIsNotOfferedFurther)
{
    TRecordingDeviceListener first(journal, "first");
    TRecordingDeviceListener second(journal, "second");
    device->AddMethod(&first);
    device->AddMethod(&second);

    // Both listeners decline, so the message travels the whole table and the caller learns that
    // nobody took it. The journal prints 0x100 as 256.
    EXPECT_EQ(device->__OfferDeviceMessage(0x100, 65, 0), TDeviceMethods::NotHandled);
    EXPECT_EQ(journal.calls, (Calls{"first.OnDeviceMessage(256,65,0)", "second.OnDeviceMessage(256,65,0)"}));

    journal.Clear();
    // Any answer other than NotHandled counts as taken, even 0; the walk stops there and the
    // answer is returned.
    first.messageAnswer = 0;
    EXPECT_EQ(device->__OfferDeviceMessage(0x100, 66, 0), 0);
    EXPECT_EQ(journal.calls, (Calls{"first.OnDeviceMessage(256,66,0)"}));
}

TEST_F(TDeviceManagerTest, DefaultListenerHooksAnswerNotHandled)
{
    TDeviceMethods listener;
    EXPECT_EQ(listener.OnDeviceMessage(1, 2, 3), -1);
    EXPECT_EQ(listener.OnDeviceReserved(), -1);
}

TEST_F(TDeviceManagerTest, OperationsWithoutAnImplementationAreFatal)
{
    // The base class is used directly. The window hooks and reserved slots have harmless defaults,
    // while the operations listed below abort with their own name.
    TDeviceManager bare;
    EXPECT_EQ(bare.OnWindowMinimized(), 0);
    EXPECT_EQ(bare.OnWindowRestored(), 0);
    bare.Reserved63(1, 2);
    bare.Reserved64();
    bare.Reserved65(1, 2);

    const struct
    {
        // The wrapped calls return different types; the lambdas drop the results so that they fit
        // into one table.
        std::function<void()> call;
        const char* function;
    } cases[] = {
        {[&] { bare.BeginScene(); }, "TDeviceManager::BeginScene"},
        {[&] { bare.GetWidth(); }, "TDeviceManager::GetWidth"},
        {[&] { bare.Quit(); }, "TDeviceManager::Quit"},
        {[&] { bare.__Run(); }, "TDeviceManager::__Run"},
        {[&] { bare.GetDirect3DDevice(); }, "TDeviceManager::GetDirect3DDevice"},
        {[&] { bare.GetDeviceInterface(); }, "TDeviceManager::GetDeviceInterface"},
    };
    // Each call runs in a child process, so its exit does not end the test run.
    for (const auto& item : cases)
        EXPECT_EXIT(item.call(), ::testing::ExitedWithCode(1),
                    FatalPattern(item.function, "unimplemented")) << item.function;
    // The report names the source file too.
    EXPECT_EXIT(bare.Present(), ::testing::ExitedWithCode(1), "TDeviceManager\\.h\\([0-9]+\\) : abort in "
                                                             "TDeviceManager::Present: unimplemented");
}

} // namespace
