#pragma once
// TUIButton: the heart of the toolkit's widgets and its look. A button draws
// the layers of its icon (the style's icon, else its own) for the draw
// states, an optional texture stretched over it and its text; it fades in
// and out when shown and hidden, follows the cursor with a highlight, the
// pressed flag with a press depth and a click with a pulse; in toggle modes
// it blends in its checked layer, and as a check box (toggle mode 2) a click
// inverts its checked flag.
//
// Fades: showing or hiding starts a fade unless it is immediate or the
// fade-in time is 0. The item's hidden flag (and so its show and hide
// lists, and for a modal button the capture) changes when the fade ends:
// while fading in a button is drawn but neither hovered nor clicked, while
// fading out it still is. A fade lasts half of its time (it moves by
// 2 dt / time a frame).

#include "core/math/TColor.h"
#include "game/frontend/TUIItem.h"

#include <cstdint>

class TTexture;

class TUIButton : public TUIItem
{
public:
    // Fade states.
    static constexpr int32_t FadeHidden = 0;
    static constexpr int32_t FadingIn = 1;
    static constexpr int32_t FadeShown = 2;
    static constexpr int32_t FadingOut = 3;
    // Toggle modes.
    static constexpr int32_t PushButton = 0;
    static constexpr int32_t CheckBox = 2;
    static constexpr float DefaultFontSize = 14.0f;

    TUIButton();

    int IsFading() override;
    float GetHighlight() override { return highlight; }
    int OnVisibilityChange(int show, int immediate) override;
    int Draw() override;
    void OnInput(float dt, int hovered, int* click) override;
    virtual float GetPressDepth() { return pressDepth; }
    // 0.5 - 0.5 cos(pi x phase): rises to 0.5 while a click is held and runs
    // on to 1 after it.
    virtual float GetPulse();

    // The override state when overridden; 5 disabled, 2 highlighted,
    // 3 pulsing, 1 fully toggled, else 0.
    int GetDrawState();
    // The button's own icon; a button without a size takes the icon's.
    void SetIcon(TUIIcon* newIcon);
    void SetIconByName(const char* iconName);

    float pressTime = 0.25f;
    float pressDepth = 0.0f;
    float highlightTime = 0.5f;
    float highlight = 0.0f;
    float fadeInTime = 0.2f;
    float fadeOutTime = 0.2f;
    int32_t fadeState = FadeShown;
    float fadeValue = 1.0f;
    float pulsePeriod = 1.0f;
    float pulsePhase = 0.0f;
    float toggleBlend = 0.0f;
    float toggleTime = 0.5f;
    TTexture* pTexture = nullptr;
    int32_t stateOverride = 0;
    int32_t overrideState = 0;
    int32_t toggleMode = PushButton;
    TColor glowColor{1.0f, 1.0f, 1.0f, 1.0f};
    TUIIcon* pIcon = nullptr;
    int32_t clipEnabled = 0;
    // Left, top, right, bottom, from the absolute position.
    float aClip[4] = {};

protected:
    // The icon layers, glow, texture and text (the button look).
    void _DrawLayers(float alpha);
    void _DrawText();

private:
    void _StepPulse(float dt, int hovered, int click);
};
