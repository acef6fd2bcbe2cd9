/*
 * Draws a text item with a caption and a value on one line and keeps an optional attached item
 * centred beside them. Create builds the label through its parent or, without one, through the
 * manager, then fills in texts and alignments. Draw selects the font first, because the caption
 * and value routines measure text with the shared font manager before they print. Both routines
 * pick their text from several sources in a fixed order, and they fade with the item's effective
 * opacity.
 */
#include "game/frontend/TUILabel.h"

#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/UIItemPlugin.h"
#include "game/frontend/UIText.h"

#include <string>

QUELLARY_UI_ITEM(TUILabel);

namespace {

// An empty growable text has no characters or only its terminator.
bool HasText(const DArray<char16_t, 0>& text)
{
    // The count is tested first, so the first element is read only when it exists.
    return text.Count() > 0 && text[0] != 0;
}

} // namespace

TUILabel* TUILabel::Create(TUIItem* parent, const char* itemName, float width, float height, float newValueColumn,
                           const char* caption, const char* value, int32_t captionAlignment,
                           int32_t newValueAlignment, float newFontSize)
{
    // A root goes through CreateItem, which needs the manager; without it the result is null, as
    // it is when the class is not found.
    TUIItem* item = parent ? parent->CreateChild(itemName, "TUILabel")
                           : (g_UIManager ? g_UIManager->CreateItem("TUILabel", itemName, 0.0f, 0.0f) : nullptr);
    auto* label = static_cast<TUILabel*>(item);
    if (!label)
        return nullptr;
    label->SetSize(TVector(width, height, 0.0f, 1.0f));
    label->valueColumn = newValueColumn;
    label->text = caption;
    label->valueText = value;
    label->textAlignment = captionAlignment;
    label->valueAlignment = newValueAlignment;
    if (newFontSize > 0.0f)
        label->fontSize = newFontSize;
    return label;
}

void TUILabel::Update()
{
    // With a label height of 30 and an attached height of 21 the offset is (30 - 21 + 1) / 2 = 5.
    // The label only positions the item here; it does not delete it.
    if (pAttached)
        pAttached->SetPosition(TVector(attachedX, (size.y - pAttached->size.y + 1.0f) / 2.0f, 0.0f, 1.0f));
}

int TUILabel::Draw()
{
    if (!__SetUIFont(fontName, fontSize, 0.0f))
        return 0;
    const float x = absolutePosition.x + textMargins.x;
    const float y = absolutePosition.y + textMargins.y;
    // The value gets no x: it is placed from valueColumn and the item's edge, so the horizontal
    // text margin moves the caption alone.
    _DrawCaption(x, y);
    _DrawValue(y);
    return 0;
}

void TUILabel::_DrawCaption(float x, float y)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    const TColor color(textColor.r, textColor.g, textColor.b, textColor.a * effectiveOpacity);
    if (!(textMode & TextModeKey))
    {
        // A narrow text is widened as the localization widens its texts, so
        // that its letters beyond ASCII draw as theirs.
        std::u16string widened;
        // widened is declared outside the branch because caption may point into its storage until
        // the text is printed.
        const char16_t* caption = wideText.Data();
        if (!HasText(wideText))
        {
            // The count includes the terminator, so 1 means an empty string.
            if (text.Count() <= 1)
                return;
            widened = WidenUIText(text.c_str());
            caption = widened.c_str();
        }
        if (flags & FlagWrap)
        {
            // Only y is handed on; the wrapped box is centred across the item and ignores the x
            // worked out from the margin.
            _DrawWrapped(caption, y, color);
            return;
        }
        // A right-aligned literal ends at valueColumn, or at the item's right edge when that is 0.
        // With a column of 100 and a text width of 60 it starts 40 from the item's left, and the
        // margin in x is replaced.
        const float width = fonts->GetTextWidthW(caption, 0);
        if (textAlignment == 1)
            x += (size.x - width) / 2.0f;
        else if (textAlignment == 2)
            x = absolutePosition.x + (valueColumn != 0.0f ? valueColumn : size.x) - width;
        fonts->Print(x, y, color, caption, 0, -1.0f);
        return;
    }
    const TName key = text.Count() > 1 ? TName(text.c_str()) : name;
    const char16_t* caption = __GetUIText(key);
    if (!caption)
        return;
    if (flags & FlagWrap)
    {
        _DrawWrapped(caption, y, color);
        return;
    }
    // Unlike a literal, a right-aligned key text ends at the right edge less the margin and
    // ignores valueColumn: size 200, margin 5 and width 60 start it at 135.
    const float width = fonts->GetTextWidthW(caption, 0);
    if (textAlignment == 1)
        x = absolutePosition.x + textMargins.x + (size.x - width) / 2.0f;
    else if (textAlignment == 2)
        x = absolutePosition.x + size.x - textMargins.x - width;
    fonts->Print(x, y, color, caption, 0, -1.0f);
}

void TUILabel::_DrawWrapped(const char16_t* caption, float y, const TColor& color)
{
    // Wrapped to the label's width, in a box of the widest line + 10
    // centred across the label.
    TTextureFontManager* fonts = g_TextureFontManager;
    // A measured width of 150 in a label 200 wide gives a box of 160 that starts 20 from the left.
    // textAlignment then applies inside this box, not across the label.
    const TTextMeasure measure = fonts->MeasureText(size.x, caption, lineSpacing, 0.0f);
    const float box = measure.width + 10.0f;
    const float left = absolutePosition.x + (size.x - box) / 2.0f;
    fonts->PrintRect(TCanvasRect{left, y, left + box, y + measure.height}, color, caption, textAlignment, lineSpacing,
                     0, 0.0f);
}

void TUILabel::_DrawValue(float y)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    const char16_t* value = nullptr;
    std::u16string widened;
    if (HasText(valueWideText))
        value = valueWideText.Data();
    else if (textMode & TextModeValueKey)
        value = __GetUIText(TName(valueText.c_str()));
    // A key without a localized text also arrives here with null, so the raw value text is printed
    // in its place.
    if (!value)
    {
        // Written out as it stands, widened as the caption is.
        if (valueText.Count() <= 1)
            return;
        widened = WidenUIText(valueText.c_str());
        value = widened.c_str();
    }
    const float width = fonts->GetTextWidthW(value, 0);
    float x = absolutePosition.x + valueColumn;
    // For alignment 2, valueColumn is the distance kept from the right edge: size 300, column 20
    // and width 50 start the text at 230.
    if (valueAlignment == 1)
        x += width / 2.0f;
    else if (valueAlignment == 2)
        x = absolutePosition.x + size.x - valueColumn - width;
    const TColor color(valueColor.r, valueColor.g, valueColor.b, valueColor.a * effectiveOpacity);
    fonts->Print(x, y, color, value, 0, -1.0f);
}
