#pragma once
// TFontData: a font of one name and size that measures and draws text.
// Alignment: 0 left, 1 centred on the point, 2 ending at the point. 8-bit
// texts with markup use the console's column and colour marks. Operations
// the implementation does not offer are fatal "unimplemented"; they are
// defined in the header, so the class has no key function.

#include "engine/renderinterfaces/Unimplemented.h"

#include <cstdint>

// A text rectangle in pixels.
struct TFontRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

class TFontData
{
public:
    virtual ~TFontData() = default;

    // -1 while the font is not loaded; length -1 measures the whole text.
    virtual int GetWideTextWidth(const char16_t* /*text*/, int /*length*/)
    {
        UNIMPLEMENTED("TFontData::GetWideTextWidth");
    }
    virtual int GetMarkupTextWidth(const char* /*text*/, int /*length*/)
    {
        UNIMPLEMENTED("TFontData::GetMarkupTextWidth");
    }
    // color is packed with red in the lowest byte.
    virtual int DrawWideTextInRect(const TFontRect* /*rect*/, uint32_t /*color*/, const char16_t* /*text*/,
                                   int /*alignment*/)
    {
        UNIMPLEMENTED("TFontData::DrawWideTextInRect");
    }
    virtual int DrawMarkupTextInRect(const TFontRect* /*rect*/, uint32_t /*color*/, const char* /*text*/,
                                     int /*alignment*/)
    {
        UNIMPLEMENTED("TFontData::DrawMarkupTextInRect");
    }
    virtual int DrawWideText(int /*x*/, int /*y*/, uint32_t /*color*/, const char16_t* /*text*/, int /*alignment*/)
    {
        UNIMPLEMENTED("TFontData::DrawWideText");
    }
    virtual int DrawText(int /*x*/, int /*y*/, uint32_t /*color*/, const char* /*text*/, int /*alignment*/)
    {
        UNIMPLEMENTED("TFontData::DrawText");
    }
};
