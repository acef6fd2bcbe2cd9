/*
 * Draws a control's text in its content rectangle, copies it between text controls and holds its
 * loaded length within the cell's capacity.
 */
#include "ux/controls/TTextControl.h"

namespace UX {

int TTextControl::_DrawContent()
{
    DrawText(ContentRect, Current, &Text);
    return 0;
}

int TTextControl::_CopyFrom(const TControl* source)
{
    if (const auto* text = dynamic_cast<const TTextControl*>(source))
        Text = text->Text;
    return 0;
}

void TTextControl::_ClampLoaded(const char* className, int index)
{
    TControl::_ClampLoaded(className, index);
    ClampLoadedCount(Text.length, TCellValue::Capacity, className, index, "text length");
}

// Controls that aren't text controls ignore the value.
void TControl::SetCellValue(const TCellValue& value)
{
    if (auto* text = dynamic_cast<TTextControl*>(this))
        text->Text = value;
}

} // namespace UX
