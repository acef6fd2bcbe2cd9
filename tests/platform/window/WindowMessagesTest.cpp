/*
 * Checks which window messages arrive, in which order and with which parameters, when windows are
 * activated, moved, resized, painted, closed and destroyed. A test causes a change either by a
 * call such as ShowWindow, whose messages reach the procedure at once, or by pushing an SDL event,
 * which has an effect only when Pump runs. The fixture's procedure records what it receives, and
 * Take returns that record and empties it. Calling Take before the step under test is therefore
 * needed to drop the messages of the setup.
 */
#include "WindowFixture.h"

#include <csignal>
#include <thread>

namespace {

// Sleeps five milliseconds longer than asked, so that a timer of that length has surely run out.
void WaitPast(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds + 5));
}

} // namespace

TEST_F(WindowTest, FocusFromTheWindowSystemActivatesAndDeactivatesOnce)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    Take();
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    // The repeated event must change nothing, as the window is already active by then.
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    // On the way in the application is told first and the window second; on the way out, below,
    // the order is reversed.
    ExpectMessages(Take(), {{WM_ACTIVATEAPP, TRUE}, {WM_ACTIVATE, WA_ACTIVE, 0}}, window);
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_EQ(GetFocus(), window);

    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    ExpectMessages(Take(), {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, FALSE}}, window);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// A window the user minimises from the desktop gives up activation; brought
// back, it is activated again.
TEST_F(WindowTest, AMinimisedWindowIsDeactivatedAndTheRestoredOneActivated)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), window);
    Take();
    // No loss of focus is pushed with it, so the deactivation must follow from the minimising
    // alone.
    PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    Pump();
    ExpectMessages(Take({WM_ACTIVATE, WM_ACTIVATEAPP}), {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, FALSE}},
                   window);
    EXPECT_EQ(GetActiveWindow(), nullptr);

    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    Pump();
    ExpectMessages(Take({WM_SIZE, WM_ACTIVATE, WM_ACTIVATEAPP}),
                   {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100)}, {WM_ACTIVATEAPP, TRUE}, {WM_ACTIVATE, WA_ACTIVE, 0}},
                   window);
    EXPECT_EQ(GetActiveWindow(), window);

    // Restoring a maximised window changes no activation.
    ShowWindow(window, SW_MAXIMIZE);
    // Leaves the maximised window inactive, so that an activation wrongly sent on restoring would
    // show up below.
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    Take();
    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    Pump();
    EXPECT_TRUE(Take({WM_ACTIVATE, WM_ACTIVATEAPP}).empty());
}

TEST_F(WindowTest, ActivationMovesBetweenWindowsWithoutLeavingTheApplication)
{
    HWND first = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    HWND second = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    SetFocus(first);
    Take();
    SetFocus(second);
    const std::vector<TRecordedMessage> messages = Take();
    // Exactly two messages: WM_ACTIVATEAPP must not appear, because the activation stays within
    // the application.
    ASSERT_EQ(messages.size(), 2u) << Describe(messages);
    EXPECT_EQ(messages[0].window, first);
    EXPECT_EQ(messages[0].message, WM_ACTIVATE);
    EXPECT_EQ(messages[0].wParam, WA_INACTIVE);
    // The lParam names the window on the other side of the change: the one gaining activation
    // here, the one losing it below.
    EXPECT_EQ(messages[0].lParam, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(messages[1].window, second);
    EXPECT_EQ(messages[1].message, WM_ACTIVATE);
    EXPECT_EQ(messages[1].wParam, WA_ACTIVE);
    EXPECT_EQ(messages[1].lParam, reinterpret_cast<LPARAM>(first));
}

TEST_F(WindowTest, EachRunOfUserMovesAndResizesIsOneEnterExitPair)
{
    // Long enough that a loaded machine does not end a run between events.
    __SetSizeMoveSettleTime(300);
    HWND window = Create(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    Take();
    SDL_Window* sdl = __GetSDLWindow(window);
    // The user drags the window and then its corner, as the desktop reports.
    SDL_SetWindowPosition(sdl, 20, 30);
    // The move is pushed by hand after the position is set, while the size change below relies on
    // SDL's own report.
    PushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 20, 30);
    Pump();
    SDL_SetWindowSize(sdl, 320, 240);
    Pump();
    SDL_SetWindowPosition(sdl, 25, 35);
    PushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 25, 35);
    Pump();
    // The first change opens the run, and the later ones join it. WM_EXITSIZEMOVE is missing
    // because no settle time has passed yet.
    ExpectMessages(Take(),
                   {{WM_ENTERSIZEMOVE},
                    {WM_MOVE, 0, MAKELPARAM(20, 30)},
                    {WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240)},
                    {WM_MOVE, 0, MAKELPARAM(25, 35)}},
                   window);
    // The run ends only when nothing has changed for the settle time, and the message is sent by
    // the next Pump.
    WaitPast(300);
    Pump();
    ExpectMessages(Take(), {{WM_EXITSIZEMOVE}}, window);
    // Another Pump must not close the same run twice.
    Pump();
    EXPECT_TRUE(Take().empty());

    // A second run is a second pair.
    SDL_SetWindowSize(sdl, 400, 300);
    Pump();
    WaitPast(300);
    Pump();
    ExpectMessages(Take(), {{WM_ENTERSIZEMOVE}, {WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300)}, {WM_EXITSIZEMOVE}},
                   window);
}

TEST_F(WindowTest, MinimiseMaximiseAndRestoreSendTheirSizeTypes)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    ShowWindow(window, SW_SHOW);
    Take();
    ShowWindow(window, SW_MINIMIZE);
    ExpectMessages(Take({WM_SIZE}), {{WM_SIZE, SIZE_MINIMIZED, 0}}, window);
    EXPECT_TRUE(IsIconic(window));
    RECT client;
    GetClientRect(window, &client);
    // A minimised window has an empty client area, which matches the zero lParam of its WM_SIZE.
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);

    ShowWindow(window, SW_RESTORE);
    ExpectMessages(Take({WM_SIZE}), {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)}}, window);

    ShowWindow(window, SW_MAXIMIZE);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    // Maximising fills the display's usable area, so the expected size is asked from SDL.
    ExpectMessages(Take({WM_SIZE}), {{WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(usable.w, usable.h)}}, window);
    EXPECT_TRUE(IsZoomed(window));
    WINDOWPLACEMENT placement{};
    GetWindowPlacement(window, &placement);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // The normal position keeps the size to return to, 300 wide, while the window is maximised.
    EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 300);

    // The window system's report of the same state brings nothing new.
    PushWindowEvent(window, SDL_WINDOWEVENT_MAXIMIZED);
    Pump();
    EXPECT_TRUE(Take({WM_SIZE}).empty());
    ShowWindow(window, SW_RESTORE);
    ExpectMessages(Take({WM_SIZE}), {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)}}, window);

    // The user minimises and restores it from the desktop.
    PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    // Both events are handled in one Pump, and each must still give its own WM_SIZE.
    Pump();
    ExpectMessages(Take({WM_SIZE}), {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)}},
                   window);
}

TEST_F(WindowTest, CloseButtonSendsCloseAndTheDefaultProcedureDestroys)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    Take();
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    Pump();
    // The fixture's procedure passes WM_CLOSE on to the default procedure, which destroys the
    // window; the two destroy messages follow from that.
    ExpectMessages(Take(), {{WM_CLOSE}, {WM_DESTROY}, {WM_NCDESTROY}}, window);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, InterruptAndTerminateSignalsCloseTheWindows)
{
    for (int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(signal);
        // Answering WM_CLOSE in the procedure keeps the default one from destroying the window, so
        // it survives the signal and the test destroys it itself. This must be set in each round
        // before the signal is raised.
        handled = {WM_CLOSE};
        HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
        Take();
        raise(signal);
        Pump();
        ExpectMessages(Take(), {{WM_CLOSE}}, window);
        EXPECT_TRUE(IsWindow(window));
        DestroyWindow(window);
        Take();
    }
}

TEST_F(WindowTest, QuitRequestWithoutWindowsPostsQuit)
{
    // With no window to close, the request becomes WM_QUIT with exit code 0.
    raise(SIGTERM);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowTest, QuitComesAfterPostedMessagesWhateverTheFilter)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    PostMessageA(window, WM_USER + 1, 7, 8);
    PostQuitMessage(3);
    MSG message;
    // Looking without removing leaves the message in place, so the next call must return the same
    // one.
    ASSERT_TRUE(PeekMessageA(&message, window, WM_USER, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&message, window, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, 8);
    // WM_QUIT lies outside both the window and the number range asked for, but is delivered
    // regardless once no posted message is left. It carries the exit code 3 and no window.
    ASSERT_TRUE(PeekMessageA(&message, window, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, 3u);
    // The quit is handed out once; after that the queue is empty.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, DestroyingSendsDestroyAndPostQuitEndsTheLoop)
{
    // Static because the procedure below is a lambda without captures and can't reach local
    // variables otherwise. It is set again on the next line since it keeps its value if the test
    // is repeated.
    static bool quitOnDestroy;
    quitOnDestroy = false;
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    SetWindowLongPtrW(window, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                          if (message == WM_DESTROY)
                          {
                              quitOnDestroy = true;
                              PostQuitMessage(0);
                              return 0;
                          }
                          return DefWindowProcW(w, message, wParam, lParam);
                      }));
    PostMessageA(window, WM_CLOSE, 0, 0);
    MSG message;
    int dispatched = 0;
    // GetMessageA returns zero for WM_QUIT, which ends the loop with that message still in the
    // variable.
    while (GetMessageA(&message, nullptr, 0, 0))
    {
        DispatchMessageA(&message);
        // Stops the test if messages keep coming and the quit never does.
        ASSERT_LT(++dispatched, 10);
    }
    EXPECT_TRUE(quitOnDestroy);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, PaintWaitsUntilTheWindowIsValidated)
{
    // The default procedure would validate the window while painting; answering WM_PAINT here
    // leaves that to the test.
    handled = {WM_PAINT};
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    MSG message;
    // A window that is not shown has nothing to paint.
    EXPECT_FALSE(PeekMessageA(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE));
    ShowWindow(window, SW_SHOW);
    for (int pass = 0; pass < 2; ++pass)
    {
        // Removing WM_PAINT does not use it up: it comes back on each pass until the window is
        // validated.
        ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_PAINT);
    }
    ValidateRect(window, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    Take();
    // Sends WM_PAINT straight to the procedure, as the window is still invalid after the exposure;
    // no Pump is needed.
    UpdateWindow(window);
    ExpectMessages(Take(), {{WM_PAINT}}, window);
}

TEST_F(WindowTest, ShowingActivatesAndHidingDeactivates)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    Take();
    // The result is whether the window was visible before, so it is false here and true for the
    // hiding below.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    ExpectMessages(Take(), {{WM_SHOWWINDOW, TRUE}, {WM_ACTIVATEAPP, TRUE}, {WM_ACTIVATE, WA_ACTIVE}}, window);
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    ExpectMessages(Take(), {{WM_SHOWWINDOW, FALSE}, {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, FALSE}}, window);
    // Shown this way the window becomes visible without any message and without activation.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Without SWP_NOACTIVATE the same call activates the window, even though it neither moves nor
    // resizes it.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ExpectMessages(Take(), {{WM_ACTIVATEAPP, TRUE}, {WM_ACTIVATE, WA_ACTIVE}}, window);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_TOPMOST, WS_EX_TOPMOST);
}
