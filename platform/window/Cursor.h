#pragma once
// The mouse cursor: Windows' display counter, where the cursor shows while
// the count is 0 or more (it starts at 0), and one confining rectangle in
// screen coordinates. Main thread only.

#include "platform/win32/WinTypes.h"

// Adds one (show) or takes one away (hide) and returns the new count.
int ShowCursor(BOOL show);
// Confines the cursor to the rectangle, cut to the screens; null frees it.
// The window under the rectangle's centre keeps the cursor inside it.
BOOL ClipCursor(const RECT* rect);
// The confining rectangle, or the whole of the screens when free.
BOOL GetClipCursor(RECT* rect);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
