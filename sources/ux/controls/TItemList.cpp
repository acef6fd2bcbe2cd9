/*
 * Keeps reads of the fixed item arrays in bounds: the getters clamp the stored counts on each
 * call, while ClampLoaded repairs the record itself.
 */
#include "ux/controls/TItemList.h"

#include "ux/forms/TControl.h"

#include <algorithm>

namespace UX {

int TItemList::GetCount() const
{
    return std::clamp<int32_t>(valueCount, 0, Capacity);
}

const TCellValue* TItemList::GetText(int i) const
{
    const int texts = std::clamp<int32_t>(textCount, 0, Capacity);
    // An item may have a value but no text, so callers must test for null.
    return i >= 0 && i < texts ? &this->texts[i] : nullptr;
}

void TItemList::ClampLoaded(const char* className, int index)
{
    TControl::ClampLoadedCount(valueCount, Capacity, className, index, "item value count");
    TControl::ClampLoadedCount(textCount, Capacity, className, index, "item text count");
    // One line for the list, however many texts are too long.
    bool reported = false;
    // Walks the whole array, not just the first textCount entries.
    for (TCellValue& text : texts)
    {
        if (!reported)
            reported = TControl::ClampLoadedCount(text.length, TCellValue::Capacity, className, index,
                                                  "item text length") != 0;
        else
            text.length = std::clamp<int32_t>(text.length, 0, TCellValue::Capacity);
    }
}

} // namespace UX
