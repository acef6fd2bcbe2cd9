#pragma once
// The keyboard's keys as the key messages and raw records name them: the
// set-1 make code, whether it comes after the E0 prefix, and the virtual
// key, for each SDL scancode.

#include "platform/win32/WinTypes.h"

#include <SDL.h>

struct TKeyCode
{
    WORD makeCode;
    bool extended;
    WORD virtualKey;
};

// False for a scancode that has no make code here.
bool __KeyCodeOfScancode(SDL_Scancode scancode, TKeyCode& code);
