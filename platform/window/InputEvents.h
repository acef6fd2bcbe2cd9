#pragma once
// The window system's keyboard, text and mouse events as messages: key
// messages (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP) with the
// virtual key in wParam and the repeat count, scan code (bits 16-23),
// extended bit (24), context (29), previous state (30) and transition (31) in
// lParam; WM_CHAR for each Windows-1252 character of text input, with the
// lParam of the last key that went down; the mouse messages with the client
// position in lParam; and raw-input records (RawInput.h). All are posted to
// the window of the event (else the active window).

#include <SDL.h>

void __TranslateInputEvent(const SDL_Event& event);
