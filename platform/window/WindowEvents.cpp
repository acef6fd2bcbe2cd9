// The window system's events as window messages.
#include "platform/window/Window.h"
#include "platform/window/InputEvents.h"
#include "platform/window/RawInputState.h"
#include "platform/window/WindowState.h"

#include <vector>

namespace {

// A move or resize the procedure has not heard of opens a run of them with
// WM_ENTERSIZEMOVE; the run ends when the window has settled.
void TouchSizeMove(TWindowRecord* record)
{
    record->lastSizeMoveTicks = SDL_GetTicks();
    if (record->inSizeMove)
        return;
    record->inSizeMove = true;
    SendMessageW(__HandleOf(record), WM_ENTERSIZEMOVE, 0, 0);
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    TWindowRecord* record = __FindWindowBySDLId(event.windowID);
    if (!record || record->destroying)
        return;
    const HWND window = __HandleOf(record);
    int x, y, width, height;
    switch (event.event)
    {
    case SDL_WINDOWEVENT_EXPOSED:
        record->needsPaint = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
        __MeasureFrame(record);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // Reports of a place the procedure knows are our own changes, or
        // stale ones, coming back.
        __ClientOnScreen(record, x, y, width, height);
        if (record->minimized || (x == record->reportedX && y == record->reportedY))
            break;
        if (!record->maximized && !record->fullScreen)
            TouchSizeMove(record);
        if ((record = __FindWindow(window)))
            __ReportMove(record, false);
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        __ClientOnScreen(record, x, y, width, height);
        if (record->minimized || (width == record->reportedWidth && height == record->reportedHeight))
            break;
        __MeasureFrame(record);
        if (!record->maximized && !record->fullScreen)
            TouchSizeMove(record);
        if ((record = __FindWindow(window)))
            __ReportSize(record, false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (record->minimized)
            break;
        record->minimized = true;
        __ReportSize(record, false);
        // A minimised window gives up activation.
        if (__FindWindow(window) && __WindowState().active == window)
        {
            __RawReleaseHeldKeys();
            __Activate(nullptr);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (record->maximized && !record->minimized)
            break;
        record->minimized = false;
        record->maximized = true;
        __ReportSize(record, false);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (!record->minimized && !record->maximized)
            break;
        {
            // Out of a minimised state a window returns to what it was
            // before, and is activated, as the desktop does for a window
            // the user brings back.
            const bool wasMinimized = record->minimized;
            if (wasMinimized)
                record->minimized = false;
            else
                record->maximized = false;
            __ReportPlace(window);
            if (wasMinimized && (record = __FindWindow(window)) && record->visible)
                __Activate(window);
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        __Activate(window);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        __RawReleaseHeldKeys();
        if (__WindowState().active == window)
            __Activate(nullptr);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        SendMessageW(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// SIGINT, SIGTERM and the desktop's request to end the session ask every
// top-level window to close; without one the program is asked to quit.
void TranslateQuit()
{
    std::vector<HWND> targets;
    for (TWindowRecord* record : __WindowState().windows)
        if (!record->parent && !record->destroying)
            targets.push_back(__HandleOf(record));
    if (targets.empty())
    {
        PostQuitMessage(0);
        return;
    }
    for (HWND window : targets)
        SendMessageW(window, WM_CLOSE, 0, 0);
}

} // namespace

void __TranslateSDLEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_QUIT:
        TranslateQuit();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        __TranslateInputEvent(event);
        break;
    default:
        break;
    }
}

void __EndSettledSizeMoves()
{
    TWindowState& state = __WindowState();
    const uint32_t now = SDL_GetTicks();
    std::vector<HWND> settled;
    for (TWindowRecord* record : state.windows)
        if (record->inSizeMove && now - record->lastSizeMoveTicks >= state.sizeMoveSettleTime)
            settled.push_back(__HandleOf(record));
    for (HWND window : settled)
        if (TWindowRecord* record = __FindWindow(window))
        {
            record->inSizeMove = false;
            SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
        }
}
