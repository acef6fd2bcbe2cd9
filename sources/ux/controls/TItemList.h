#pragma once
// UX::TItemList: the items of a combo box or selector as the tools write
// them: up to 128 values and 128 texts; item i is (values[i], texts[i]) and
// the value count is the item count.
//
// Rules: the counts come from images; readers go through GetCount and
// GetText, which hold them within the arrays, and a loaded record's counts
// are cut to the arrays with an error line.

#include "ux/controls/TCellValue.h"

#include <cstdint>
#include <type_traits>

namespace UX {

struct TItemList
{
    static constexpr int Capacity = 128;

    // The item count, within 0..Capacity.
    int GetCount() const;
    // The text of item i; null for an item without one.
    const TCellValue* GetText(int i) const;
    // Holds both counts and every text's length within their arrays.
    void ClampLoaded(const char* className, int index);

    int32_t valueCount = 0;
    int32_t values[Capacity] = {};
    int32_t textCount = 0;
    TCellValue texts[Capacity];
};

static_assert(std::is_standard_layout_v<TItemList> && std::is_trivially_copyable_v<TItemList>,
              "item lists lie in control records as they stand");

} // namespace UX
