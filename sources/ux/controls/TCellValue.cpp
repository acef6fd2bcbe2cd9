/*
 * Picks the text a cell shows; a text id wins over the cell's own characters.
 */
#include "ux/controls/TCellValue.h"

#include "engine/system/localization/TLocalizationManager.h"

#include <algorithm>

namespace UX {

const char16_t* TCellValue::GetText(TBuffer& buffer) const
{
    if (!textId.IsEmpty())
        return g_LocalizationManager ? g_LocalizationManager->GetText(textId, 1) : nullptr;
    // The buffer has Capacity + 1 units, so 64 characters still leave room for the ending 0.
    const int count = std::clamp<int32_t>(length, 0, Capacity);
    std::copy(text, text + count, buffer);
    buffer[count] = u'\0';
    return buffer;
}

} // namespace UX
