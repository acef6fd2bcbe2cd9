#pragma once
// The window system: SDL's video subsystem, started on first use and stopped
// with the last user. Every window holds a use of its own, so the system
// lives as long as any window. The video driver is SDL_VIDEODRIVER when it
// is set; otherwise the desktop's (X11 or Wayland) when DISPLAY or
// WAYLAND_DISPLAY names one, else the headless "offscreen" driver, whose
// windows have a real OpenGL context and no desktop. On a desktop the start
// also routes the core's clipboard to the desktop's and lets error boxes
// appear there. Main thread only.

#include "platform/win32/WinTypes.h"

#include <SDL.h>

// Starts (or counts one more use of) the window system. False, with SDL's
// reason in the log, when the video subsystem cannot start.
bool __WindowSystemStart();
// Ends one use; the last one shuts the video subsystem down.
void __WindowSystemStop();
bool __WindowSystemRunning();
// True when the driver shows windows on a desktop the user sees.
bool __WindowSystemHasDesktop();

// How a desktop shows the core's message boxes (error boxes of fatal errors
// among them): SDL's box by default, which answers whether it was seen.
// Tests record the boxes instead; null restores the default.
using TDesktopBoxShower = bool (*)(const char* caption, const char* text, int style);
void __SetDesktopBoxShower(TDesktopBoxShower shower);

// The SDL window behind a window; null for no window. Windows are made with
// SDL_WINDOW_OPENGL, so a GL context can be made on them.
SDL_Window* __GetSDLWindow(HWND window);
// The window made on an SDL window, or null.
HWND __GetWindowOfSDLWindow(SDL_Window* window);

// How long a window must see no move or resize before a run of them ends
// with WM_EXITSIZEMOVE (milliseconds; 200 by default).
void __SetSizeMoveSettleTime(uint32_t milliseconds);
