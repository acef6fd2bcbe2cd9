#pragma once
// TUILabel: a caption and a value in two columns, and an optional attached
// item (a check box, a slider) centred down the label's height.
//
// The caption is a localization key while the text mode's lowest bit is set
// (the label's own name without a text); otherwise the wide text or the text
// is printed as written. Either is wrapped to the label's width with the
// wrap flag; a centred one sits in the middle of the label.
// The value is the value wide text, else the value text as a key when the
// text mode's second bit is set, else the value text as written. The value
// column places the value (and ends a right-aligned literal caption).

#include "core/math/TColor.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SString.h"
#include "game/frontend/TUIItem.h"

#include <cstdint>

class TUILabel : public TUIItem
{
public:
    // The caption as it stands; as a localization key; the value as one.
    static constexpr int32_t TextModeLiteral = 0;
    static constexpr int32_t TextModeKey = 0x1;
    static constexpr int32_t TextModeValueKey = 0x2;

    // Under the parent, or as a root without one; a font size of 0 or less
    // keeps the default.
    static TUILabel* Create(TUIItem* parent, const char* itemName, float width, float height, float valueColumn,
                            const char* caption, const char* value, int32_t captionAlignment,
                            int32_t valueAlignment, float fontSize);

    // Places the attached item.
    void Update() override;
    int Draw() override;

    SString<TextCapacity> valueText;
    DArray<char16_t, 0> valueWideText;
    int32_t valueAlignment = 0;
    TColor valueColor{1.0f, 1.0f, 1.0f, 1.0f};
    float valueColumn = 100.0f;
    float attachedX = 0.0f;
    TUIItem* pAttached = nullptr;
    float lineSpacing = 0.0f;

private:
    void _DrawCaption(float x, float y);
    void _DrawValue(float y);
    void _DrawWrapped(const char16_t* caption, float y, const TColor& color);
};
