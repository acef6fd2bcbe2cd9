#pragma once
// TJoystickInput: one input of the joystick driver: a button (128 while
// down) or one direction of an axis, slider or hat (the magnitude of the
// shaped value on that side). Its edges are a state: 1 pressed and 2
// released in the last update, 0 otherwise; the flags word it shows is a
// shared word that is always 0.

#include "engine/input/TInput.h"

class TJoystickInput : public TInput
{
public:
    static constexpr int32_t StateNone = 0;
    static constexpr int32_t StatePressed = 1;
    static constexpr int32_t StateReleased = 2;

    const TName* GetName() override { return &name; }
    const TName* GetDriverName() override { return driverName; }
    uint32_t* GetFlags() override
    {
        static uint32_t s_NoFlags;
        s_NoFlags = 0;
        return &s_NoFlags;
    }
    float GetValue() override { return value; }
    bool WasPressed() override { return state == StatePressed; }
    bool WasReleased() override { return state == StateReleased; }
    void ResetValue() override { value = 0.0f; }
    void ClearPressed() override { state = StateNone; }
    void ClearReleased() override { state = StateNone; }

    // The state rule: pressed when the value leaves 0, released when it
    // returns there, else nothing.
    void SetValue(float newValue)
    {
        state = value == 0.0f && newValue != 0.0f   ? StatePressed
                : value != 0.0f && newValue == 0.0f ? StateReleased
                                                    : StateNone;
        value = newValue;
    }

    TName name;
    float value = 0.0f;
    int32_t state = StateNone;
    const TName* driverName = nullptr;
};
