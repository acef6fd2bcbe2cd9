// GDI's drawing on CPU bitmaps: stretches, blends, text and copies into
// memory contexts, and the window's context whose copy the window's thread
// shows.
#include "WindowFixture.h"
#include "platform/window/FontFace.h"
#include "platform/window/Gdi.h"
#include "platform/window/Monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A memory context with a 32-bit bitmap of its own selected.
struct TMemoryBitmap
{
    // Makes the context, then a bitmap whose pixels the test can read and write directly, and
    // selects it so that drawing calls land there. The tests count on fresh pixels being zero.
    TMemoryBitmap(int width, int height, bool bottomUp = false) : width(width), height(height)
    {
        context = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // A negative height asks for rows stored from the top down, a positive one for rows from
        // the bottom up.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, bottomUp ? height : -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        SelectObject(context, bitmap);
    }
    // The context goes first: GDI does not delete a bitmap that is still selected into a context.
    ~TMemoryBitmap()
    {
        DeleteDC(context);
        DeleteObject(bitmap);
    }
    // Rows as stored.
    uint32_t& Stored(int x, int row) { return pixels[row * width + x]; }

    int width;
    int height;
    HDC context = nullptr;
    HBITMAP bitmap = nullptr;
    // Points into the memory of the bitmap, so it ends with the bitmap and is not freed by itself.
    // At 32 bits a pixel the rows need no padding, and a row starts every width pixels.
    uint32_t* pixels = nullptr;
};

// The tests pass negative heights, which in GDI ask for the height of the characters and not of
// the whole cell.
HFONT MakeGdiFont(int height)
{
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       CLEARTYPE_QUALITY, DEFAULT_PITCH, "Calibri");
}

// With a transparent background only the glyphs change pixels, which RightmostLit relies on. The
// rectangle is a copy, because DrawTextA takes a pointer it may write through; -1 means the text
// ends at its null byte.
void DrawWhiteText(HDC context, const char* text, RECT rect, UINT format)
{
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(255, 255, 255));
    DrawTextA(context, text, -1, &rect, format);
}

// The rightmost column with a lit pixel, -1 for none.
int RightmostLit(TMemoryBitmap& bitmap)
{
    int right = -1;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.Stored(x, y) != 0)
                right = std::max(right, x);
    return right;
}

} // namespace

TEST(Gdi, HalfToneStretchAveragesTheSourceAreaEachPixelCovers)
{
    // The checker gives (0 + 255 + 255 + 0) / 4 = 127.5, rounded up to 128, or 0x80. In the second
    // case the first target pixel covers source pixel 0 and half of pixel 1: (0 + 90 / 2) / 1.5 =
    // 30, or 0x1E. The other covers the remaining half and pixel 2: (45 + 180) / 1.5 = 150, or
    // 0x96.
    struct
    {
        std::vector<uint32_t> source;
        int sourceWidth, sourceHeight;
        int targetWidth, targetHeight;
        std::vector<uint32_t> expected;
    } cases[] = {
        // A black and white checker becomes mid-grey.
        {{0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}, 2, 2, 1, 1, {0x808080}},
        // Three pixels into two: each takes one and a half, by their shares.
        {{0x000000, 0x5A5A5A, 0xB4B4B4}, 3, 1, 2, 1, {0x1E1E1E, 0x969696}},
        // Upwards every target pixel lies inside one source pixel.
        {{0x102030, 0x405060}, 2, 1, 4, 1, {0x102030, 0x102030, 0x405060, 0x405060}},
    };
    for (const auto& c : cases)
    {
        TMemoryBitmap source(c.sourceWidth, c.sourceHeight), target(c.targetWidth, c.targetHeight);
        std::memcpy(source.pixels, c.source.data(), c.source.size() * 4);
        // The call returns the mode it replaces, so this also checks that a new context starts
        // with BLACKONWHITE.
        EXPECT_EQ(SetStretchBltMode(target.context, HALFTONE), BLACKONWHITE);
        ASSERT_TRUE(StretchBlt(target.context, 0, 0, c.targetWidth, c.targetHeight, source.context, 0, 0,
                               c.sourceWidth, c.sourceHeight, SRCCOPY));
        EXPECT_EQ(std::vector<uint32_t>(target.pixels, target.pixels + c.expected.size()), c.expected)
            << c.sourceWidth << "x" << c.sourceHeight;
    }
}

TEST(Gdi, PlainStretchTakesThePixelUnderEachCentre)
{
    TMemoryBitmap source(2, 2), target(1, 1);
    const uint32_t checker[] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    std::memcpy(source.pixels, checker, sizeof(checker));
    // No mode is set, so the default applies. The one target pixel has its centre at 0.5, which
    // scales to 0.5 * 2 = 1 on both axes; averaging would have given 0x808080 here.
    ASSERT_TRUE(StretchBlt(target.context, 0, 0, 1, 1, source.context, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(target.pixels[0], 0x000000u) << "the centre (1, 1) lies in the bottom right pixel";
}

TEST(Gdi, AlphaBlendMixesAConstantShareOfTheSource)
{
    // White over black leaves 255 * alpha / 255, so each channel of the result equals the alpha
    // itself: 64 gives 0x40.
    struct
    {
        BYTE alpha;
        uint32_t expected;
    } cases[] = {{128, 0x808080}, {0, 0x000000}, {255, 0xFFFFFF}, {64, 0x404040}};
    for (const auto& c : cases)
    {
        TMemoryBitmap white(4, 4), black(4, 4);
        RECT all{0, 0, 4, 4};
        ASSERT_TRUE(FillRect(white.context, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
        ASSERT_TRUE(AlphaBlend(black.context, 0, 0, 4, 4, white.context, 0, 0, 4, 4,
                               BLENDFUNCTION{AC_SRC_OVER, 0, c.alpha, 0}));
        // Pixel 5 lies in column 1 of row 1, away from the edges. The mask leaves out the top
        // byte, which is no part of the colour.
        EXPECT_EQ(black.pixels[5] & 0xFFFFFF, c.expected) << static_cast<int>(c.alpha);
    }
    TMemoryBitmap a(2, 2), b(2, 2);
    // The source is 3 wide and its bitmap only 2. AlphaBlend fails here, where BitBlt would copy
    // the part that exists.
    EXPECT_FALSE(AlphaBlend(a.context, 0, 0, 2, 2, b.context, 0, 0, 3, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}))
        << "a source rectangle past its bitmap is refused";
}

TEST(Gdi, BottomUpBitmapsStoreTheirTopRowLast)
{
    TMemoryBitmap topDown(3, 2), bottomUp(3, 2, true);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Drawing coordinates count from the top of the picture in both bitmaps; only the row in
    // memory differs. For the bottom-up one of height 2, picture row 0 is stored row 1.
    RECT topRow{0, 0, 3, 1};
    for (TMemoryBitmap* each : {&topDown, &bottomUp})
        ASSERT_TRUE(FillRect(each->context, &topRow, red));
    // Stored pixels hold red in the high byte of the colour, while RGB() puts it in the low one,
    // so the brush colour changes its byte order on the way.
    EXPECT_EQ(topDown.Stored(1, 0), 0xFF0000u);
    EXPECT_EQ(topDown.Stored(1, 1), 0u);
    EXPECT_EQ(bottomUp.Stored(1, 1), 0xFF0000u);
    EXPECT_EQ(bottomUp.Stored(1, 0), 0u);
    // A copy keeps the picture's way up.
    ASSERT_TRUE(BitBlt(topDown.context, 0, 0, 3, 2, bottomUp.context, 0, 0, SRCCOPY));
    EXPECT_EQ(topDown.Stored(2, 0), 0xFF0000u);
    EXPECT_TRUE(DeleteObject(red));
}

TEST(Gdi, BitBltCopiesWhatLiesInsideBothBitmaps)
{
    TMemoryBitmap source(2, 2), target(3, 3);
    for (int i = 0; i < 4; ++i)
        source.pixels[i] = 0x010101u * (i + 1);
    // Asks for 5 by 5 pixels, but the source has 2 by 2 and the target has just 2 by 2 left from
    // (1, 1). The call still succeeds, and row 0 and column 0 of the target stay zero.
    ASSERT_TRUE(BitBlt(target.context, 1, 1, 5, 5, source.context, 0, 0, SRCCOPY));
    const std::vector<uint32_t> expected = {0, 0, 0, 0, 0x010101, 0x020202, 0, 0x030303, 0x040404};
    EXPECT_EQ(std::vector<uint32_t>(target.pixels, target.pixels + 9), expected);
    HDC empty = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(BitBlt(target.context, 0, 0, 1, 1, empty, 0, 0, SRCCOPY)) << "a context without a bitmap";
    DeleteDC(empty);
}

TEST(Gdi, TheExtentOfATextIsTheFacesMeasure)
{
    TMemoryBitmap bitmap(8, 8);
    HFONT font = MakeGdiFont(-22);
    ASSERT_NE(font, nullptr);
    SelectObject(bitmap.context, font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(bitmap.context, "LOADING", 7, &size));
    // Opens the face under the same name and height and compares with its own measures, so the
    // test needs no fixed numbers that would change with the font.
    const std::shared_ptr<TFontFace> face = TFontFace::Open("Calibri", -22);
    EXPECT_EQ(size.cx, face->Width("LOADING", 7));
    EXPECT_EQ(size.cy, face->LineHeight());
    DeleteObject(font);
}

TEST(Gdi, TextStopsAtTheRectanglesEdgeUnlessNotClipped)
{
    HFONT font = MakeGdiFont(-20);
    TMemoryBitmap clipped(160, 30), whole(160, 30);
    SelectObject(clipped.context, font);
    SelectObject(whole.context, font);
    // Drawn past the edge on purpose: the check that it reaches beyond column 60 proves that the
    // other bitmap was really cut.
    DrawWhiteText(whole.context, "LOADING", RECT{2, 2, 40, 30}, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    DrawWhiteText(clipped.context, "LOADING", RECT{2, 2, 40, 30}, DT_LEFT | DT_TOP | DT_SINGLELINE);
    EXPECT_GT(RightmostLit(whole), 60) << "the word is wider than the rectangle";
    // The right edge of 40 is exclusive, so column 39 is the last that may be lit. The check also
    // needs a letter with ink there, so other text or another font height may break it.
    EXPECT_EQ(RightmostLit(clipped), 39);
    // Left of the edge both drew the same.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(clipped.Stored(x, y), whole.Stored(x, y)) << x << "," << y;
    // Nothing above the rectangle's top.
    for (int x = 0; x < 160; ++x)
        EXPECT_EQ(clipped.Stored(x, 1), 0u);
    DeleteObject(font);
}

TEST(Gdi, TextDrawsFromASecondThreadAsOnTheFirst)
{
    HFONT font = MakeGdiFont(-18);
    TMemoryBitmap here(120, 24), there(120, 24);
    SelectObject(here.context, font);
    // The second thread shares only the font and draws into a bitmap of its own. Both threads draw
    // the text the same number of times, so that edge pixels blended over earlier passes come out
    // equal.
    std::thread drawer([&] {
        SelectObject(there.context, font);
        for (int i = 0; i < 20; ++i)
            DrawWhiteText(there.context, "LOADING", RECT{2, 2, 120, 24}, DT_LEFT | DT_TOP | DT_SINGLELINE);
    });
    // Measures and draws of this thread meanwhile.
    for (int i = 0; i < 20; ++i)
    {
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(here.context, "LOADING", 7, &size));
        DrawWhiteText(here.context, "LOADING", RECT{2, 2, 120, 24}, DT_LEFT | DT_TOP | DT_SINGLELINE);
    }
    // The pixels of the other bitmap may only be read once its thread has ended.
    drawer.join();
    EXPECT_EQ(std::vector<uint32_t>(here.pixels, here.pixels + 120 * 24),
              std::vector<uint32_t>(there.pixels, there.pixels + 120 * 24));
    // Two blank bitmaps would be equal too, so this makes sure that text was drawn.
    EXPECT_GT(RightmostLit(here), 20);
    DeleteObject(font);
}

// Records what a window hands over to be shown: how often, and the last picture with its width. A
// test registers Show with itself as the user pointer.
class GdiWindowTest : public WindowTest
{
protected:
    static void Show(void* user, const uint32_t* pixels, int width, int height)
    {
        auto* shown = static_cast<GdiWindowTest*>(user);
        shown->shows++;
        // Copies the pixels, so that the checks can look at them after the call has returned.
        shown->lastPixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
        shown->lastWidth = width;
    }

    int shows = 0;
    std::vector<uint32_t> lastPixels;
    int lastWidth = 0;
};

TEST_F(GdiWindowTest, TheWindowsContextDrawsIntoABlackCopyOfItsClientArea)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    RECT client{};
    GetClientRect(window, &client);
    HDC context = GetDC(window);
    ASSERT_NE(context, nullptr);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(__ReadWindowPicture(window, pixels, width, height));
    // The picture has the size of the client area, not the 200 by 100 asked for the window with
    // its frame.
    EXPECT_EQ(width, client.right);
    EXPECT_EQ(height, client.bottom);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), static_cast<long>(pixels.size()));

    TMemoryBitmap box(10, 5);
    RECT all{0, 0, 10, 5};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(box.context, &all, green);
    // The copy under a box, and the box drawn back over it.
    TMemoryBitmap saved(10, 5);
    // The window's context works as a source as well, here for what lies under the box before it
    // is drawn.
    ASSERT_TRUE(BitBlt(saved.context, 0, 0, 10, 5, context, 30, 40, SRCCOPY));
    EXPECT_EQ(saved.pixels[0], 0u);
    ASSERT_TRUE(BitBlt(context, 30, 40, 10, 5, box.context, 0, 0, SRCCOPY));
    ASSERT_TRUE(__ReadWindowPicture(window, pixels, width, height));
    // The box covers columns 30 to 39 and rows 40 to 44. Checked are its first and last pixel,
    // then the nearest ones below and to the right, which must still be black.
    EXPECT_EQ(pixels[40 * width + 30], 0x00FF00u);
    EXPECT_EQ(pixels[44 * width + 39], 0x00FF00u);
    EXPECT_EQ(pixels[45 * width + 39], 0u);
    EXPECT_EQ(pixels[44 * width + 40], 0u);
    DeleteObject(green);
    ReleaseDC(window, context);
}

TEST_F(GdiWindowTest, OnlyTheWindowsThreadShowsItsCopy)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 160, 90);
    HDC context = GetDC(window);
    __SetWindowPictureShow(window, &GdiWindowTest::Show, this);
    TMemoryBitmap box(4, 4);
    RECT all{0, 0, 4, 4};
    FillRect(box.context, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    // Drawn here: batched until this thread flushes, however many calls
    // drew it.
    ASSERT_TRUE(BitBlt(context, 0, 0, 4, 4, box.context, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(context, 0, 4, 4, 4, box.context, 0, 0, SRCCOPY));
    EXPECT_EQ(shows, 0);
    GdiFlush();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(lastPixels[0], 0xFFFFFFu);
    // The start of row 4 comes from the second copy, so the single show carried both.
    EXPECT_EQ(lastPixels[4 * lastWidth], 0xFFFFFFu);

    // Drawn by another thread: shown by this one's next pump.
    std::thread drawer([&] { BitBlt(context, 8, 0, 4, 4, box.context, 0, 0, SRCCOPY); });
    drawer.join();
    // Still 1: drawing on another thread does not call Show, neither at once nor when that thread
    // ends.
    EXPECT_EQ(shows, 1);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // A new picture is waiting, yet taking it from a thread that does not own the window fails and
    // leaves it for the pump below.
    std::thread taker([&] { EXPECT_FALSE(__TakeWindowPicture(window, pixels, width, height)); });
    taker.join();
    Pump(window);
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(lastPixels[8], 0xFFFFFFu);
    // Shown once: the next flush has nothing new.
    GdiFlush();
    EXPECT_EQ(shows, 2);
    EXPECT_FALSE(__TakeWindowPicture(window, pixels, width, height));

    // Same as before, but now a flush on the window's thread shows the other thread's drawing,
    // with no pump in between.
    std::thread again([&] { BitBlt(context, 0, 8, 4, 4, box.context, 0, 0, SRCCOPY); });
    again.join();
    GdiFlush();
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(lastPixels[8 * lastWidth], 0xFFFFFFu);
    // The window holds a pointer to this fixture, so it is dropped before the fixture goes.
    __SetWindowPictureShow(window, nullptr, nullptr);
    ReleaseDC(window, context);
}
