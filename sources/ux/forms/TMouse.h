#pragma once
// UX::TMouse: the mouse as the UX manager hands it to every control in one
// frame: the pointer in screen pixels, the buttons' down, pressed and
// released bits, and two flags the routing sets as it goes (the pointer is
// already over a control; the button action was consumed).

#include <cstdint>
#include <type_traits>

namespace UX {

struct TMouse
{
    static constexpr int32_t FlagOverControl = 1;
    static constexpr int32_t FlagConsumed = 2;

    static constexpr int32_t LeftDown = 0x1;
    static constexpr int32_t RightDown = 0x2;
    static constexpr int32_t LeftPressed = 0x8;
    static constexpr int32_t RightPressed = 0x10;
    static constexpr int32_t LeftReleased = 0x40;
    static constexpr int32_t RightReleased = 0x80;
    // The third button's bits are part of the masks; it is never sampled.
    static constexpr int32_t AnyDown = 0x7;
    static constexpr int32_t AnyPressed = 0x38;
    static constexpr int32_t AnyReleased = 0x1c0;
    static constexpr int32_t AnyPressOrRelease = 0x1f8;

    int32_t flags = 0;
    float x = 0.0f;
    float y = 0.0f;
    int32_t buttons = 0;
};

static_assert(std::is_standard_layout_v<TMouse> && std::is_trivially_copyable_v<TMouse>, "a plain record");

} // namespace UX
