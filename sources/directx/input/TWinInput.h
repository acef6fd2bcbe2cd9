#pragma once
// TWinInput: one input of the keyboard and mouse driver: a key, a mouse
// button, a wheel direction or a mouse motion direction. Keys and buttons
// hold 1 or 0; motion and wheel inputs a non-negative magnitude. The driver
// sets the pressed (bit 31) and released (bit 30) edges in its update; bit 1
// marks the motion inputs, which never get edges.

#include "engine/input/TInput.h"

class TWinInput : public TInput
{
public:
    static constexpr uint32_t FlagMotion = 0x2;

    const TName* GetName() override { return &name; }
    const TName* GetDriverName() override { return driverName; }
    uint32_t* GetFlags() override { return &flags; }
    float GetValue() override { return value; }
    void ResetValue() override { value = 0.0f; }

    // The edge rule: both edges cleared, then pressed when the value leaves
    // 0 and released when it returns there. Answers whether an edge was set.
    bool SetValue(float newValue)
    {
        flags &= ~(FlagPressed | FlagReleased);
        if (value == 0.0f && newValue != 0.0f)
            flags |= FlagPressed;
        else if (value != 0.0f && newValue == 0.0f)
            flags |= FlagReleased;
        value = newValue;
        return (flags & (FlagPressed | FlagReleased)) != 0;
    }

    // 0 for an unnamed entry of the table.
    TName name;
    float value = 0.0f;
    uint32_t flags = 0;
    const TName* driverName = nullptr;
};
