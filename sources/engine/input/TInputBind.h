#pragma once
// TInputBind: an input event as the drivers report it and the ring keeps it,
// and the key combination a command bind listens for: flags, input id (a key
// 0-174 or a buffered input 1000-1004, see InputKeyNames.h) and a value (the
// character of a text event, 0 otherwise). Two events are the same bind when
// their ids and their three modifier bits are equal; the other flag bits
// (key event, buffered input, driver-specific bits) do not count.
//
// Bind texts name the modifiers and the key: "shift+ctrl+F5", "alt+LeftMouseButton".

#include <cstdint>

struct TInputBind
{
    static constexpr uint32_t FlagShift = 0x1;
    static constexpr uint32_t FlagAlt = 0x2;
    static constexpr uint32_t FlagCtrl = 0x4;
    static constexpr uint32_t ModifierMask = FlagShift | FlagAlt | FlagCtrl;
    // A key event (set by the keyboard driver; ignored here).
    static constexpr uint32_t FlagKey = 0x20;
    // A mouse button or wheel: a buffered input.
    static constexpr uint32_t FlagBuffered = 0x40;

    // The shared text buffer of ToText holds this many characters with the zero.
    static constexpr int TextCapacity = 64;

    uint32_t flags;
    int32_t id;
    int32_t value;

    // Reads a bind text: the modifiers "shift+", "ctrl+" and "alt+" anywhere
    // in it (lower case only), the key name after the last '+' (any case).
    // An unknown key name prints "'%s': undeclared buffered input" on the
    // console and gives id -1.
    static TInputBind Parse(const char* text);
    // The bind's text in a buffer shared by every call.
    static const char* ToText(const TInputBind& bind);
    static bool Equals(const TInputBind& event, const TInputBind& bind);
};

static_assert(sizeof(TInputBind) == 12, "an input event is three 32-bit words");
