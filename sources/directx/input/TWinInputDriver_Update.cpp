// The keyboard and mouse driver's per-frame update: key changes, smoothed
// motion, buttons and wheels of all mice and of each mouse.
#include "directx/input/TWinInputDriver.h"

namespace {

// 1 / 120: wheel units to notches.
constexpr float NotchesPerUnit = 0.008333334f;
constexpr float MaxNotches = 10.0f;

float Notches(int32_t sum)
{
    const float notches = static_cast<float>(sum) * NotchesPerUnit;
    return notches < 0.0f ? 0.0f : notches > MaxNotches ? MaxNotches : notches;
}

} // namespace

int TWinInputDriver::UpdateDriver()
{
    for (int i = 0; i < changedKeys.Count(); ++i)
        changedKeys[i]->flags &= ~(TInput::FlagPressed | TInput::FlagReleased);
    changedKeys.SetCount(0);
    for (int i = 0; i < keyChanges.Count(); ++i)
    {
        TWinInput* input = &table[keyChanges[i].key];
        if (input->SetValue(static_cast<float>(keyChanges[i].value)))
        {
            changedKeys.SetCount(changedKeys.Count() + 1);
            changedKeys[changedKeys.Count() - 1] = input;
        }
    }
    keyChanges._SetCount(0);

    ringX[ringIndexX] = motionX;
    ringIndexX = (ringIndexX + 1) % RingSize;
    ringY[ringIndexY] = motionY;
    ringIndexY = (ringIndexY + 1) % RingSize;
    float meanX = 0.0f, meanY = 0.0f;
    for (int i = 0; i < RingSize; ++i)
    {
        meanX += ringX[i];
        meanY += ringY[i];
    }
    meanX /= RingSize;
    meanY /= RingSize;
    GetMouseInput(0, MouseLeft)->value = meanX < 0.0f ? -meanX : 0.0f;
    GetMouseInput(0, MouseRight)->value = meanX > 0.0f ? meanX : 0.0f;
    // Raw y grows towards the user: forward is negative y, as the capture
    // reports it.
    GetMouseInput(0, MouseForward)->value = meanY < 0.0f ? -meanY : 0.0f;
    GetMouseInput(0, MouseBackward)->value = meanY > 0.0f ? meanY : 0.0f;
    motionX = motionY = 0.0f;

    for (int button = 0; button < 5; ++button)
        GetMouseInput(0, LeftButton + button)->SetValue(buttons[button] ? 1.0f : 0.0f);
    GetMouseInput(0, WheelDown)->SetValue(Notches(wheelDown));
    GetMouseInput(0, WheelUp)->SetValue(Notches(wheelUp));
    wheelUp = wheelDown = 0;

    for (int mouse = 0; mouse < MaxMice; ++mouse)
    {
        uint8_t states[5];
        for (int button = 0; button < 5; ++button)
            states[button] = mouseButtons[button][mouse];
        _UpdateMouseGroup(mouse + 1, mouseMotionX[mouse], mouseMotionY[mouse], states, mouseWheelUp[mouse],
                          mouseWheelDown[mouse]);
        mouseMotionX[mouse] = mouseMotionY[mouse] = 0.0f;
        mouseWheelUp[mouse] = mouseWheelDown[mouse] = 0;
    }
    return 0;
}

void TWinInputDriver::_UpdateMouseGroup(int group, float x, float y, const uint8_t* states, int32_t up,
                                        int32_t down)
{
    GetMouseInput(group, MouseLeft)->value = x < 0.0f ? -x : 0.0f;
    GetMouseInput(group, MouseRight)->value = x > 0.0f ? x : 0.0f;
    GetMouseInput(group, MouseForward)->value = y < 0.0f ? -y : 0.0f;
    GetMouseInput(group, MouseBackward)->value = y > 0.0f ? y : 0.0f;
    for (int button = 0; button < 5; ++button)
        GetMouseInput(group, LeftButton + button)->SetValue(states[button] ? 1.0f : 0.0f);
    GetMouseInput(group, WheelDown)->SetValue(Notches(down));
    GetMouseInput(group, WheelUp)->SetValue(Notches(up));
}
