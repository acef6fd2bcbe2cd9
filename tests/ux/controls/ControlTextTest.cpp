// A control's text drawn through the texture fonts on the headless device:
// in the look's font at its size times its vertical scale, inside the
// rectangle, in the look's text colour; nothing without a font or a text.
#include "LitBox.h"
#include "directx/render/TextureFontDrawFixture.h"
#include "ux/controls/ControlText.h"

#include <vector>

namespace
{

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y)
{
    return pixels[static_cast<size_t>(y * CanvasDrawTest::TargetWidth + x)];
}

class UXControlTextTest : public TextureFontDrawTest
{
protected:
    // White glyphs, so that the look's colour is what shows.
    UXControlTextTest() { layerTexel = 0xFFFFFFFFu; }

    void SetUp() override
    {
        TextureFontDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        previousFonts = g_TextureFontManager;
        g_TextureFontManager = fonts.get();
        look.font = TName("Pixel", 1);
        look.fontSize = 8.0f;
        look.scaleY = 2.0f;
        look.textColor = TColor(0.0f, 1.0f, 0.0f, 1.0f);
        text.length = 2;
        text.text[0] = u'A';
        text.text[1] = u'A';
    }
    void TearDown() override
    {
        g_TextureFontManager = previousFonts;
        TextureFontDrawTest::TearDown();
    }

    std::vector<uint32_t> Drawn(const UX::TTransition& drawnLook, const UX::TCellValue* drawnText)
    {
        UX::DrawControlText(rect, drawnLook, drawnText);
        canvas->Flush();
        return Pixels();
    }

    // x 8..56, y 8..40.
    const UX::TRect rect{8.0f, 8.0f, 48.0f, 32.0f};
    UX::TTransition look;
    UX::TCellValue text;
    TTextureFontManager* previousFonts = nullptr;
};

TEST_F(UXControlTextTest, TheTextLiesInsideTheRectangleInTheLooksColourSizeAndAlignment)
{
    // Alignment 10: left and top; 22: right and bottom.
    for (int alignment : {10, 22})
    {
        SCOPED_TRACE(alignment);
        Clear(0xFF000000u);
        look.textAlignment = alignment;
        const std::vector<uint32_t> pixels = Drawn(look, &text);
        const RECT box = LitBoxOf(pixels, Width, {0, 0, Width, Height});
        // Two glyphs of 12 x 16 pixels, 16 apart.
        EXPECT_EQ(box.right - box.left, 28);
        EXPECT_EQ(box.bottom - box.top, 16);
        EXPECT_GE(box.left, 8);
        EXPECT_GE(box.top, 8);
        EXPECT_LE(box.right, 56);
        EXPECT_LE(box.bottom, 40);
        if (alignment == 10)
        {
            EXPECT_LE(box.left, 9);
            EXPECT_LE(box.top, 9);
        }
        else
        {
            // The last glyph's advance is part of the text's width.
            EXPECT_GE(box.right, 51);
            EXPECT_GE(box.bottom, 39);
        }
        EXPECT_EQ(At(pixels, box.left + 6, box.top + 8), 0x00FF00u);
        EXPECT_EQ(At(pixels, box.left + 14, box.top + 8), 0x000000u);
    }
    EXPECT_EQ(fonts->GetScale(), 2.0f);
}

TEST_F(UXControlTextTest, NoFontOrNoTextDrawsNothing)
{
    UX::TTransition noFont = look;
    noFont.font = TName();
    UX::TCellValue empty;
    const struct
    {
        const char* what;
        const UX::TTransition& look;
        const UX::TCellValue* text;
    } cases[] = {{"no font", noFont, &text}, {"empty text", look, &empty}, {"no text", look, nullptr}};
    for (const auto& c : cases)
    {
        const std::vector<uint32_t> pixels = Drawn(c.look, c.text);
        EXPECT_EQ(LitBoxOf(pixels, Width, {0, 0, Width, Height}).left, -1) << c.what;
    }
    // Nothing asked of the fonts either: the size set up stays.
    EXPECT_EQ(fonts->GetScale(), 1.0f);
}

} // namespace
