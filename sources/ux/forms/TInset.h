#pragma once
// UX::TInset: the margin or padding of a look: the sides whose flag is set
// move inward by their amount.

#include <cstdint>
#include <type_traits>

namespace UX {

struct TInset
{
    static constexpr int32_t FlagLeft = 1;
    static constexpr int32_t FlagRight = 2;
    static constexpr int32_t FlagTop = 4;
    static constexpr int32_t FlagBottom = 8;

    int32_t flags = 0;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

static_assert(std::is_standard_layout_v<TInset> && std::is_trivially_copyable_v<TInset>,
              "insets lie in control records as they stand");

} // namespace UX
