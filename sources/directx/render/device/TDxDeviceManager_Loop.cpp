// The main loop, the window's messages, device loss and the timer pauses.
#include "directx/render/device/TDxDeviceManager.h"

#include "core/system/Abort.h"
#include "core/system/SystemServices.h"
#include "core/system/TCpuTimer.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/device/DxState.h"
#include "directx/render/device/TDxDeviceInt.h"
#include "engine/system/managers/TManagerManager.h"
#include "platform/window/Cursor.h"

#include <unistd.h>

namespace {

using namespace DeviceVariables;

constexpr const char* RunPrefix = "TDxDeviceManager::__Run(): ";
constexpr const char* MsgPrefix = "TDxDeviceManager::__MsgProc(): ";
// While the application is not active the loop only pumps, once a second.
constexpr float InactiveSleepSeconds = 1.0f;
// While the window is deactivated the loop updates with dt 0 every 10 ms.
constexpr useconds_t DeactivatedSleepMicroseconds = 10000;
// The cursor shows while its display count is 0 or more; freeing it asks
// for a count of at least 2.
constexpr int FreedCursorCount = 2;

TManagerLoopStatistics* LoopStatistics()
{
    return g_ManagerManager ? &g_ManagerManager->loopStatistics : nullptr;
}

} // namespace

// Finds the manager through the pointer kept in the window's user data; until that is set,
// messages get the default handling. An answer of -1 from __MsgProc also means default handling,
// any other answer ends the message here. WM_DESTROY posts the WM_QUIT that ends __Run.
LRESULT TDxDeviceManager::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* manager = reinterpret_cast<TDxDeviceManager*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!manager)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message)
    {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        // Nothing is drawn here: the loop presents.
        ValidateRect(window, nullptr);
        return 0;
    case WM_CLOSE:
        // The window stays open until the loop ends.
        manager->Quit();
        return 0;
    default:
        if (manager->__MsgProc(message, wParam, lParam) == -1)
            return DefWindowProcW(window, message, wParam, lParam);
        return 0;
    }
}

// Handles the messages queued for this window and returns how many were dispatched; a swallowed
// Alt command is not counted. The window is tested again on each pass because a dispatched message
// may destroy it. Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, hence the mask:
// 0xF102 still matches SC_KEYMENU, 0xF100.
int TDxDeviceManager::ProcessMessages()
{
    int dispatched = 0;
    MSG message{};
    while (window && PeekMessageA(&message, window, 0, 0, PM_REMOVE))
    {
        // The Alt key alone opens no menu.
        if (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_KEYMENU)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
        ++dispatched;
    }
    return dispatched;
}

// The flag does more than take the focus: while it is 0, __MsgProc skips deactivation, so the
// application keeps running at full rate behind other windows.
void TDxDeviceManager::SetInteractive(int flag)
{
    interactiveFlag = flag;
    if (flag && window)
        SetFocus(window);
}

// Pauses are counted, because deactivation and a drag of the window can overlap. With both in
// force the count is 2, and the timer runs again only after two resumes.
int TDxDeviceManager::PauseTimer()
{
    ++timerPauseCount;
    if (g_Timer)
        g_Timer->SetPause(1);
    return timerPauseCount;
}

int TDxDeviceManager::ResumeTimer(int ignored)
{
    (void)ignored;
    // A resume without a matching pause changes nothing, so the count cannot fall below 0 and
    // upset later pairs.
    if (timerPauseCount == 0)
        return 0;
    if (--timerPauseCount == 0 && g_Timer)
        g_Timer->SetPause(0);
    return timerPauseCount;
}

// Applies the requested settings between two frames. Several requests made since the last frame
// end in one change, with the settings as they stand now. As in _CreateDevice, changeInProgress
// keeps a nested _ResetDevice from sending the lost and changed notifications again.
void TDxDeviceManager::_ApplyPendingChange()
{
    const TDxDeviceSettings settings = pendingSettings;
    const int recreate = recreateFlag;
    g_Dx.changeInProgress = 1;
    __NotifyDeviceLost();
    _CreateDeviceInt(settings, recreate);
    __NotifyDeviceReset();
    __NotifyDeviceChanged();
    g_Dx.changeInProgress = 0;
    // The re-create flag stays: once a request asked for a new device, the
    // later changes make new devices too.
    pendingChangeCount = 0;
}

// Each pass empties the message queue, brings the device into a usable state, then updates,
// renders and presents. It ends on WM_QUIT or when quitFlag is set, and needs a window and a
// device beforehand.
int TDxDeviceManager::__Run()
{
    if (!window)
        ABORT("TDxDeviceManager::__Run", "no window");
    if (!g_Dx.device)
        ABORT("TDxDeviceManager::__Run", "no Direct3D device");

    TCpuTimer stopwatch;
    float updateTime = 0.0f, renderTime = 0.0f, presentTime = 0.0f, flushTime = 0.0f;
    TManagerLoopStatistics* statistics = LoopStatistics();
    // Takes the figures when there is no manager, so the loop can write its statistics without
    // testing the pointer each time.
    TManagerLoopStatistics unused;
    if (!statistics)
        statistics = &unused;

    while (!quitFlag)
    {
        ++statistics->frameCount;
        stopwatch.Start();
        bool sawQuit = false;
        MSG message{};
        // The null window fetches the messages of the whole thread. WM_QUIT belongs to the thread
        // and not to a window.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            // Only noted here, so that the messages still in the queue are dispatched before the
            // loop returns.
            if (message.message == WM_QUIT)
                sawQuit = true;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        statistics->messagesTime = stopwatch.Stop();
        statistics->messagesSum += statistics->messagesTime;
        if (sawQuit)
            return 0;

        // Such a pass adds to the frame count and the message time, but leaves the update, render
        // and present sums as they are.
        if (!IsActive())
        {
            __Sleep(InactiveSleepSeconds);
            continue;
        }

        if (activatedFlag)
        {
            bool skip = false;
            // Done before Update and Render, so the device is not replaced while a frame is being
            // drawn.
            if (pendingChangeCount != 0)
                _ApplyPendingChange();
            if (g_Dx.ex)
            {
                // Under Ex a covered window counts as normal. A changed present mode or another
                // state leads to a reset, and the frame is still drawn afterwards.
                const HRESULT state = g_Dx.DeviceEx()->CheckDeviceState(window);
                if (state == S_PRESENT_MODE_CHANGED)
                {
                    LOG_PRINT(RunPrefix, "Present mode changed. Should pick a pixel format to match the desktop.");
                    _ResetDevice();
                }
                else if (state != S_OK && state != S_PRESENT_OCCLUDED)
                {
                    LOG_PRINT(RunPrefix, "CheckDeviceState error %x (reseting device)", static_cast<unsigned>(state));
                    _ResetDevice();
                }
            }
            else
            {
                // Without Ex, a lost device can be reset only once it reports
                // D3DERR_DEVICENOTRESET. Until then the frame is skipped and the test repeated on
                // the next pass.
                const HRESULT state = g_Dx.holder->TestCooperativeLevel(g_Dx.device);
                if (state == D3DERR_DEVICENOTRESET)
                {
                    _ResetDevice();
                    skip = true;
                }
                else if (FAILED(state))
                    skip = true;
            }
            if (!skip)
            {
                // Comes before the managers' update, so that dt is the time of this frame. Without
                // a timer dt is 0.
                if (g_Timer)
                    g_Timer->Update();
                const float dt = g_Timer ? g_Timer->GetFrameTime() : 0.0f;
                stopwatch.Start();
                if (g_ManagerManager)
                    g_ManagerManager->Update(dt);
                updateTime = stopwatch.Stop();
                stopwatch.Start();
                if (g_ManagerManager)
                    g_ManagerManager->Render();
                renderTime = stopwatch.Stop();
                stopwatch.Start();
                Present();
                presentTime = stopwatch.Stop();
                stopwatch.Start();
                __PresentFlush();
                flushTime = stopwatch.Stop();
            }
        }
        else
        {
            stopwatch.Start();
            if (g_ManagerManager)
                g_ManagerManager->Update(0.0f);
            updateTime = stopwatch.Stop();
            // Nothing was drawn, so the times are cleared; otherwise those of the last active
            // frame would be added to the sums again.
            renderTime = presentTime = flushTime = 0.0f;
            usleep(DeactivatedSleepMicroseconds);
        }

        statistics->updateTime = updateTime;
        statistics->presentFlushTime = flushTime;
        statistics->renderTime = renderTime;
        statistics->presentTime = presentTime;
        statistics->updateSum += updateTime;
        statistics->presentFlushSum += flushTime;
        statistics->renderSum += renderTime;
        statistics->presentSum += presentTime;
    }
    return 0;
}

// Does the manager's own handling first and then offers the message to the device methods, whose
// answer decides between 0 for handled and -1 for the default procedure. Before windowReady is
// set, everything gets the default procedure.
int TDxDeviceManager::__MsgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!windowReady)
        return -1;
    switch (message)
    {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        lastActivation = wParam;
        if (wParam != 0)
        {
            LOG_PRINT(MsgPrefix, "activate");
            // Windows sends both WM_ACTIVATE and WM_ACTIVATEAPP for one switch. The flag lets only
            // the first of them act, which keeps the timer's pauses and resumes in pairs.
            if (!activatedFlag)
            {
                activatedFlag = 1;
                ResumeTimer(0);
                __NotifyDeviceActivate();
                if (deviceState == StateFullScreen)
                    _SetFullScreenWindowStyle();
                // Deactivation freed and showed the cursor without touching the variables, so they
                // still hold the wanted state.
                ClipCursor(ReadInt(cursorClip));
                ShowCursor(ReadInt(cursorShow));
                if (g_ManagerManager)
                    g_ManagerManager->SetNextSystem(TName("Normal"));
            }
        }
        else
        {
            LOG_PRINT(MsgPrefix, "deactivate");
            if (!interactiveFlag)
                LOG_PRINT(MsgPrefix, "deactivate skipped");
            else if (activatedFlag && ReadInt(disableDeactivate) == 0)
            {
                activatedFlag = 0;
                PauseTimer();
                __NotifyDeviceDeactivate();
                ::ClipCursor(nullptr);
                // Each call adds 1 to the display count and returns the new value. From -1 it
                // returns 0, 1 and 2 and stops after three calls; from 5 it stops after one.
                while (::ShowCursor(TRUE) < FreedCursorCount)
                {
                }
                if (g_ManagerManager)
                    g_ManagerManager->SetNextSystem(TName("Inactive"));
            }
        }
        break;
    case WM_SIZE:
        // Neither case should change the back buffer: a minimized window has no useful client
        // area, and full screen has its size from the display mode.
        if (wParam == SIZE_MINIMIZED || deviceState == StateFullScreen)
            break;
        {
            RECT client{};
            GetClientRect(window, &client);
            if (client.top == 0 && client.bottom == 0)
                OnWindowMinimized();
            else if (wParam == SIZE_MAXIMIZED)
                RequestFullScreen();
            else if (wParam == SIZE_RESTORED && !inSizeMove)
            {
                // Not reached during a drag of the border, which sends a stream of WM_SIZE.
                // WM_EXITSIZEMOVE then does the same work once, with one reset instead of many.
                _CheckWindowChangingMonitors();
                _OnWindowMovedOrSized();
            }
        }
        break;
    case WM_ENTERSIZEMOVE:
        inSizeMove = 1;
        // Windows runs its own message loop during the drag and __Run stands still. The pause
        // keeps that time out of the next dt.
        PauseTimer();
        break;
    case WM_EXITSIZEMOVE:
        inSizeMove = 0;
        ResumeTimer(0);
        _OnWindowMovedOrSized();
        _CheckWindowChangingMonitors();
        break;
    default:
        break;
    }
    const int answer = __OfferDeviceMessage(static_cast<int32_t>(message), static_cast<int32_t>(wParam),
                                            static_cast<int32_t>(lParam));
    return answer == TDeviceMethods::NotHandled ? -1 : 0;
}

// Brings the position variable and the back buffer into line with the window. Dragged from 800 x
// 600 to 1024 x 768, the size differs, the buffer size is set to 0 x 0, and _UpdateDeviceState
// writes 1024 x 768 back after the reset.
void TDxDeviceManager::_OnWindowMovedOrSized()
{
    if (deviceState == StateFullScreen)
        return;
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    if (windowRect.left != static_cast<int>(ReadX(position)) || windowRect.top != static_cast<int>(ReadY(position)))
        StoreChanged(position, TVariableValue::Float4(static_cast<float>(windowRect.left),
                                                      static_cast<float>(windowRect.top), 0.0f, 1.0f));
    RECT client{};
    GetClientRect(window, &client);
    // A window that was only moved keeps its device as it is, without the cost of a reset.
    if (static_cast<UINT>(client.right) == currentSettings.present.BackBufferWidth &&
        static_cast<UINT>(client.bottom) == currentSettings.present.BackBufferHeight)
        return;
    // The reset takes the client area.
    currentSettings.present.BackBufferWidth = 0;
    currentSettings.present.BackBufferHeight = 0;
    _ResetDevice();
}
