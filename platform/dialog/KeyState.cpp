/*
 * Answers whether a key is down, from the override when one is set, otherwise from the X keymap,
 * read over a connection opened and closed within the call.
 */
#include "platform/dialog/KeyState.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

std::function<bool(int virtualKey)> g_KeyStateOverride;

namespace {

KeySym KeySymOf(int virtualKey)
{
    switch (virtualKey)
    {
    case VirtualKeyLeftShift:
        return XK_Shift_L;
    case VirtualKeyLeftControl:
        return XK_Control_L;
    default:
        return NoSymbol;
    }
}

} // namespace

short GetAsyncKeyState(int virtualKey)
{
    if (g_KeyStateOverride)
        return g_KeyStateOverride(virtualKey) ? static_cast<short>(0x8000) : 0;
    const KeySym symbol = KeySymOf(virtualKey);
    const char* name = getenv("DISPLAY");
    if (symbol == NoSymbol || !name || !*name)
        return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XCloseDisplay(display);
    if (code == 0)
        return 0;
    // The keymap has one bit per key code: code 50 is bit 2 of byte 6.
    return (keys[code / 8] >> (code % 8)) & 1 ? static_cast<short>(0x8000) : 0;
}
