#pragma once
// UX::TTransition: the look of a control in one interaction state (also its
// own look and the look computed every step): offsets added to the
// control's rectangle, colour and scale, the state's image, margin and
// padding, the text's font, colour, size and alignment, and how long the
// transition into the state takes.
//
// Rules: looks lie inside control and style records of cluster images and
// are used as they stand. Font 0 means the control draws no text.

#include "core/math/TColor.h"
#include "core/system/TName.h"
#include "ux/controls/TImage.h"
#include "ux/forms/TInset.h"
#include "ux/forms/TRect.h"

#include <cstdint>
#include <type_traits>

namespace UX {

struct TTransition
{
    // flags: the state draws its image.
    static constexpr int32_t FlagDrawImage = 0x10;
    // flags: entering the state animates the scale.
    static constexpr int32_t FlagAnimateScale = 0x20;

    int32_t flags = 0;
    // Reference units added to the control's rectangle in this state.
    TRect offsets;
    TColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    TImage Image;
    TInset margin;
    TInset padding;
    TName font;
    TColor textColor{1.0f, 1.0f, 1.0f, 1.0f};
    float fontSize = 0.0f;
    // The texture fonts' alignment code.
    int32_t textAlignment = 0;
    // Seconds of the transition into this state.
    float time = 0.1f;
};

static_assert(std::is_standard_layout_v<TTransition> && std::is_trivially_copyable_v<TTransition>,
              "looks lie in control records as they stand");

} // namespace UX
