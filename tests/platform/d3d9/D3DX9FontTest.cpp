// Fonts and sprites: glyphs drawn texel for pixel where FreeType renders
// them, lines, word breaks, alignment and clipping, Windows-1252 texts, and
// the default-pool objects dropped and made again around a reset.
#include "D3D9Fixture.h"
#include "LitBox.h"

#include "platform/d3d9/D3DX9Font.h"
#include "platform/window/FontFace.h"
#include "platform/window/GdiText.h"
#include "platform/window/Monitor.h"

#include <algorithm>

namespace {

// Larger than the fixture's 64 x 48 back buffer, so that lines of text have room and stray pixels
// around them can be seen.
constexpr int TargetWidth = 256;
constexpr int TargetHeight = 96;
constexpr int FontSize = 16;

// Adds a render target, a font and a sprite to the device fixture, together with the FreeType face
// of the same name and size. The face is the reference: tests draw through Draw, read the target
// back through Pixels and compare the result with the glyph metrics and coverage that the face
// gives.
class FontTest : public D3D9Test
{
protected:
    void SetUp() override
    {
        D3D9Test::SetUp();
        // A fatal assertion in the base class only leaves its own SetUp, so it has to be asked for
        // here before the device is used.
        if (HasFatalFailure())
            return;
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(TargetWidth, TargetHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &texture, nullptr),
                  D3D_OK);
        Keep(texture);
        ASSERT_EQ(texture->GetSurfaceLevel(0, &target), D3D_OK);
        // GetSurfaceLevel adds a reference of its own, so the surface is released separately from
        // its texture.
        Keep(target);
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        const D3DVIEWPORT9 viewport = {0, 0, TargetWidth, TargetHeight, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        // A negative height asks for the character height instead of the cell height. The face
        // below is opened with the same value, so both measure alike.
        ASSERT_EQ(D3DXCreateFontA(device, -FontSize, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                                  CLEARTYPE_QUALITY, 0, "Arial", &font),
                  D3D_OK);
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        face = TFontFace::Open("Arial", -FontSize);
        ASSERT_NE(face, nullptr);
        Clear();
    }

    void TearDown() override
    {
        // Sprite and font go before the base class runs, since the device's last Release must
        // report 0 there. The pointers are still null when SetUp stopped early.
        if (sprite)
        {
            EXPECT_EQ(sprite->Release(), 0u);
        }
        if (font)
        {
            EXPECT_EQ(font->Release(), 0u);
        }
        D3D9Test::TearDown();
    }

    // Black makes every lit pixel part of a text, and white text on it reads back as the glyph's
    // coverage.
    void Clear() { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0); }

    // Draws through the sprite as the back end does.
    INT Draw(const char* text, RECT rect, DWORD format, D3DCOLOR colour = 0xFFFFFFFF)
    {
        device->BeginScene();
        // The sprite takes no references to the textures it is given, so the font that owns them
        // has to live until End.
        sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE);
        const INT height = font->DrawTextA(sprite, text, -1, &rect, format, colour);
        // End draws what the sprite has batched and so must come before EndScene.
        sprite->End();
        device->EndScene();
        return height;
    }

    // ReadBack releases only a surface it fetched itself; the target passed here stays with the
    // fixture.
    std::vector<uint32_t> Pixels() { return ReadBack(target); }

    // The lit box of the pixels within an area (LitBoxOf).
    static RECT LitBox(const std::vector<uint32_t>& pixels, const RECT& area = {0, 0, TargetWidth, TargetHeight})
    {
        return LitBoxOf(pixels, TargetWidth, area);
    }

    // Released through the fixture's list of kept objects, unlike the font and the sprite, which
    // TearDown releases by hand.
    IDirect3DSurface9* target = nullptr;
    ID3DXFont* font = nullptr;
    ID3DXSprite* sprite = nullptr;
    std::shared_ptr<TFontFace> face;
};

TEST_F(FontTest, AGlyphLandsTexelForPixelWhereFreeTypeRendersIt)
{
    // The rectangle has no extent; under DT_NOCLIP only its left and top matter, as the place
    // where the text starts.
    EXPECT_EQ(Draw("H", {10, 5, 0, 0}, DT_NOCLIP), face->LineHeight());
    const std::vector<uint32_t> pixels = Pixels();
    const TFontFace::TGlyph& glyph = face->Glyph(U'H');
    ASSERT_GT(glyph.width, 0);
    // The pen starts at x = 10 and the baseline lies Ascent() below y = 5. The glyph's left is
    // counted to the right from the pen, its top upwards from the baseline.
    const int left = 10 + glyph.left;
    const int top = 5 + face->Ascent() - glyph.top;
    for (int y = 0; y < TargetHeight; ++y)
        for (int x = 0; x < TargetWidth; ++x)
        {
            // The whole target is compared and not just the glyph's box, so anything drawn beside
            // the glyph fails as well.
            const bool inside = x >= left && x < left + glyph.width && y >= top && y < top + glyph.height;
            const int expected = inside ? glyph.coverage[(y - top) * glyph.width + (x - left)] : 0;
            // White text gives all three colour channels the same value, so red stands for the
            // coverage. The tolerance of 1 leaves room for rounding in the blend.
            const int red = static_cast<int>((pixels[y * TargetWidth + x] >> 16) & 0xFF);
            ASSERT_NEAR(red, expected, 1) << x << ", " << y;
        }
}

TEST_F(FontTest, TheColourModulatesTheGlyphsAndBlendsOverTheTarget)
{
    Draw("H", {10, 5, 0, 0}, DT_NOCLIP, 0xFF20C040);
    const std::vector<uint32_t> pixels = Pixels();
    const TFontFace::TGlyph& glyph = face->Glyph(U'H');
    const int top = 5 + face->Ascent() - glyph.top;
    // The stems of an H are fully covered.
    int full = 0;
    // Only texels with coverage 255 are compared, since there the text colour replaces the target
    // completely; a partly covered texel would be mixed with the black below it.
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.coverage[y * glyph.width + x] == 255)
            {
                ++full;
                ASSERT_EQ(Rgb(pixels[(top + y) * TargetWidth + 10 + glyph.left + x]), 0x20C040u);
            }
    // Keeps the test from passing because the loop found hardly any texel to compare.
    EXPECT_GT(full, 10);
}

TEST_F(FontTest, TheDrawnWidthIsTheGdiMeasureOfTheSameFace)
{
    HFONT gdiFont = CreateFontA(-FontSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    ASSERT_NE(gdiFont, nullptr);
    HDC context = GetDC(nullptr);
    SelectObject(context, gdiFont);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(context, "HIH", 3, &size));
    EXPECT_EQ(size.cy, face->LineHeight());
    ReleaseDC(nullptr, context);
    DeleteObject(gdiFont);

    // "HIH" ends with an H exactly size.cx - advance(H) to the right.
    Draw("HIH", {10, 5, 0, 0}, DT_NOCLIP);
    const RECT box = LitBox(Pixels());
    const TFontFace::TGlyph& h = face->Glyph(U'H');
    EXPECT_EQ(box.left, 10 + h.left);
    // With a measured width of 29 and an advance of 12, for example, the last pen would stand at
    // 10 + 29 - 12 = 27. The right edge of the box is exclusive, so the glyph's left and width are
    // added without taking one off.
    EXPECT_EQ(box.right, 10 + size.cx - h.advance + h.left + h.width);
}

TEST_F(FontTest, WordBreaksCentringAndRightAlignmentPlaceEachLine)
{
    const int hello = face->Width(u"Hello", 5);
    const int line = face->LineHeight();
    // For a word 40 wide in the rectangle from 20 to 80, the pens would be 20 for left, 80 - 40 =
    // 40 for right and (20 + 80 - 40) / 2 = 30 for centred lines.
    struct
    {
        DWORD format;
        // The left edge of the pen on each of the two lines.
        int firstPen;
        int secondPen;
    } cases[] = {
        {DT_WORDBREAK | DT_LEFT, 20, 20},
        {DT_WORDBREAK | DT_RIGHT, 80 - hello, 80 - hello},
        {DT_WORDBREAK | DT_CENTER, (20 + 80 - hello) / 2, (20 + 80 - hello) / 2},
    };
    const TFontFace::TGlyph& h = face->Glyph(U'H');
    for (const auto& c : cases)
    {
        // The text of the case before would otherwise be part of the lit boxes.
        Clear();
        // "Hello Hello" is wider than the rectangle; each word fits alone.
        ASSERT_GT(2 * hello, 60);
        ASSERT_LE(hello, 60);
        EXPECT_EQ(Draw("Hello Hello", {20, 4, 80, 90}, c.format), 2 * line) << c.format;
        const std::vector<uint32_t> pixels = Pixels();
        // The picture is cut at y = 4 + line, where the second line begins, so each box measures
        // one line only.
        const RECT first = LitBox(pixels, {0, 0, TargetWidth, 4 + line});
        const RECT second = LitBox(pixels, {0, 4 + line, TargetWidth, TargetHeight});
        EXPECT_EQ(first.left, c.firstPen + h.left) << c.format;
        EXPECT_EQ(second.left, c.secondPen + h.left) << c.format;
        // Both lines hold the same word, so their topmost lit rows lie exactly one line height
        // apart.
        EXPECT_EQ(second.top - first.top, line) << c.format;
    }
}

TEST_F(FontTest, WithoutNoClipNothingIsDrawnOutsideTheRectangle)
{
    Draw("Hello Hello Hello", {20, 10, 60, 18}, 0);
    const RECT clipped = LitBox(Pixels());
    // A picture with nothing lit has a left edge of -1 and fails here, so part of the text must
    // have been drawn.
    EXPECT_GE(clipped.left, 20);
    EXPECT_LE(clipped.right, 60);
    EXPECT_GE(clipped.top, 10);
    EXPECT_LE(clipped.bottom, 18);

    Clear();
    Draw("Hello Hello Hello", {20, 10, 60, 18}, DT_NOCLIP);
    const RECT free = LitBox(Pixels());
    // The same text passes both edges once clipping is off, which shows that the first draw had
    // something to cut away.
    EXPECT_GT(free.right, 60);
    EXPECT_GT(free.bottom, 18);
}

TEST_F(FontTest, EightBitTextsAreWindows1252)
{
    // In Windows-1252 byte 0x80 is the euro sign, where Latin-1 has a control character, so this
    // byte tells the two encodings apart.
    Draw("\x80\xE9", {10, 5, 0, 0}, DT_NOCLIP);
    const std::vector<uint32_t> narrow = Pixels();
    Clear();
    RECT rect = {10, 5, 0, 0};
    device->BeginScene();
    // Without a sprite the font draws through its own, and the pixels must still match those drawn
    // through the fixture's sprite.
    EXPECT_EQ(font->DrawTextW(nullptr, u"\u20AC\u00E9", -1, &rect, DT_NOCLIP, 0xFFFFFFFF), face->LineHeight());
    device->EndScene();
    const std::vector<uint32_t> wide = Pixels();
    EXPECT_EQ(narrow, wide);
    // Two empty pictures would be equal too, so at least one pixel has to be lit.
    EXPECT_NE(LitBox(wide).left, -1);
}

TEST_F(FontTest, CalcRectMeasuresWithoutDrawing)
{
    // Starts without width or height, so the right and bottom edges found afterwards come from the
    // measuring.
    RECT rect = {10, 20, 10, 20};
    device->BeginScene();
    EXPECT_EQ(font->DrawTextA(sprite, "Hello\nHello Hello", -1, &rect, DT_CALCRECT, 0xFFFFFFFF),
              2 * face->LineHeight());
    device->EndScene();
    // The longer second line decides the width, while both lines count for the height.
    EXPECT_EQ(rect.right, 10 + face->Width(u"Hello Hello", 11));
    EXPECT_EQ(rect.bottom, 20 + 2 * face->LineHeight());
    EXPECT_EQ(LitBox(Pixels()).left, -1);
}

TEST_F(FontTest, TheSpritePutsBackTheDeviceStateItChanged)
{
    // Alpha blending is off before the draw and the sprite has to turn it on, so a state left
    // behind would read back as TRUE.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    Draw("H", {10, 5, 0, 0}, DT_NOCLIP);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    IDirect3DVertexShader9* program = nullptr;
    device->GetVertexShader(&program);
    // The test bound no vertex shader, so none may be left bound by the sprite.
    EXPECT_EQ(program, nullptr);
}

TEST_F(FontTest, PreloadedGlyphsAreInTheFontsTexturesBeforeTheFirstDraw)
{
    // Without preloading, the first draw renders its glyph.
    Draw("H", {10, 5, 0, 0}, DT_NOCLIP);
    uint64_t before = D3D9Control::UploadedBytes(device);
    Draw("H", {10, 5, 0, 0}, DT_NOCLIP);
    // The glyph is in the font's textures by now, so this is what a draw uploads without rendering
    // one. Both fresh fonts below are measured against it.
    const uint64_t drawOnly = D3D9Control::UploadedBytes(device) - before;

    ID3DXFont* fresh = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device, -FontSize, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                              CLEARTYPE_QUALITY, 0, "Arial", &fresh),
              D3D_OK);
    // Draw uses the font member, so the new font is swapped in for the draw and out again before
    // its Release. TearDown then finds the original.
    std::swap(font, fresh);
    before = D3D9Control::UploadedBytes(device);
    Draw("H", {10, 5, 0, 0}, DT_NOCLIP);
    EXPECT_GT(D3D9Control::UploadedBytes(device) - before, drawOnly);
    std::swap(font, fresh);
    EXPECT_EQ(fresh->Release(), 0u);

    ASSERT_EQ(D3DXCreateFontA(device, -FontSize, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                              CLEARTYPE_QUALITY, 0, "Arial", &fresh),
              D3D_OK);
    // The range includes H, and the counter is read only afterwards, so the glyph's upload does
    // not count towards the draw.
    EXPECT_EQ(fresh->PreloadGlyphs(0, 127), D3D_OK);
    std::swap(font, fresh);
    before = D3D9Control::UploadedBytes(device);
    Draw("H", {10, 5, 0, 0}, DT_NOCLIP);
    EXPECT_EQ(D3D9Control::UploadedBytes(device) - before, drawOnly);
    std::swap(font, fresh);
    EXPECT_EQ(fresh->Release(), 0u);
}

TEST_F(FontTest, LostObjectsLetTheDeviceResetAndComeBackAfterIt)
{
    // The font draws through its own sprite as well.
    RECT rect = {10, 5, 0, 0};
    device->BeginScene();
    font->DrawTextA(nullptr, "H", -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
    device->EndScene();
    D3DPRESENT_PARAMETERS parameters = Windowed();
    // The sprites' default-pool buffers still stand in the way.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    // The font and the sprite each hold default-pool objects, and the Reset below succeeds only
    // after both have let go of them.
    font->OnLostDevice();
    sprite->OnLostDevice();
    // Our own render target is a default-pool resource too.
    for (IUnknown*& object : objects)
        object->Release();
    // Emptied so that TearDown does not release the same objects twice. The target pointer is
    // stale from here until the back buffer takes its place.
    objects.clear();
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    // The objects can be made again only once Reset has succeeded, and must be there before the
    // next draw.
    font->OnResetDevice();
    sprite->OnResetDevice();

    // After a Reset the back buffer is render target 0 again. GetRenderTarget adds a reference,
    // which the fixture then takes over.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    target = Keep(backBuffer);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    rect = {2, 2, 0, 0};
    EXPECT_EQ(font->DrawTextA(sprite, "H", -1, &rect, DT_NOCLIP, 0xFFFFFFFF), face->LineHeight());
    EXPECT_EQ(sprite->End(), D3D_OK);
    device->EndScene();
    const std::vector<uint32_t> pixels = ReadBack(backBuffer);
    // One fully white pixel is enough to show that glyph texture and buffers work again; the exact
    // placement is tested elsewhere.
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return Rgb(p) == 0xFFFFFF; }));
}

TEST_F(FontTest, FacesOtherThanArialAreDejaVuSans)
{
    EXPECT_NE(TFontFace::FileFor("Arial").find("LiberationSans"), std::string::npos) << TFontFace::FileFor("Arial");
    EXPECT_NE(TFontFace::FileFor("Myriad Pro").find("DejaVuSans"), std::string::npos);
    ID3DXFont* other = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device, -20, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                              CLEARTYPE_QUALITY, 0, "Myriad Pro", &other),
              D3D_OK);
    D3DXFONT_DESCA desc{};
    other->GetDescA(&desc);
    // The description reports the name and height that were asked for, even though the glyphs come
    // from a substitute file.
    EXPECT_STREQ(desc.FaceName, "Myriad Pro");
    EXPECT_EQ(desc.Height, -20);
    EXPECT_EQ(other->Release(), 0u);
}

} // namespace
