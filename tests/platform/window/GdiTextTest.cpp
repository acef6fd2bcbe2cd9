// GDI's text measure: the extent of a text in the selected font is the sum
// of the face's advances at the font's height, in Windows-1252.
#include "platform/window/FontFace.h"
#include "platform/window/GdiText.h"
#include "platform/window/Monitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// A negative height gives the em size in pixels and a positive one the height of the whole
// character cell, so the sign decides which measure of the face a test compares.
HFONT MakeFont(int height, const char* face)
{
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

SIZE Extent(HDC context, const char* text)
{
    // Starting at -1 keeps a call that reports success without writing the size from passing as a
    // real measure.
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(context, text, static_cast<int>(strlen(text)), &size));
    return size;
}

TEST(GdiText, TheExtentIsTheFacesWidthAndCellHeightAtTheFontsSize)
{
    HDC context = GetDC(nullptr);
    struct
    {
        int height;
        const char* face;
    } cases[] = {{-12, "Arial"}, {-24, "Arial"}, {-18, "Myriad Pro"}, {20, "Arial"}};
    for (const auto& c : cases)
    {
        HFONT font = MakeFont(c.height, c.face);
        ASSERT_NE(font, nullptr);
        SelectObject(context, font);
        const std::shared_ptr<TFontFace> face = TFontFace::Open(c.face, c.height);
        const SIZE size = Extent(context, "Hello, world");
        EXPECT_EQ(size.cx, face->Width(u"Hello, world", -1)) << c.height << c.face;
        EXPECT_EQ(size.cy, face->LineHeight()) << c.height << c.face;
        if (c.height < 0)
        {
            EXPECT_EQ(face->PixelSize(), -c.height);
        }
        else
        {
            // A cell height rarely matches a whole pixel size exactly, so 20 may come out as 19 to
            // 21.
            EXPECT_NEAR(face->LineHeight(), c.height, 1) << "a positive height is the cell's";
        }
        // The font is still selected into the context here, and deleting it must succeed all the
        // same.
        EXPECT_TRUE(DeleteObject(font));
    }
    ReleaseDC(nullptr, context);
}

TEST(GdiText, WiderFontsMeasureWiderAndBytesAreWindows1252)
{
    HDC context = GetDC(nullptr);
    HFONT small = MakeFont(-12, "Arial");
    HFONT large = MakeFont(-24, "Arial");
    SelectObject(context, small);
    const SIZE a = Extent(context, "Timber");
    // The return value is the font selected before, which proves that the first extent was
    // measured with the small one.
    EXPECT_EQ(SelectObject(context, large), small);
    const SIZE b = Extent(context, "Timber");
    // Twice the height should give about twice the width; asking for more than one and a half
    // leaves room for rounding of the advances.
    EXPECT_GT(b.cx, a.cx + a.cx / 2);
    SIZE euro{};
    // Byte 0x80 is the euro sign in Windows-1252, so it must measure like U+20AC.
    ASSERT_TRUE(GetTextExtentPoint32A(context, "\x80", 1, &euro));
    SIZE wideEuro{};
    ASSERT_TRUE(GetTextExtentPoint32W(context, u"\u20AC", 1, &wideEuro));
    EXPECT_EQ(euro.cx, wideEuro.cx);
    SIZE empty{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32A(context, "", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    DeleteObject(small);
    DeleteObject(large);
    // A deleted font is no longer selectable; the context measures with its
    // stock font again.
    EXPECT_EQ(SelectObject(context, large), nullptr);
    EXPECT_FALSE(DeleteObject(large));
    ReleaseDC(nullptr, context);
}

} // namespace

namespace {

TEST(GdiText, AbsurdHeightsAreHeldToWhatATextureTakes)
{
    // INT32_MIN has no positive counterpart in 32 bits, so this checks the negation as well as the
    // limit.
    EXPECT_EQ(TFontFace::Open("Arial", INT32_MIN)->PixelSize(), 2048);
    EXPECT_EQ(TFontFace::Open("Arial", 1000000)->PixelSize(), 2048);
    EXPECT_EQ(TFontFace::Open("Arial", 0)->LineHeight(), TFontFace::Open("Arial", 16)->LineHeight());
}

} // namespace
