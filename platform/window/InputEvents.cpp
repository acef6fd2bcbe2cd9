// Key, text and mouse events as window messages and raw records.
#include "platform/window/InputEvents.h"

#include "core/system/WideText.h"
#include "platform/window/RawInputState.h"
#include "platform/window/ScanCodes.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowState.h"

namespace {

// Flags in a key message's lParam: an extended key, Alt held, the key already down before, and the
// key being released.
constexpr LPARAM ExtendedBit = 1 << 24;
constexpr LPARAM ContextBit = 1 << 29;
constexpr LPARAM PreviousBit = 1 << 30;
// Shifted as unsigned, because bit 31 does not fit a signed int.
constexpr LPARAM TransitionBit = static_cast<LPARAM>(1u << 31);

// The lParam of the last key that went down: text input's characters carry it.
LPARAM g_LastKeyDown = 1;
// What TranslateMessage has seen of the control keys, in queue order.
bool g_ControlDown = false;

// Events of an unknown window, or one being destroyed, go to the active window. That may be null,
// so callers test the result.
HWND TargetOf(Uint32 windowId)
{
    if (TWindowRecord* record = __FindWindowBySDLId(windowId))
        if (!record->destroying)
            return __HandleOf(record);
    return __WindowState().active;
}

LPARAM KeyLParam(const TKeyCode& code, bool alt, bool previous, bool up)
{
    // The low word is the repeat count, always 1 here, and the make code sits in bits 16 to 23. A
    // first press of make code 0x1E gives 0x001E0001, a repeat 0x401E0001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(code.makeCode & 0xFF) << 16);
    if (code.extended)
        lParam |= ExtendedBit;
    if (alt)
        lParam |= ContextBit;
    if (previous)
        lParam |= PreviousBit;
    if (up)
        lParam |= TransitionBit;
    return lParam;
}

void TranslateKey(const SDL_KeyboardEvent& event)
{
    TKeyCode code;
    if (!__KeyCodeOfScancode(event.keysym.scancode, code))
        return;
    const bool up = event.type == SDL_KEYUP;
    // The Alt key itself counts as Alt, whatever the modifier state says.
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0 || code.virtualKey == VK_MENU;
    // With Ctrl and Alt held, Q is sent as WM_KEYDOWN, while the Ctrl key pressed under Alt still
    // makes WM_SYSKEYDOWN.
    const bool ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
    // Alt alone makes system keys; with Ctrl (AltGr) the keys are plain.
    const bool system = alt && !(ctrl && code.virtualKey != VK_CONTROL);
    const UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // The raw record is made even when no window is there to take the message.
    __RawKeyboardEvent(event.keysym.scancode, code, up, message);
    const LPARAM lParam = KeyLParam(code, alt && !up, up || event.repeat != 0, up);
    // Keeps the repeat count, make code and extended bit, and drops the Alt, previous and release
    // flags.
    if (!up)
        g_LastKeyDown = lParam & 0x01FFFFFF;
    if (HWND target = TargetOf(event.windowID))
        PostMessageW(target, message, code.virtualKey, lParam);
}

// Turns the UTF-8 text into UTF-16 and then narrow characters, and posts one WM_CHAR for each
// byte. If either conversion fails, the whole event is dropped.
void TranslateText(const SDL_TextInputEvent& event)
{
    HWND target = TargetOf(event.windowID);
    if (!target)
        return;
    char16_t wide[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    char narrow[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    if (__Utf8ToUtf16(wide, SDL_TEXTINPUTEVENT_TEXT_SIZE, event.text) < 0 ||
        __ToNarrow(narrow, SDL_TEXTINPUTEVENT_TEXT_SIZE, wide) != 0)
        return;
    // Cast to unsigned first, so that byte 0xE9 arrives as 0xE9 and not as a sign-extended value.
    for (const char* c = narrow; *c; ++c)
        PostMessageW(target, WM_CHAR, static_cast<unsigned char>(*c), g_LastKeyDown);
}

LPARAM PointLParam(int x, int y)
{
    return MAKELPARAM(x, y);
}

void TranslateMotion(const SDL_MouseMotionEvent& event)
{
    // SDL also makes mouse events out of touches; they are left out here and in the button and
    // wheel handlers.
    if (event.which == SDL_TOUCH_MOUSEID)
        return;
    // The raw record carries the movement, the window message the position.
    __RawMouseEvent(event.which, 0, 0, event.xrel, event.yrel);
    if (HWND target = TargetOf(event.windowID))
        PostMessageW(target, WM_MOUSEMOVE, 0, PointLParam(event.x, event.y));
}

void TranslateButton(const SDL_MouseButtonEvent& event)
{
    if (event.which == SDL_TOUCH_MOUSEID)
        return;
    const bool up = event.type == SDL_MOUSEBUTTONUP;
    USHORT flag = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    switch (event.button)
    {
    case SDL_BUTTON_LEFT:
        flag = up ? RI_MOUSE_LEFT_BUTTON_UP : RI_MOUSE_LEFT_BUTTON_DOWN;
        message = up ? WM_LBUTTONUP : WM_LBUTTONDOWN;
        break;
    case SDL_BUTTON_RIGHT:
        flag = up ? RI_MOUSE_RIGHT_BUTTON_UP : RI_MOUSE_RIGHT_BUTTON_DOWN;
        message = up ? WM_RBUTTONUP : WM_RBUTTONDOWN;
        break;
    case SDL_BUTTON_MIDDLE:
        flag = up ? RI_MOUSE_MIDDLE_BUTTON_UP : RI_MOUSE_MIDDLE_BUTTON_DOWN;
        message = up ? WM_MBUTTONUP : WM_MBUTTONDOWN;
        break;
    case SDL_BUTTON_X1:
        flag = up ? RI_MOUSE_BUTTON_4_UP : RI_MOUSE_BUTTON_4_DOWN;
        message = up ? WM_XBUTTONUP : WM_XBUTTONDOWN;
        // Both extra buttons share one message; the high word, 1 or 2, tells them apart.
        wParam = MAKEWPARAM(0, 1);
        break;
    case SDL_BUTTON_X2:
        flag = up ? RI_MOUSE_BUTTON_5_UP : RI_MOUSE_BUTTON_5_DOWN;
        message = up ? WM_XBUTTONUP : WM_XBUTTONDOWN;
        wParam = MAKEWPARAM(0, 2);
        break;
    default:
        return;
    }
    __RawMouseEvent(event.which, flag, 0, 0, 0);
    if (HWND target = TargetOf(event.windowID))
        PostMessageW(target, message, wParam, PointLParam(event.x, event.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& event)
{
    // Purely horizontal scrolling has y 0 and is ignored.
    if (event.which == SDL_TOUCH_MOUSEID || event.y == 0)
        return;
    // A flipped wheel reports the opposite sign, which is turned back here.
    int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    const int delta = notches * WHEEL_DELTA;
    // The delta has to fit 16 signed bits: 300 notches of 120 would be 36000 and are held at
    // 32767. One notch back is -120, which travels in the high word as 0xFF88.
    const int16_t data = static_cast<int16_t>(delta > 32767 ? 32767 : delta < -32768 ? -32768 : delta);
    __RawMouseEvent(event.which, RI_MOUSE_WHEEL, data, 0, 0);
    if (HWND target = TargetOf(event.windowID))
        PostMessageW(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<uint16_t>(data)), 0);
}

} // namespace

void __TranslateInputEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel);
        break;
    default:
        break;
    }
}

// Makes WM_CHAR only for control characters; printable ones come from TranslateText. The Ctrl
// state follows the messages passed in here, so it matches their order in the queue and not the
// keyboard at this moment.
BOOL TranslateMessage(const MSG* message)
{
    if (!message)
        return FALSE;
    const WPARAM key = message->wParam;
    if (message->message == WM_KEYUP || message->message == WM_SYSKEYUP)
    {
        if (key == VK_CONTROL)
            g_ControlDown = false;
        return FALSE;
    }
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)
        return FALSE;
    if (key == VK_CONTROL)
    {
        g_ControlDown = true;
        return FALSE;
    }
    // Ctrl+C gives 'C' - 'A' + 1 = 3. With Alt held as well, the context bit is set and a letter
    // gives nothing.
    WPARAM character = 0;
    if (key == VK_RETURN)
        character = '\r';
    else if (key == VK_BACK)
        character = '\b';
    else if (key == VK_TAB)
        character = '\t';
    else if (key == VK_ESCAPE)
        character = 0x1B;
    else if (g_ControlDown && !(message->lParam & ContextBit) && key >= 'A' && key <= 'Z')
        character = key - 'A' + 1;
    if (!character)
        return FALSE;
    // The same mask as for g_LastKeyDown, so these characters carry the same key data as typed
    // text.
    __PostMessageNext(message->hwnd, WM_CHAR, character, message->lParam & 0x01FFFFFF);
    return TRUE;
}
