#pragma once
// TUIWindow: a button with a frame texture drawn nine-sliced over the whole
// item, optionally with a title band across its top drawn in a colour of its
// own; the button look follows on top.

#include "core/math/TColor.h"
#include "game/frontend/TUIButton.h"

#include <cstdint>

class TTexture;

class TUIWindow : public TUIButton
{
public:
    static constexpr float DefaultFontSize = 16.0f;

    TUIWindow();

    int Draw() override;

    TTexture* pFrameTexture = nullptr;
    // Pixels; 0 draws no band.
    int32_t titleBandHeight = 0;
    TColor titleBandColor{1.0f, 1.0f, 1.0f, 1.0f};
};
