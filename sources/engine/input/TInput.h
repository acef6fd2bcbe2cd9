#pragma once
// TInput: one named input of a driver (a key, a mouse button, a motion
// direction, a joystick axis direction). Its value is 0 when idle and
// positive when active; the flags word carries the one-frame edges that the
// driver sets in its update: bit 31 pressed and bit 30 released since they
// were last cleared. Drivers own their inputs for the life of the program
// and register each with the input manager under its name.

#include "core/system/TName.h"

#include <cstdint>

class TInput
{
public:
    static constexpr uint32_t FlagPressed = 0x80000000u;
    static constexpr uint32_t FlagReleased = 0x40000000u;

    virtual ~TInput() = default;

    // The name the input is registered under.
    virtual const TName* GetName() = 0;
    // A name describing the input's driver.
    virtual const TName* GetDriverName() = 0;
    virtual uint32_t* GetFlags() = 0;
    virtual float GetValue() = 0;
    virtual bool IsDown() { return GetValue() > 0.0f; }
    virtual bool WasPressed() { return (*GetFlags() & FlagPressed) != 0; }
    virtual bool WasReleased() { return (*GetFlags() & FlagReleased) != 0; }
    virtual void ResetValue() = 0;
    virtual void ClearPressed() { *GetFlags() &= ~FlagPressed; }
    virtual void ClearReleased() { *GetFlags() &= ~FlagReleased; }
};
