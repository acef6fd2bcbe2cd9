#pragma once
// UX::TRect: a rectangle of the UX framework by its top-left corner and its
// size, in reference units or screen pixels as its holder says.

#include <type_traits>

namespace UX {

struct TRect
{
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

static_assert(std::is_standard_layout_v<TRect> && std::is_trivially_copyable_v<TRect>,
              "rectangles lie in control records as they stand");

} // namespace UX
