#pragma once
// What the window system's input events leave with the raw-input layer;
// shared by the files of this folder only.

#include "platform/window/RawInput.h"
#include "platform/window/ScanCodes.h"

#include <SDL.h>

// A key went down or up: a keyboard record for the registered window.
void __RawKeyboardEvent(SDL_Scancode scancode, const TKeyCode& code, bool up, UINT message);
// A mouse record: motion, buttons or wheel, from the mouse of that id.
void __RawMouseEvent(Uint32 mouseId, USHORT buttonFlags, int16_t buttonData, LONG dx, LONG dy);
// The window lost the focus: every key still held is released.
void __RawReleaseHeldKeys();
// A WM_INPUT message was dispatched: its record goes.
void __ForgetRawRecord(LPARAM handle);
// The window system stopped: devices, registrations and records are forgotten.
void __ResetRawInput();
