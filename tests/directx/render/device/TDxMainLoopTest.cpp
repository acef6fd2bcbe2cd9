// The main loop and the window's messages: what each pass runs, how the loop
// ends, activation, device loss, and the changes applied between passes.
#include "directx/render/DxDeviceFixture.h"

#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace DeviceVariables;

class TDxMainLoopTest : public DxDeviceTest
{
protected:
    void SetUp() override
    {
        DxDeviceTest::SetUp();
        Start();
        AddProbeAndListener();
        journal.Clear();
    }

    // Quits in the render of the given pass (1-based).
    void QuitAfterPasses(int passes)
    {
        probe.onRender = [this, passes]() {
            if (++renders == passes)
                manager->Quit();
        };
    }

    std::vector<std::string> Pass(bool full = true)
    {
        if (full)
            return {"Probe.Update(dt)", "Probe.Render", "Device.Present"};
        return {"Probe.Update(0)"};
    }

    std::vector<std::string> LoopCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : journal.calls)
            if (call.rfind("Probe.", 0) == 0 || call.rfind("Device.", 0) == 0)
                calls.push_back(call);
        return calls;
    }

    int renders = 0;
};

int Count(const TRenderJournal& journal, const std::string& call)
{
    return static_cast<int>(std::count(journal.calls.begin(), journal.calls.end(), call));
}

std::vector<std::string> Repeat(const std::vector<std::string>& pass, int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), pass.begin(), pass.end());
    return all;
}

TEST_F(TDxMainLoopTest, EachPassUpdatesRendersAndPresentsUntilQuit)
{
    QuitAfterPasses(3);
    EXPECT_EQ(manager->__Run(), 0);
    EXPECT_EQ(LoopCalls(), Repeat(Pass(), 3));
    EXPECT_EQ(system->loopStatistics.frameCount, 3);
}

// Nothing draws yet: the window shows black; a clear of the back buffer
// fills the whole window once presented.
TEST_F(TDxMainLoopTest, PresentedFramesReachTheWindow)
{
    QuitAfterPasses(1);
    manager->__Run();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(D3D9Control::ReadWindow(g_Dx.device, pixels, width, height));
    EXPECT_EQ(width, Width);
    EXPECT_EQ(height, Height);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), Width * Height);

    const uint32_t blue = 0xFF3080C0u;
    EXPECT_EQ(manager->ActivateBackBuffer(1), 0);
    EXPECT_EQ(manager->Clear(TDeviceManager::ClearColor | TDeviceManager::ClearDepth, &blue, 1.0f, 0), D3D_OK);
    manager->Present();
    ASSERT_TRUE(D3D9Control::ReadWindow(g_Dx.device, pixels, width, height));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), blue), Width * Height);
}

// A close posted before the loop starts is seen in its first pass; the
// pass ends, and the window stays.
TEST_F(TDxMainLoopTest, CloseEndsTheLoopAfterThePassAndKeepsTheWindow)
{
    PostMessageA(manager->window, WM_CLOSE, 0, 0);
    EXPECT_EQ(manager->__Run(), 0);
    EXPECT_EQ(LoopCalls(), Pass());
    EXPECT_TRUE(IsWindow(manager->window));
}

TEST_F(TDxMainLoopTest, QuitMessageEndsTheLoopAtOnce)
{
    PostQuitMessage(0);
    EXPECT_EQ(manager->__Run(), 0);
    EXPECT_TRUE(LoopCalls().empty());
}

// The window's own procedure, behind one that lets a close through only from
// the loop's second pass on.
WNDPROC loopProcedure = nullptr;
const TManagerLoopStatistics* loopStatistics = nullptr;

LRESULT CloseFromTheSecondPass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE && loopStatistics->frameCount < 2)
        return 0;
    return loopProcedure(window, message, wParam, lParam);
}

// While inactive the loop pumps and sleeps a second a pass; SIGTERM's quit
// request closes the window meanwhile. The request comes again and again
// from another thread, and only the second pass lets it close the window,
// so neither thread's speed decides the passes counted.
TEST_F(TDxMainLoopTest, InactiveLoopRunsNoUpdate)
{
    manager->SetActive(0);
    loopStatistics = &system->loopStatistics;
    loopProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(manager->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CloseFromTheSecondPass)));
    std::atomic<bool> ended{false};
    std::thread terminator([&ended]() {
        while (!ended)
        {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    EXPECT_EQ(manager->__Run(), 0);
    ended = true;
    terminator.join();
    SDL_FlushEvent(SDL_QUIT);
    SetWindowLongPtrW(manager->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(loopProcedure));
    EXPECT_TRUE(LoopCalls().empty());
    EXPECT_GE(system->loopStatistics.frameCount, 2);
}

struct TDeactivationCase
{
    const char* name;
    int interactive;
    int disable;
    bool deactivates;
    std::vector<std::string> log;
};

TEST_F(TDxMainLoopTest, DeactivationPausesNotifiesAndAsksForInactive)
{
    const std::string prefix = "TDxDeviceManager::__MsgProc(): ";
    const TDeactivationCase cases[] = {
        {"interactive", 1, 0, true, {prefix + "deactivate"}},
        {"not interactive", 0, 0, false, {prefix + "deactivate", prefix + "deactivate skipped"}},
        {"deactivation disabled", 1, 1, false, {prefix + "deactivate"}},
    };
    int logged = 0;
    for (const TDeactivationCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        manager->activatedFlag = 1;
        manager->timerPauseCount = 0;
        timer->SetPause(0);
        system->SetNextSystem(TName("Normal"));
        journal.Clear();
        manager->interactiveFlag = test.interactive;
        Store(disableDeactivate, TVariableValue::Int(test.disable));
        SendMessageW(manager->window, WM_ACTIVATE, WA_INACTIVE, 0);

        std::vector<std::string> lines = LogLines("TDxDeviceManager::__MsgProc(): ");
        lines.erase(lines.begin(), lines.begin() + logged);
        logged += static_cast<int>(lines.size());
        EXPECT_EQ(lines, test.log);
        EXPECT_EQ(manager->IsDeviceReady(), test.deactivates ? 0 : 1);
        EXPECT_EQ(timer->IsPaused(), test.deactivates);
        EXPECT_EQ(manager->GetTimerPauseCount(), test.deactivates ? 1 : 0);
        EXPECT_EQ(Count(journal, "Listener.OnDeviceDeactivate"), test.deactivates ? 1 : 0);
        EXPECT_EQ(system->PendingSystem(), TName(test.deactivates ? "Inactive" : "Normal"));
    }
}

TEST_F(TDxMainLoopTest, ActivationResumesNotifiesAndAsksForNormal)
{
    manager->SetInteractive(1);
    SendMessageW(manager->window, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageW(manager->window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(manager->IsDeviceReady(), 1);
    EXPECT_FALSE(timer->IsPaused());
    EXPECT_EQ(manager->GetTimerPauseCount(), 0);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceActivate"), 1);
    EXPECT_EQ(system->PendingSystem(), TName("Normal"));
}

// Deactivated passes update with a zero step and draw nothing.
TEST_F(TDxMainLoopTest, DeactivatedPassesUpdateWithZeroAndPresentNothing)
{
    manager->SetInteractive(1);
    SendMessageW(manager->window, WM_ACTIVATE, WA_INACTIVE, 0);
    int updates = 0;
    probe.onUpdate = [&]() {
        if (++updates == 2)
            manager->Quit();
    };
    EXPECT_EQ(manager->__Run(), 0);
    EXPECT_EQ(LoopCalls(), Repeat(Pass(false), 2));
}

// A lost device skips its pass, is reset, and the next pass draws.
TEST_F(TDxMainLoopTest, LostDeviceIsResetBeforeDrawingAgain)
{
    // Device loss is reported through the plain interfaces' cooperative
    // level.
    manager->currentStep = 1;
    manager->FinalizeManager();
    DestroyWindow(manager->window);
    manager->window = nullptr;
    DrainMessages();
    D3D9Control::HideExEntry(true);
    InitializeDirectX();
    ASSERT_EQ(g_Dx.ex, 0);
    Start();
    manager->AddMethod(&listener);
    journal.Clear();

    D3D9Control::LoseDevice(g_Dx.device);
    QuitAfterPasses(1);
    EXPECT_EQ(manager->__Run(), 0);
    const std::vector<std::string> expected = {
        "Listener.OnDeviceLost", "Listener.OnDeviceRelease", "Listener.OnDeviceRestore", "Listener.OnDeviceReset",
        "Listener.OnDeviceChanged", "Probe.Update(dt)", "Probe.Render", "Device.Present"};
    std::vector<std::string> calls;
    for (const std::string& call : journal.calls)
        if (call.rfind("Listener.OnDeviceMessage", 0) != 0)
            calls.push_back(call);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(system->loopStatistics.frameCount, 2);
}

// Two requests before a pass make one change, with the later values.
TEST_F(TDxMainLoopTest, TwoRequestsApplyOnceWithTheLaterValues)
{
    manager->SetVideoMode(800, 600, 1);
    manager->SetVideoMode(1024, 768, 1);
    EXPECT_EQ(manager->GetPendingChangeCount(), 2);
    QuitAfterPasses(1);
    EXPECT_EQ(manager->__Run(), 0);

    EXPECT_EQ(manager->GetPendingChangeCount(), 0);
    EXPECT_FALSE(manager->GetCurrentSettings().present.Windowed);
    EXPECT_EQ(manager->GetDeviceState(), TDeviceManager::StateFullScreen);
    EXPECT_EQ(manager->GetWidth(), 1024);
    EXPECT_EQ(manager->GetHeight(), 768);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceLost"), 1);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceDestroyed"), 1);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceCreated"), 1);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceChanged"), 1);
}

// Size messages during a drag change nothing; its end resets once.
TEST_F(TDxMainLoopTest, DragResizeResetsOnceAtItsEnd)
{
    HWND window = manager->window;
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(manager->GetTimerPauseCount(), 1);
    for (int width : {400, 480})
        SetWindowPos(window, nullptr, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceLost"), 0);
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);

    EXPECT_EQ(Count(journal, "Listener.OnDeviceLost"), 1);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceChanged"), 1);
    EXPECT_EQ(manager->GetTimerPauseCount(), 0);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(static_cast<TDxRenderTarget*>(manager->GetBackBuffer())->width, client.right);
    EXPECT_EQ(manager->GetWidth(), client.right);
    EXPECT_EQ(manager->GetHeight(), client.bottom);
}

TEST_F(TDxMainLoopTest, MaximisingRequestsFullScreen)
{
    SendMessageW(manager->window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(Width, Height));
    EXPECT_EQ(manager->GetPendingChangeCount(), 1);
    EXPECT_EQ(manager->GetRecreateFlag(), 1);
    EXPECT_FALSE(manager->GetPendingSettings().present.Windowed);
    EXPECT_EQ(ReadInt(windowed), 0);
    EXPECT_TRUE(windowed.flags & TVariable::FlagModified);
}

// Listeners see every message after the device's own handling; the first
// that takes it ends the offer.
TEST_F(TDxMainLoopTest, MessagesAreOfferedToTheListeners)
{
    TRecordingDeviceListener second(journal, "Second");
    manager->AddMethod(&second);
    EXPECT_EQ(SendMessageW(manager->window, WM_USER, 1, 2), 0);
    listener.messageAnswer = 0;
    SendMessageW(manager->window, WM_USER + 1, 3, 4);
    const std::vector<std::string> expected = {"Listener.OnDeviceMessage(1024,1,2)", "Second.OnDeviceMessage(1024,1,2)",
                                               "Listener.OnDeviceMessage(1025,3,4)"};
    std::vector<std::string> offers;
    for (const std::string& call : journal.calls)
        if (call.find("(102") != std::string::npos)
            offers.push_back(call);
    EXPECT_EQ(offers, expected);
}

} // namespace

namespace {

// Under the Ex interfaces a lost device is reset at once and the pass draws.
TEST_F(TDxMainLoopTest, ExDeviceStateOtherThanShownResetsAndDraws)
{
    ASSERT_EQ(g_Dx.ex, 1);
    D3D9Control::LoseDevice(g_Dx.device);
    QuitAfterPasses(1);
    EXPECT_EQ(manager->__Run(), 0);
    const std::vector<std::string> lines = LogLines("TDxDeviceManager::__Run(): ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("TDxDeviceManager::__Run(): CheckDeviceState error 8876", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" (reseting device)"), std::string::npos);
    EXPECT_EQ(Count(journal, "Listener.OnDeviceReset"), 1);
    EXPECT_EQ(LoopCalls(), Pass());
    EXPECT_EQ(system->loopStatistics.frameCount, 1);
}

} // namespace

namespace {

// The Alt key's menu command is dropped; the rest goes to the window.
TEST_F(TDxMainLoopTest, ProcessMessagesDropsTheKeyMenu)
{
    PostMessageA(manager->window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    PostMessageA(manager->window, WM_USER, 5, 6);
    EXPECT_EQ(manager->ProcessMessages(), 1);
    EXPECT_EQ(journal.Matching("Listener.OnDeviceMessage"),
              std::vector<std::string>({"Listener.OnDeviceMessage(1024,5,6)"}));
}

} // namespace
