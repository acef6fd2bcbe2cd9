// The joystick driver's per-frame update: buttons, shaped and calibrated
// axis values as direction inputs, and the capture of new presses.
#include "directx/input/TJoystickInputDriver.h"

#include "engine/input/TInputManager.h"

#include <cmath>

namespace {

// Direction inputs 16 to 39: the value each reads and the side it takes
// (+1 the positive side, -1 the magnitude of the negative side).
struct TDirection
{
    int value;
    int side;
};

// Entry i drives input 16 + i. The first, {1, -1}, makes "PosUp" the negative side of value 1, the
// Y axis; the next gives "PosDown" its positive side.
constexpr TDirection Directions[TJoystick::InputsPerSlot - 16] = {
    {1, -1}, {1, +1}, {0, -1}, {0, +1}, {2, +1}, {2, -1}, {4, +1}, {4, -1}, {3, -1}, {3, +1}, {5, +1}, {5, -1},
    {6, +1}, {6, -1}, {7, +1}, {7, -1}, {8, +1}, {8, -1}, {9, +1}, {9, -1}, {10, +1}, {10, -1}, {11, +1}, {11, -1},
};

// The presence byte that tells whether a value is read at all.
constexpr int PresenceOfValue[TJoystickInputDriver::ValueCount] = {18, 16, 20, 24, 22, 26, 28, 30, 32, 34, 36, 38};

// Measured on shaped values, so acceleration and sensitivity affect how far a stick must move.
constexpr float CaptureThreshold = 0.2f;
constexpr int MaxAcquireAttempts = 3;

} // namespace

// With the default settings raw 40 becomes 0.004, inside the dead zone, and gives 0; raw -5000
// becomes -0.5 and gives about -0.435. The power is taken of the magnitude because a negative base
// with a fractional exponent yields NaN; copysign then restores the side.
float TJoystickInputDriver::Shape(int32_t raw) const
{
    const float a = static_cast<float>(raw) * 0.0001f;
    if (std::fabs(a) < deadZone)
        return 0.0f;
    return std::copysign(std::pow(std::fabs(a), acceleration) * sensitivity, a);
}

int TJoystickInputDriver::UpdateDriver()
{
    for (int i = 0; i < joysticks.Count(); ++i)
        _UpdateJoystick(joysticks[i], i);
    // Both fields change only after the loop, so that every controller sees the same calibrate and
    // previousCapture in one update.
    calibrate = 0;
    previousCapture = capture;
    return 0;
}

void TJoystickInputDriver::_UpdateJoystick(TJoystick& joystick, int index)
{
    IDirectInputDevice8A* device = joystick.device;
    const HRESULT polled = device->Poll();
    if (joystick.slot < 0 || joystick.slot >= SlotCount)
        return;
    if (FAILED(polled))
    {
        int attempts = 0;
        // At most three Acquire calls, repeated only while the input is reported lost. Nothing is
        // read in this update; a later Poll shows whether the device is back.
        while (device->Acquire() == DIERR_INPUTLOST && ++attempts < MaxAcquireAttempts)
        {
        }
        return;
    }
    DIJOYSTATE2 state;
    if (FAILED(device->GetDeviceState(sizeof(state), &state)))
        return;

    const int slot = joystick.slot;
    for (int button = 0; button < ButtonCount; ++button)
        GetInput(slot, button)->SetValue(static_cast<float>(state.rgbButtons[button]));

    const LONG raw[ValueCount] = {state.lX,           state.lY,           state.lZ,
                                  state.lRx,          state.lRy,          state.lRz,
                                  state.rglSlider[0], state.rglSlider[1], static_cast<LONG>(state.rgdwPOV[0]),
                                  static_cast<LONG>(state.rgdwPOV[1]), static_cast<LONG>(state.rgdwPOV[2]),
                                  static_cast<LONG>(state.rgdwPOV[3])};
    // Values, offsets and references go by controller index, whereas the inputs go by slot.
    float* value = values[index];
    for (int i = 0; i < ValueCount; ++i)
    {
        value[i] = joystick.presence[PresenceOfValue[i]] ? Shape(raw[i]) : 0.0f;
        // The offset is taken after shaping: a stick resting at 0.1 reads 0 in this update, and a
        // later 0.5 reads 0.4.
        if (calibrate)
            offsets[index][i] = value[i];
        else
            value[i] -= offsets[index][i];
        if (calibrate)
            value[i] = 0.0f;
    }
    for (int i = 0; i < InputsPerSlot - FirstDirection; ++i)
    {
        // A value of -0.3 gives 0.3 to the input with side -1 and 0 to its opposite.
        const float v = value[Directions[i].value] * static_cast<float>(Directions[i].side);
        GetInput(slot, FirstDirection + i)->SetValue(v > 0.0f ? v : 0.0f);
    }

    if (!capture || !g_InputManager)
        return;
    // The first captured update records where the axes stand, so a stick already held over is not
    // reported until it moves further.
    if (!previousCapture)
        for (int i = 0; i < ValueCount; ++i)
            references[index][i] = value[i];
    for (int button = 0; button < ButtonCount; ++button)
        if (state.rgbButtons[button])
            g_InputManager->OnInputPressed(GetInput(slot, button));
    for (int i = 0; i < InputsPerSlot - FirstDirection; ++i)
    {
        const TDirection& direction = Directions[i];
        // From a reference of 0.1, a value of 0.35 changes by 0.25 and reports the positive
        // direction.
        const float change = value[direction.value] - references[index][direction.value];
        if (change * static_cast<float>(direction.side) > CaptureThreshold)
            g_InputManager->OnInputPressed(GetInput(slot, FirstDirection + i));
    }
}
