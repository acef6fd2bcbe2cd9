#include "platform/window/ScanCodes.h"

#include "platform/window/VirtualKeys.h"

namespace {

struct TScancodeEntry
{
    SDL_Scancode scancode;
    TKeyCode code;
};

constexpr TScancodeEntry Table[] = {
    {SDL_SCANCODE_A, {0x1E, false, 'A'}},
    {SDL_SCANCODE_B, {0x30, false, 'B'}},
    {SDL_SCANCODE_C, {0x2E, false, 'C'}},
    {SDL_SCANCODE_D, {0x20, false, 'D'}},
    {SDL_SCANCODE_E, {0x12, false, 'E'}},
    {SDL_SCANCODE_F, {0x21, false, 'F'}},
    {SDL_SCANCODE_G, {0x22, false, 'G'}},
    {SDL_SCANCODE_H, {0x23, false, 'H'}},
    {SDL_SCANCODE_I, {0x17, false, 'I'}},
    {SDL_SCANCODE_J, {0x24, false, 'J'}},
    {SDL_SCANCODE_K, {0x25, false, 'K'}},
    {SDL_SCANCODE_L, {0x26, false, 'L'}},
    {SDL_SCANCODE_M, {0x32, false, 'M'}},
    {SDL_SCANCODE_N, {0x31, false, 'N'}},
    {SDL_SCANCODE_O, {0x18, false, 'O'}},
    {SDL_SCANCODE_P, {0x19, false, 'P'}},
    {SDL_SCANCODE_Q, {0x10, false, 'Q'}},
    {SDL_SCANCODE_R, {0x13, false, 'R'}},
    {SDL_SCANCODE_S, {0x1F, false, 'S'}},
    {SDL_SCANCODE_T, {0x14, false, 'T'}},
    {SDL_SCANCODE_U, {0x16, false, 'U'}},
    {SDL_SCANCODE_V, {0x2F, false, 'V'}},
    {SDL_SCANCODE_W, {0x11, false, 'W'}},
    {SDL_SCANCODE_X, {0x2D, false, 'X'}},
    {SDL_SCANCODE_Y, {0x15, false, 'Y'}},
    {SDL_SCANCODE_Z, {0x2C, false, 'Z'}},
    {SDL_SCANCODE_1, {0x02, false, '1'}},
    {SDL_SCANCODE_2, {0x03, false, '2'}},
    {SDL_SCANCODE_3, {0x04, false, '3'}},
    {SDL_SCANCODE_4, {0x05, false, '4'}},
    {SDL_SCANCODE_5, {0x06, false, '5'}},
    {SDL_SCANCODE_6, {0x07, false, '6'}},
    {SDL_SCANCODE_7, {0x08, false, '7'}},
    {SDL_SCANCODE_8, {0x09, false, '8'}},
    {SDL_SCANCODE_9, {0x0A, false, '9'}},
    {SDL_SCANCODE_0, {0x0B, false, '0'}},
    {SDL_SCANCODE_RETURN, {0x1C, false, VK_RETURN}},
    {SDL_SCANCODE_ESCAPE, {0x01, false, VK_ESCAPE}},
    {SDL_SCANCODE_BACKSPACE, {0x0E, false, VK_BACK}},
    {SDL_SCANCODE_TAB, {0x0F, false, VK_TAB}},
    {SDL_SCANCODE_SPACE, {0x39, false, VK_SPACE}},
    {SDL_SCANCODE_MINUS, {0x0C, false, VK_OEM_MINUS}},
    {SDL_SCANCODE_EQUALS, {0x0D, false, VK_OEM_PLUS}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A, false, VK_OEM_4}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B, false, VK_OEM_6}},
    {SDL_SCANCODE_BACKSLASH, {0x2B, false, VK_OEM_5}},
    {SDL_SCANCODE_NONUSHASH, {0x2B, false, VK_OEM_5}},
    {SDL_SCANCODE_SEMICOLON, {0x27, false, VK_OEM_1}},
    {SDL_SCANCODE_APOSTROPHE, {0x28, false, VK_OEM_7}},
    {SDL_SCANCODE_GRAVE, {0x29, false, VK_OEM_3}},
    {SDL_SCANCODE_COMMA, {0x33, false, VK_OEM_COMMA}},
    {SDL_SCANCODE_PERIOD, {0x34, false, VK_OEM_PERIOD}},
    {SDL_SCANCODE_SLASH, {0x35, false, VK_OEM_2}},
    {SDL_SCANCODE_CAPSLOCK, {0x3A, false, VK_CAPITAL}},
    {SDL_SCANCODE_F1, {0x3B, false, VK_F1}},
    {SDL_SCANCODE_F2, {0x3C, false, VK_F1 + 1}},
    {SDL_SCANCODE_F3, {0x3D, false, VK_F1 + 2}},
    {SDL_SCANCODE_F4, {0x3E, false, VK_F1 + 3}},
    {SDL_SCANCODE_F5, {0x3F, false, VK_F1 + 4}},
    {SDL_SCANCODE_F6, {0x40, false, VK_F1 + 5}},
    {SDL_SCANCODE_F7, {0x41, false, VK_F1 + 6}},
    {SDL_SCANCODE_F8, {0x42, false, VK_F1 + 7}},
    {SDL_SCANCODE_F9, {0x43, false, VK_F1 + 8}},
    {SDL_SCANCODE_F10, {0x44, false, VK_F1 + 9}},
    {SDL_SCANCODE_F11, {0x57, false, VK_F1 + 10}},
    {SDL_SCANCODE_F12, {0x58, false, VK_F12}},
    {SDL_SCANCODE_F13, {0x64, false, VK_F13}},
    {SDL_SCANCODE_F14, {0x65, false, VK_F13 + 1}},
    {SDL_SCANCODE_F15, {0x66, false, VK_F13 + 2}},
    {SDL_SCANCODE_PRINTSCREEN, {0x37, true, VK_SNAPSHOT}},
    {SDL_SCANCODE_SCROLLLOCK, {0x46, false, VK_SCROLL}},
    // Pause sends E1 1D 45; it is kept as one extended code of its own.
    {SDL_SCANCODE_PAUSE, {0xC5, true, VK_PAUSE}},
    {SDL_SCANCODE_INSERT, {0x52, true, VK_INSERT}},
    {SDL_SCANCODE_HOME, {0x47, true, VK_HOME}},
    {SDL_SCANCODE_PAGEUP, {0x49, true, VK_PRIOR}},
    {SDL_SCANCODE_DELETE, {0x53, true, VK_DELETE}},
    {SDL_SCANCODE_END, {0x4F, true, VK_END}},
    {SDL_SCANCODE_PAGEDOWN, {0x51, true, VK_NEXT}},
    {SDL_SCANCODE_RIGHT, {0x4D, true, VK_RIGHT}},
    {SDL_SCANCODE_LEFT, {0x4B, true, VK_LEFT}},
    {SDL_SCANCODE_DOWN, {0x50, true, VK_DOWN}},
    {SDL_SCANCODE_UP, {0x48, true, VK_UP}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, false, VK_NUMLOCK}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, true, VK_DIVIDE}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37, false, VK_MULTIPLY}},
    {SDL_SCANCODE_KP_MINUS, {0x4A, false, VK_SUBTRACT}},
    {SDL_SCANCODE_KP_PLUS, {0x4E, false, VK_ADD}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, true, VK_RETURN}},
    {SDL_SCANCODE_KP_1, {0x4F, false, VK_NUMPAD0 + 1}},
    {SDL_SCANCODE_KP_2, {0x50, false, VK_NUMPAD0 + 2}},
    {SDL_SCANCODE_KP_3, {0x51, false, VK_NUMPAD0 + 3}},
    {SDL_SCANCODE_KP_4, {0x4B, false, VK_NUMPAD0 + 4}},
    {SDL_SCANCODE_KP_5, {0x4C, false, VK_NUMPAD0 + 5}},
    {SDL_SCANCODE_KP_6, {0x4D, false, VK_NUMPAD0 + 6}},
    {SDL_SCANCODE_KP_7, {0x47, false, VK_NUMPAD0 + 7}},
    {SDL_SCANCODE_KP_8, {0x48, false, VK_NUMPAD0 + 8}},
    {SDL_SCANCODE_KP_9, {0x49, false, VK_NUMPAD0 + 9}},
    {SDL_SCANCODE_KP_0, {0x52, false, VK_NUMPAD0}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, false, VK_DECIMAL}},
    {SDL_SCANCODE_KP_EQUALS, {0x8D, false, 0}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, false, VK_OEM_102}},
    {SDL_SCANCODE_APPLICATION, {0x5D, true, VK_APPS}},
    {SDL_SCANCODE_INTERNATIONAL1, {0x73, false, 0xC1}},
    {SDL_SCANCODE_INTERNATIONAL2, {0x70, false, 0x15}},
    {SDL_SCANCODE_INTERNATIONAL3, {0x7D, false, 0xDC}},
    {SDL_SCANCODE_INTERNATIONAL4, {0x79, false, 0x1C}},
    {SDL_SCANCODE_INTERNATIONAL5, {0x7B, false, 0x1D}},
    {SDL_SCANCODE_LCTRL, {0x1D, false, VK_CONTROL}},
    {SDL_SCANCODE_LSHIFT, {0x2A, false, VK_SHIFT}},
    {SDL_SCANCODE_LALT, {0x38, false, VK_MENU}},
    {SDL_SCANCODE_LGUI, {0x5B, true, VK_LWIN}},
    {SDL_SCANCODE_RCTRL, {0x1D, true, VK_CONTROL}},
    {SDL_SCANCODE_RSHIFT, {0x36, false, VK_SHIFT}},
    {SDL_SCANCODE_RALT, {0x38, true, VK_MENU}},
    {SDL_SCANCODE_RGUI, {0x5C, true, VK_RWIN}},
};

} // namespace

bool __KeyCodeOfScancode(SDL_Scancode scancode, TKeyCode& code)
{
    for (const TScancodeEntry& entry : Table)
        if (entry.scancode == scancode)
        {
            code = entry.code;
            return true;
        }
    return false;
}
