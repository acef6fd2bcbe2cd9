#pragma once
// SDL video for dialogs and boxes. Without a driver named in SDL_VIDEODRIVER
// and without a desktop named by DISPLAY or WAYLAND_DISPLAY there is no
// display: nothing is started, so a run without one never waits for a window.

// True when video started; each start is matched by a stop.
bool __DialogVideoStart();
void __DialogVideoStop();
