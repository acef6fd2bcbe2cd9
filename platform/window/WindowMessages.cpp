// The message queue and the pump.
#include "platform/window/WindowMessages.h"

#include "platform/window/Gdi.h"
#include "platform/window/RawInputState.h"
#include "platform/window/Window.h"
#include "platform/window/WindowState.h"
#include "platform/window/WindowSystem.h"

namespace {

// Brings SDL's events in and hands messages out one at a time. A peek first pumps SDL, whose
// translation may call window procedures directly, then looks through the posted queue, the quit
// flag and the windows that need painting, in that order; a get repeats the peek until something
// turns up. Dispatching and sending both end in a direct call of the record's procedure. The A and
// W forms share this code, so no text is converted between them.
bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    if (filterMin == 0 && filterMax == 0)
        return true;
    // Both ends count: WM_KEYFIRST to WM_KEYLAST takes 0x0100 through 0x0109.
    return message >= filterMin && message <= filterMax;
}

// A message for window passes a filter naming the window or one it owns.
bool ForWindow(HWND target, HWND filter)
{
    if (!filter)
        return true;
    // Climbs from the target through its parents, so a filter on a parent also takes its
    // children's messages. A message without a window never enters the loop and fails a filter
    // that names one.
    for (HWND window = target; window;)
    {
        if (window == filter)
            return true;
        TWindowRecord* record = __FindWindow(window);
        window = record ? record->parent : nullptr;
    }
    return false;
}

// Where the cursor was at the last pump, in screen coordinates.
POINT g_CursorAtPump{0, 0};

// The caller gives the time: a posted message keeps the time it was queued, while WM_QUIT and
// WM_PAINT take the time of the peek. The cursor is the last pump's in either case.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time)
{
    return MSG{window, message, wParam, lParam, time, g_CursorAtPump};
}

void PumpWindowSystem()
{
    if (!__WindowSystemRunning())
        return;
    SDL_Event event;
    // Asked again before each event, since translating one can run a window procedure.
    while (__WindowSystemRunning() && SDL_PollEvent(&event))
        __TranslateSDLEvent(event);
    // Comes after the events, so that a move in this batch renews its window's settle time before
    // that is tested.
    __EndSettledSizeMoves();
    // The position SDL keeps from its events, over the window the cursor is
    // in: asking the desktop would cost a round trip per call.
    if (SDL_Window* focus = __WindowSystemRunning() ? SDL_GetMouseFocus() : nullptr)
    {
        // With the window at 100, 50 and the mouse at 20, 30 inside it, the cursor is at 120, 80.
        // While no window has the mouse, the last position stays.
        int x = 0, y = 0, left = 0, top = 0;
        SDL_GetMouseState(&x, &y);
        SDL_GetWindowPosition(focus, &left, &top);
        g_CursorAtPump = POINT{left + x, top + y};
    }
}

BOOL Peek(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!message)
        return FALSE;
    // Pumping first lets this same call find what the new events post.
    PumpWindowSystem();
    TWindowState& state = __WindowState();
    for (auto it = state.posted.begin(); it != state.posted.end(); ++it)
    {
        if (!ForWindow(it->window, window) || !InRange(it->message, filterMin, filterMax))
            continue;
        *message = MakeMessage(it->window, it->message, it->wParam, it->lParam, it->time);
        // The message is already copied out, and the loop is left at once because erasing
        // invalidates the iterator.
        if (remove & PM_REMOVE)
            state.posted.erase(it);
        return TRUE;
    }
    if (state.quitPosted)
    {
        *message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0, SDL_GetTicks());
        if (remove & PM_REMOVE)
            state.quitPosted = false;
        return TRUE;
    }
    // Made from the window's flag and never queued. Nothing is cleared here, so the same WM_PAINT
    // returns until the flag is dropped.
    if (InRange(WM_PAINT, filterMin, filterMax))
        for (TWindowRecord* record : state.windows)
            if (record->needsPaint && record->visible && !record->destroying && ForWindow(__HandleOf(record), window))
            {
                *message = MakeMessage(__HandleOf(record), WM_PAINT, 0, 0, SDL_GetTicks());
                return TRUE;
            }
    return FALSE;
}

// A null window is accepted and queues a message for no window; only a handle without a record is
// refused.
BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !__FindWindow(window))
        return FALSE;
    __WindowState().posted.push_back(TPostedMessage{window, message, wParam, lParam, SDL_GetTicks()});
    return TRUE;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !record->procedure)
        return 0;
    return record->procedure(window, message, wParam, lParam);
}

BOOL Get(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    while (!Peek(message, window, filterMin, filterMax, PM_REMOVE))
    {
        // The null event leaves SDL's event queued for the next pump. The wait is cut at 10 ms so
        // that moves can settle without a new event.
        if (__WindowSystemRunning())
            SDL_WaitEventTimeout(nullptr, 10);
        else
            SDL_Delay(10);
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

} // namespace

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    // What GDI drew into the windows from other threads shows now.
    __ShowWindowPictures();
    return Peek(message, window, filterMin, filterMax, remove);
}

BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    __ShowWindowPictures();
    return Peek(message, window, filterMin, filterMax, remove);
}

BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    return Get(message, window, filterMin, filterMax);
}

BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    return Get(message, window, filterMin, filterMax);
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message)
        return 0;
    // The raw record is forgotten only after the procedure has returned, so it is still there
    // while WM_INPUT is handled.
    const LRESULT result = Send(message->hwnd, message->message, message->wParam, message->lParam);
    if (message->message == WM_INPUT)
        __ForgetRawRecord(message->lParam);
    return result;
}

LRESULT DispatchMessageW(const MSG* message)
{
    return DispatchMessageA(message);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(window, message, wParam, lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(window, message, wParam, lParam);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(window, message, wParam, lParam);
}

// Goes ahead of all that waits, so two calls in a row come out in reverse order.
void __PostMessageNext(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !__FindWindow(window))
        return;
    __WindowState().posted.push_front(TPostedMessage{window, message, wParam, lParam, SDL_GetTicks()});
}

// Only sets a flag: repeated calls before it is taken give one WM_QUIT, with the last code.
void PostQuitMessage(int exitCode)
{
    TWindowState& state = __WindowState();
    state.quitPosted = true;
    state.quitCode = exitCode;
}
