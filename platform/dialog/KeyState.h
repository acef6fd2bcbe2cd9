#pragma once
// The keyboard's state for the update program's start: whether a key is
// down now. The X server is asked (its keymap) when a display opens; without
// one (no display, or a desktop without X) every key counts as up.

#include <functional>

// Virtual keys asked for.
constexpr int VirtualKeyLeftShift = 0xA0;
constexpr int VirtualKeyLeftControl = 0xA2;

// Nonzero when the key is down.
short GetAsyncKeyState(int virtualKey);

// Answers in place of the keyboard while set (tests script keys with it).
extern std::function<bool(int virtualKey)> g_KeyStateOverride;
