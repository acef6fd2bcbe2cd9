// Rectangles, position, size, showing, painting and activation of windows.
#include "platform/window/Window.h"

#include "platform/window/WindowState.h"

#include <algorithm>

namespace {

// Translates between the client areas SDL places and the outer rectangles callers use, by adding
// or taking off the frame. Placing and showing change the SDL window and its record first, then
// report through __ReportPlace, which sends WM_MOVE and WM_SIZE only where the result differs from
// what was last reported. The record's minimised and maximised flags decide which size is reported
// and when the normal rectangle may be saved. Activation changes run through __Activate, which
// keeps one active window and tells the loser before the winner.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window rectangle of a client area on the screen.
RECT OuterOf(TWindowRecord* record, int x, int y, int width, int height)
{
    const RECT frame = __FrameOf(record);
    return RECT{x - frame.left, y - frame.top, x + width + frame.right, y + height + frame.bottom};
}

// The reverse of OuterOf. With a frame of 8, 31, 8, 8, an outer rectangle from 100, 100 to 916,
// 739 puts the client at 108, 131 with a size of 800 by 600.
void PlaceClient(TWindowRecord* record, const RECT& outer)
{
    const RECT frame = __FrameOf(record);
    SDL_SetWindowPosition(record->sdl, outer.left + frame.left, outer.top + frame.top);
    // SDL refuses a width or height below 1, so an outer rectangle smaller than its frame still
    // gives a client of one pixel.
    const int width = std::max(1, static_cast<int>(outer.right - outer.left - frame.left - frame.right));
    const int height = std::max(1, static_cast<int>(outer.bottom - outer.top - frame.top - frame.bottom));
    SDL_SetWindowSize(record->sdl, width, height);
}

// Saves the place to return to, and only in the normal state. Callers that minimise or maximise
// must call it before they set the flag, or the save is skipped.
void KeepNormalRect(TWindowRecord* record)
{
    if (!record->minimized && !record->maximized && !record->fullScreen)
        GetWindowRect(__HandleOf(record), &record->normalRect);
}

// Fills the usable area of the window's display; drivers that maximise
// windows themselves do so, the others are placed here.
void Maximize(TWindowRecord* record)
{
    SDL_MaximizeWindow(record->sdl);
    if (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_MAXIMIZED)
        return;
    // The index is negative when SDL can't tell the display; the first one is used then.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(record->sdl));
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
        return;
    // The frame is pushed outside the usable area so that the client fills it. For a usable area
    // of 1920 by 1040 at 0, 0 and a frame of 8, 31, 8, 8, the outer rectangle runs from -8, -31 to
    // 1928, 1048.
    const RECT frame = __FrameOfStyle(record->style);
    PlaceClient(record, RECT{usable.x - frame.left, usable.y - frame.top, usable.x + usable.w + frame.right,
                             usable.y + usable.h + frame.bottom});
}

void Restore(TWindowRecord* record, bool wasMaximized)
{
    // Read before the restore, which can clear these flags. When SDL held the state, it also puts
    // the window back; a window that Maximize placed by hand has to be returned to its normal
    // rectangle here.
    const bool managed = (SDL_GetWindowFlags(record->sdl) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0;
    SDL_RestoreWindow(record->sdl);
    if (!managed && wasMaximized)
        PlaceClient(record, record->normalRect);
}

void SetVisible(TWindowRecord* record, bool visible)
{
    // A window already in the wanted state is left alone, so showing it again does not ask for
    // another paint.
    if (record->visible == visible)
        return;
    record->visible = visible;
    if (visible)
    {
        SDL_ShowWindow(record->sdl);
        record->needsPaint = true;
        __MeasureFrame(record);
    }
    else
        SDL_HideWindow(record->sdl);
}

} // namespace

void __ClientOnScreen(TWindowRecord* record, int& x, int& y, int& width, int& height)
{
    SDL_GetWindowPosition(record->sdl, &x, &y);
    SDL_GetWindowSize(record->sdl, &width, &height);
}

void __ReportMove(TWindowRecord* record, bool force)
{
    if (record->minimized)
        return;
    int x, y, width, height;
    __ClientOnScreen(record, x, y, width, height);
    if (!force && x == record->reportedX && y == record->reportedY)
        return;
    // Stored before the message goes out, so a report made from inside the window procedure finds
    // the place known and sends nothing more.
    record->reportedX = x;
    record->reportedY = y;
    KeepNormalRect(record);
    // Each coordinate is cut to 16 bits: an x of -8 travels as 0xFFF8 and must be read back as a
    // signed number.
    SendMessageW(__HandleOf(record), WM_MOVE, 0, MAKELPARAM(x, y));
}

void __ReportSize(TWindowRecord* record, bool force)
{
    int x, y, width, height;
    __ClientOnScreen(record, x, y, width, height);
    // Minimised wins over maximised, since a window minimised from the maximised state keeps both
    // flags.
    const WPARAM type = record->minimized ? SIZE_MINIMIZED : record->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    if (record->minimized)
        width = height = 0;
    // The type is compared too, so a change from restored to maximised is reported even when the
    // size stays the same.
    if (!force && type == record->reportedSizeType && width == record->reportedWidth && height == record->reportedHeight)
        return;
    record->reportedSizeType = type;
    record->reportedWidth = width;
    record->reportedHeight = height;
    KeepNormalRect(record);
    SendMessageW(__HandleOf(record), WM_SIZE, type, MAKELPARAM(width, height));
}

// Takes a handle and looks the record up twice, because the procedure may destroy the window while
// it handles WM_MOVE.
void __ReportPlace(HWND window)
{
    if (TWindowRecord* record = __FindWindow(window))
        __ReportMove(record, false);
    if (TWindowRecord* record = __FindWindow(window))
        __ReportSize(record, false);
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !rect)
        return FALSE;
    int x, y, width, height;
    __ClientOnScreen(record, x, y, width, height);
    // A minimised window has an empty client area, matching the size that __ReportSize gives.
    if (record->minimized)
        width = height = 0;
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !rect)
        return FALSE;
    int x, y, width, height;
    __ClientOnScreen(record, x, y, width, height);
    *rect = OuterOf(record, x, y, width, height);
    return TRUE;
}

// Only the style decides the frame; the menu and the extended style are ignored. With a frame of
// 8, 31, 8, 8, a client of 0, 0, 800, 600 becomes -8, -31, 808, 608.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD)
{
    if (!rect)
        return FALSE;
    const RECT frame = __FrameOfStyle(style);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// SDL's window position is the client's corner, so no frame is added: with the client at 300, 200,
// the point 10, 20 becomes 310, 220.
BOOL ClientToScreen(HWND window, POINT* point)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !point)
        return FALSE;
    int x, y;
    SDL_GetWindowPosition(record->sdl, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !point)
        return FALSE;
    int x, y;
    SDL_GetWindowPosition(record->sdl, &x, &y);
    point->x -= x;
    point->y -= y;
    return TRUE;
}

// Position and size are those of the outer rectangle, frame included. The order is place, stack,
// show or hide, activate, report, so a window being shown appears at its new place.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return FALSE;
    RECT outer;
    GetWindowRect(window, &outer);
    RECT wanted = outer;
    if (!(flags & SWP_NOMOVE))
    {
        // Right and bottom shift first, while left and top still hold the old corner: moving
        // 100..500 to x = 150 gives 150..550.
        wanted.right += x - wanted.left;
        wanted.bottom += y - wanted.top;
        wanted.left = x;
        wanted.top = y;
    }
    if (!(flags & SWP_NOSIZE))
    {
        // Measured from the corner as it now stands, so a move and a resize in one call combine.
        wanted.right = wanted.left + width;
        wanted.bottom = wanted.top + height;
    }
    const bool placed = !SameRect(wanted, outer);
    if (placed)
        PlaceClient(record, wanted);
    if (!(flags & SWP_NOZORDER))
    {
        // Only these two values change the topmost state; others leave it as it was.
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
        {
            record->topmost = insertAfter == HWND_TOPMOST;
            SDL_SetWindowAlwaysOnTop(record->sdl, record->topmost ? SDL_TRUE : SDL_FALSE);
        }
        // The order below other windows is not kept: a window's handle as insertAfter raises to
        // the top just as a null one does.
        if (insertAfter != HWND_BOTTOM && insertAfter != HWND_NOTOPMOST && !(flags & SWP_NOACTIVATE) &&
            record->visible)
            SDL_RaiseWindow(record->sdl);
    }
    if (flags & SWP_SHOWWINDOW)
        SetVisible(record, true);
    if (flags & SWP_HIDEWINDOW)
        SetVisible(record, false);
    if (placed && !(flags & SWP_NOREDRAW))
        record->needsPaint = true;
    // Showing or raising a window activates it, unless told not to.
    const bool raised = (flags & SWP_SHOWWINDOW) || (!(flags & SWP_NOZORDER) && insertAfter != HWND_BOTTOM &&
                                                     insertAfter != HWND_NOTOPMOST);
    // A window hidden by this call must not stay active, so the second branch takes activation
    // away, even with SWP_NOACTIVATE.
    if (record->visible && raised && !(flags & SWP_NOACTIVATE))
        __Activate(window);
    else if (!record->visible && __WindowState().active == window)
        __Activate(nullptr);
    // Goes by handle, as the activation messages may have destroyed the window; the answer is
    // FALSE if it is gone by the end.
    __ReportPlace(window);
    return IsWindow(window);
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // The null insertAfter has no effect, because SWP_NOZORDER skips the stacking.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND window, int command)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return FALSE;
    // The result tells whether the window was visible before the call, not whether the command
    // worked.
    const BOOL wasVisible = record->visible ? TRUE : FALSE;
    const bool wasMaximized = record->maximized;
    if (command == SW_HIDE)
    {
        if (wasVisible)
        {
            // Sent while the window is still visible. The procedure may destroy it, hence the new
            // lookup before the record is used again.
            SendMessageW(window, WM_SHOWWINDOW, FALSE, 0);
            if (!(record = __FindWindow(window)))
                return wasVisible;
            SetVisible(record, false);
            if (__WindowState().active == window)
                __Activate(nullptr);
        }
        return wasVisible;
    }
    if (!wasVisible)
    {
        SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
        if (!(record = __FindWindow(window)))
            return wasVisible;
    }
    // Minimising and maximising count as visible too, so each command but SW_HIDE passes through
    // here.
    SetVisible(record, true);
    switch (command)
    {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // The maximised flag is kept, so a window the user brings back from here returns to its
        // maximised state.
        if (!record->minimized)
        {
            KeepNormalRect(record);
            // Set before SDL is asked, so the event that comes back finds the state known and is
            // not handled twice.
            record->minimized = true;
            SDL_MinimizeWindow(record->sdl);
            // A minimised window gives up activation, unless shown so.
            if (command != SW_SHOWMINIMIZED && __WindowState().active == window)
                __Activate(nullptr);
        }
        break;
    case SW_MAXIMIZE:
        // A maximised window that was minimised since must be maximised again, though its flag is
        // already set.
        if (!record->maximized || record->minimized)
        {
            KeepNormalRect(record);
            record->minimized = false;
            record->maximized = true;
            Maximize(record);
        }
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        // Clears both flags, so a window minimised from the maximised state goes straight to its
        // normal place.
        if (record->minimized || record->maximized)
        {
            record->minimized = false;
            record->maximized = false;
            Restore(record, wasMaximized);
        }
        break;
    default:
        break;
    }
    // Every command but these activates the window it shows.
    if (command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE)
        __Activate(window);
    __ReportPlace(window);
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    return record && record->visible;
}

BOOL IsIconic(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    return record && record->minimized;
}

// Stays TRUE while a maximised window is minimised.
BOOL IsZoomed(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    return record && record->maximized;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !placement)
        return FALSE;
    // Refreshes the rectangle in the normal state; in the others the one saved earlier is
    // returned.
    KeepNormalRect(record);
    placement->flags = 0;
    placement->showCmd = record->minimized ? SW_SHOWMINIMIZED : record->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = record->normalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record || !placement)
        return FALSE;
    // A minimised or maximised window only remembers the rectangle here, while a normal one moves
    // at once.
    record->normalRect = placement->rcNormalPosition;
    if (!record->minimized && !record->maximized)
        PlaceClient(record, record->normalRect);
    ShowWindow(window, static_cast<int>(placement->showCmd));
    __ReportPlace(window);
    return TRUE;
}

// The rectangle is ignored and the whole window is marked. Nothing is sent here: WM_PAINT comes
// from a later peek or from UpdateWindow.
BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return FALSE;
    record->needsPaint = true;
    return TRUE;
}

// Clears the mark for the whole window, whatever the rectangle, which stops the pump from making
// WM_PAINT.
BOOL ValidateRect(HWND window, const RECT*)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return FALSE;
    record->needsPaint = false;
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return FALSE;
    // Goes straight to the procedure, ahead of posted messages. The mark is left to the procedure
    // to clear; otherwise the pump makes another WM_PAINT.
    if (record->needsPaint && record->visible)
        SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

void __Activate(HWND window)
{
    TWindowState& state = __WindowState();
    const HWND previous = state.active;
    if (previous == window)
        return;
    // Set before any message goes out, so a procedure that asks for the active window, or
    // activates this one again, meets the new state.
    state.active = window;
    if (previous)
    {
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
        // WM_ACTIVATEAPP goes out only when activation leaves for no window or comes from none; a
        // switch between two windows sends just WM_ACTIVATE to each.
        if (!window)
            SendMessageW(previous, WM_ACTIVATEAPP, FALSE, 0);
        // Dropped only if the old window still holds it, so a focus its procedure moved elsewhere
        // is left alone.
        if (state.focus == previous)
            state.focus = nullptr;
    }
    // The old window's procedure may have destroyed the new one by now.
    if (window && __FindWindow(window))
    {
        if (!previous)
            SendMessageW(window, WM_ACTIVATEAPP, TRUE, 0);
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
        state.focus = window;
    }
}

HWND SetFocus(HWND window)
{
    TWindowState& state = __WindowState();
    const HWND previous = state.focus;
    TWindowRecord* record = __FindWindow(window);
    // A null or unknown window clears the focus but leaves the active window as it is.
    if (!record)
    {
        state.focus = nullptr;
        return previous;
    }
    __Activate(window);
    // Needed even after activation, which returns early when the window is already active and then
    // leaves the focus untouched.
    state.focus = window;
    if (record->visible)
        SDL_SetWindowInputFocus(record->sdl);
    return previous;
}

HWND GetFocus()
{
    return __WindowState().focus;
}

HWND GetActiveWindow()
{
    return __WindowState().active;
}

// An unknown handle changes nothing, and the current active window is still returned.
HWND SetActiveWindow(HWND window)
{
    const HWND previous = __WindowState().active;
    if (__FindWindow(window))
        __Activate(window);
    return previous;
}

BOOL SetForegroundWindow(HWND window)
{
    TWindowRecord* record = __FindWindow(window);
    if (!record)
        return FALSE;
    if (record->visible)
        SDL_RaiseWindow(record->sdl);
    __Activate(window);
    return TRUE;
}

// Knows this program's windows only: it is null while none of them is active.
HWND GetForegroundWindow()
{
    return __WindowState().active;
}
