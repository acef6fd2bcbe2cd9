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

// The value a key or button shows this frame: the first change that
// arrived since the last update, one change a frame. Leaves in change what
// the next frame still has to show.
template <class T>
float NextValue(float value, T& change)
{
    int remaining = change & TWinInputDriver::ChangeDown;
    float next = value;
    if (value == 0.0f && (change & TWinInputDriver::ChangePressed))
    {
        next = 1.0f;
        if (!(change & TWinInputDriver::ChangeDown))
            remaining = TWinInputDriver::ChangeReleased;
    }
    else if (value != 0.0f && (change & TWinInputDriver::ChangeReleased))
    {
        next = 0.0f;
        if (change & TWinInputDriver::ChangeDown)
            remaining = TWinInputDriver::ChangeDown | TWinInputDriver::ChangePressed;
    }
    change = static_cast<T>(remaining);
    return next;
}

bool HasChangeToShow(int change)
{
    return (change & (TWinInputDriver::ChangePressed | TWinInputDriver::ChangeReleased)) != 0;
}

} // namespace

int TWinInputDriver::UpdateDriver()
{
    for (int i = 0; i < changedKeys.Count(); ++i)
        changedKeys[i]->flags &= ~(TInput::FlagPressed | TInput::FlagReleased);
    changedKeys.SetCount(0);
    // The keys with a change still to show stay in the map, in their order.
    int kept = 0;
    for (int i = 0; i < keyChanges.Count(); ++i)
    {
        TWinInput* input = &table[keyChanges[i].key];
        int32_t change = keyChanges[i].value;
        if (input->SetValue(NextValue(input->value, change)))
        {
            changedKeys.SetCount(changedKeys.Count() + 1);
            changedKeys[changedKeys.Count() - 1] = input;
        }
        if (HasChangeToShow(change))
            keyChanges[kept++] = {keyChanges[i].key, change};
    }
    keyChanges._SetCount(kept);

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
    {
        TWinInput* input = GetMouseInput(0, LeftButton + button);
        input->SetValue(NextValue(input->value, buttons[button]));
    }
    GetMouseInput(0, WheelDown)->SetValue(Notches(wheelDown));
    GetMouseInput(0, WheelUp)->SetValue(Notches(wheelUp));
    wheelUp = wheelDown = 0;

    for (int mouse = 0; mouse < MaxMice; ++mouse)
    {
        uint8_t* const changes[5] = {&mouseButtons[0][mouse], &mouseButtons[1][mouse], &mouseButtons[2][mouse],
                                     &mouseButtons[3][mouse], &mouseButtons[4][mouse]};
        _UpdateMouseGroup(mouse + 1, mouseMotionX[mouse], mouseMotionY[mouse], changes, mouseWheelUp[mouse],
                          mouseWheelDown[mouse]);
        mouseMotionX[mouse] = mouseMotionY[mouse] = 0.0f;
        mouseWheelUp[mouse] = mouseWheelDown[mouse] = 0;
    }
    return 0;
}

void TWinInputDriver::_UpdateMouseGroup(int group, float x, float y, uint8_t* const* changes, int32_t up,
                                        int32_t down)
{
    GetMouseInput(group, MouseLeft)->value = x < 0.0f ? -x : 0.0f;
    GetMouseInput(group, MouseRight)->value = x > 0.0f ? x : 0.0f;
    GetMouseInput(group, MouseForward)->value = y < 0.0f ? -y : 0.0f;
    GetMouseInput(group, MouseBackward)->value = y > 0.0f ? y : 0.0f;
    for (int button = 0; button < 5; ++button)
    {
        TWinInput* input = GetMouseInput(group, LeftButton + button);
        input->SetValue(NextValue(input->value, *changes[button]));
    }
    GetMouseInput(group, WheelDown)->SetValue(Notches(down));
    GetMouseInput(group, WheelUp)->SetValue(Notches(up));
}
