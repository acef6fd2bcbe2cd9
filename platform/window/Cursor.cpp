/*
 * Keeps the cursor's display count and confining rectangle in file-wide state and passes them on
 * to SDL. ClipCursor stores the rectangle in screen coordinates, then ApplyCursorClip turns it
 * into a mouse area relative to one window, since SDL confines the mouse per window. The position
 * calls keep nothing and go straight to SDL.
 */
#include "platform/window/Cursor.h"

#include "platform/window/Monitor.h"
#include "platform/window/WindowState.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace {

int g_DisplayCount = 0;
bool g_Clipped = false;
RECT g_Clip{};

void ApplyCursorClip()
{
    // Every window is freed first, so an area set on another window by an earlier call does not
    // linger.
    for (TWindowRecord* record : __WindowState().windows)
        SDL_SetWindowMouseRect(record->sdl, nullptr);
    if (!g_Clipped)
        return;
    const int centreX = (g_Clip.left + g_Clip.right) / 2;
    const int centreY = (g_Clip.top + g_Clip.bottom) / 2;
    for (TWindowRecord* record : __WindowState().windows)
    {
        int x, y, width, height;
        __ClientOnScreen(record, x, y, width, height);
        if (!record->visible || centreX < x || centreX >= x + width || centreY < y || centreY >= y + height)
            continue;
        // Cuts the area to the client and makes it relative to it: a clip from 100 to 500 over a
        // client at x 80, 640 wide, gives 20 to 420.
        const int left = std::max(0, static_cast<int>(g_Clip.left) - x);
        const int top = std::max(0, static_cast<int>(g_Clip.top) - y);
        const int right = std::min(width, static_cast<int>(g_Clip.right) - x);
        const int bottom = std::min(height, static_cast<int>(g_Clip.bottom) - y);
        const SDL_Rect area{left, top, right - left, bottom - top};
        SDL_SetWindowMouseRect(record->sdl, &area);
        return;
    }
}

} // namespace

int ShowCursor(BOOL show)
{
    g_DisplayCount += show ? 1 : -1;
    // The count changes even while the window system is not running.
    if (__WindowSystemRunning())
        SDL_ShowCursor(g_DisplayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_DisplayCount;
}

BOOL ClipCursor(const RECT* rect)
{
    if (!rect)
    {
        g_Clipped = false;
        ApplyCursorClip();
        return TRUE;
    }
    const RECT screens = __VirtualScreenRect();
    RECT clip{std::max(rect->left, screens.left), std::max(rect->top, screens.top), std::min(rect->right, screens.right),
              std::min(rect->bottom, screens.bottom)};
    // A rectangle wholly off the screens would come out inverted; it becomes empty instead.
    if (clip.right < clip.left)
        clip.right = clip.left;
    if (clip.bottom < clip.top)
        clip.bottom = clip.top;
    g_Clip = clip;
    g_Clipped = true;
    ApplyCursorClip();
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    if (!rect)
        return FALSE;
    *rect = g_Clipped ? g_Clip : __VirtualScreenRect();
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point || !__WindowSystemRunning())
        return FALSE;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!__WindowSystemRunning())
        return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0;
}
