#pragma once
// UX::TCellValue: the text of a button, label or grid cell: a text id whose
// localized text is shown, or, with the id 0, up to Capacity characters of
// its own.

#include "core/system/TName.h"

#include <cstdint>
#include <type_traits>

namespace UX {

struct TCellValue
{
    static constexpr int Capacity = 64;
    using TBuffer = char16_t[Capacity + 1];

    // The text shown: the localized text of the id (in the localization
    // manager's shared buffer; null without one), else the own characters,
    // ended in the buffer. A length outside 0..Capacity is held within it.
    const char16_t* GetText(TBuffer& buffer) const;

    TName textId;
    int32_t length = 0;
    char16_t text[Capacity] = {};
};

static_assert(std::is_standard_layout_v<TCellValue> && std::is_trivially_copyable_v<TCellValue>,
              "cell values lie in control records as they stand");

} // namespace UX
