// TUIButton: construction, the input step and the fade machine.
#include "game/frontend/TUIButton.h"

#include "core/system/TSystemLog.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/UIClickSound.h"
#include "game/frontend/UIItemPlugin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QUELLARY_UI_ITEM(TUIButton);

namespace {

// Moves value towards 1 (up) or 0 by rate, within 0..1; a time of 0 snaps.
float Approach(float value, bool up, float dt, float time, float factor)
{
    // This also keeps a zero time out of the division below.
    if (time <= 0.0f)
        return up ? 1.0f : 0.0f;
    const float change = factor * dt / time;
    // The clamp makes the value land on exactly 0 or 1, which GetDrawState and _DrawLayers rely on
    // when they compare with those values.
    return std::clamp(up ? value + change : value - change, 0.0f, 1.0f);
}

} // namespace

TUIButton::TUIButton()
{
    fontSize = DefaultFontSize;
    // The fade-in is advanced by OnInput while the item still carries its hidden flag, so a hidden
    // button has to go on receiving input.
    textMargins = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    flags |= FlagInputWhileHidden | FlagCountsHover;
}

int TUIButton::IsFading()
{
    return fadeState == FadingIn || fadeState == FadingOut ? 1 : 0;
}

float TUIButton::GetPulse()
{
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * pulsePhase);
}

// Phase 0 means idle. A held click brings the phase to 0.5 and keeps it there; once the click or
// the hover ends, the phase runs on to 1 and drops back to 0.
void TUIButton::_StepPulse(float dt, int hovered, int click)
{
    // Without a period there is no animation: the pulse is 0.5 during a click and 0 otherwise, and
    // the division below is avoided.
    if (pulsePeriod == 0.0f)
    {
        pulsePhase = click ? 0.5f : 0.0f;
        return;
    }
    // The phase covers 0 to 1 in half the period: with a period of 1 and a dt of 0.05 it advances
    // 0.1 a frame, so ten frames.
    const float advance = 2.0f * dt / pulsePeriod;
    if (hovered && click)
    {
        // A tiny step off 0 marks the pulse as running; if the click ended right away at 0, the
        // branch below would take it as idle.
        if (pulsePhase == 0.0f)
            pulsePhase = 0.00001f;
        else if (pulsePhase > 0.5f)
            pulsePhase = 1.0f - pulsePhase;
        else if (pulsePhase < 0.5f)
            pulsePhase = std::min(pulsePhase + advance, 0.5f);
    }
    else if (pulsePhase != 0.0f)
    {
        pulsePhase += advance;
        if (pulsePhase >= 1.0f)
            pulsePhase = 0.0f;
    }
}

void TUIButton::OnInput(float dt, int hovered, int* click)
{
    // Comes before the click handling, because a check box clears the click below and the pulse
    // would miss it.
    _StepPulse(dt, hovered, *click);

    if (hovered && *click)
    {
        if (toggleMode == CheckBox)
        {
            if (!(flags & FlagSilent))
                __PlayClickSound();
            SetChecked((flags & FlagChecked) ? 0 : 1);
            *click = 0;
        }
        Click(click);
    }

    if (toggleMode != PushButton)
        toggleBlend = Approach(toggleBlend, (flags & FlagChecked) != 0, dt, toggleTime, 1.0f);

    if (fadeState == FadingIn)
    {
        // With the default time of 0.2 and a dt of 0.02 the value rises 0.2 a frame and is full
        // after 0.1 seconds.
        fadeValue = fadeInTime > 0.0f ? fadeValue + 2.0f * dt / fadeInTime : 1.0f;
        if (fadeValue >= 1.0f)
        {
            fadeValue = 1.0f;
            // The state is final before Show is called, so OnVisibilityChange, if reached from
            // there, defers to the base class instead of fading again.
            fadeState = FadeShown;
            Show(Faded);
        }
        // Highlight and press depth stand still during a fade; the pulse, the click and the toggle
        // blend above do not.
        return;
    }
    if (fadeState == FadingOut)
    {
        fadeValue = fadeOutTime > 0.0f ? fadeValue - 2.0f * dt / fadeOutTime : 0.0f;
        if (fadeValue <= 0.0f)
        {
            fadeValue = 0.0f;
            fadeState = FadeHidden;
            Hide(Faded);
        }
        return;
    }

    highlight = Approach(highlight, hovered != 0, dt, highlightTime, 2.0f);
    pressDepth = Approach(pressDepth, (flags & FlagPressed) != 0, dt, pressTime, 2.0f);
}

// Returns 1 while a fade is to carry the change out, 0 when it takes effect at once, and the base
// class's answer when the button is already in the state asked for.
int TUIButton::OnVisibilityChange(int show, int immediate)
{
    // A fade-in time of 0 makes hiding immediate as well, whatever the fade-out time.
    if (immediate || fadeInTime == 0.0f)
    {
        fadeState = show ? FadeShown : FadeHidden;
        fadeValue = show ? 1.0f : 0.0f;
        return 0;
    }
    if (show)
    {
        switch (fadeState)
        {
        case FadeHidden:
            fadeValue = 0.0f;
            fadeState = FadingIn;
            return 1;
        case FadingIn:
            return 1;
        case FadingOut:
            // The fade turns back from where it is.
            fadeState = FadingIn;
            return 1;
        default:
            return TUIItem::OnVisibilityChange(show, immediate);
        }
    }
    switch (fadeState)
    {
    case FadingIn:
        // The fade value is kept, so a button hidden at 0.4 fades down from 0.4 rather than
        // jumping to full first.
        fadeState = FadingOut;
        return 1;
    case FadeShown:
        fadeValue = 1.0f;
        fadeState = FadingOut;
        return 1;
    case FadingOut:
        return 1;
    default:
        return TUIItem::OnVisibilityChange(show, immediate);
    }
}

int TUIButton::GetDrawState()
{
    if (stateOverride)
        return overrideState;
    if (IsDisabled())
        return 5;
    if (highlight != 0.0f)
        return 2;
    if (GetPulse() != 0.0f)
        return 3;
    if (toggleMode != PushButton && toggleBlend == 1.0f)
        return 1;
    return 0;
}

void TUIButton::SetIcon(TUIIcon* newIcon)
{
    pIcon = newIcon;
    // One missing dimension is enough to take the icon's size; a button with both set keeps its
    // own.
    if (pIcon && pIcon->pNormal && (size.x == 0.0f || size.y == 0.0f))
        SetSizeFromIcon(pIcon);
}

void TUIButton::SetIconByName(const char* iconName)
{
    // Without a manager the button's present icon is cleared, not kept.
    SetIcon(g_UIManager ? g_UIManager->__FindIcon(iconName) : nullptr);
}
