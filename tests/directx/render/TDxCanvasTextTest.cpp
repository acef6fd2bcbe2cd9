// The canvas's texts through the back end's fonts on a started device: the
// font size follows the aperture's vertical scale and texts land at the
// scaled point.
#include "DxDeviceFixture.h"
#include "directx/render/TDxCanvasManager.h"
#include "directx/render/TDxFontManager.h"
#include "directx/render/TDxRenderTargetManager.h"
#include "platform/window/FontFace.h"

#include <cstring>

namespace {

// Draws text through the canvas on a started device and measures where the lit pixels fall. The
// fixture puts its own render-target and font managers into the globals, starts the device, then
// begins targets, fonts and canvas in that order; teardown ends them and puts the old globals
// back. The test picks an aperture half the screen's size, so expected font sizes and pixel
// positions are the canvas values times two, and compares them with the box that Drawn returns.
class DxCanvasTextTest : public DxDeviceTest
{
protected:
    void SetUp() override
    {
        DxDeviceTest::SetUp();
        previousTargets = g_RenderTargetManager;
        targets = std::make_unique<TDxRenderTargetManager>();
        g_RenderTargetManager = targets.get();
        previousFonts = g_FontManager;
        fonts = std::make_unique<TDxFontManager>();
        g_FontManager = fonts.get();
        Start();
        targets->BeginManager();
        ASSERT_EQ(fonts->InitializeManager(), 0);
        fonts->BeginManager();
        canvas = std::make_unique<TDxCanvasManager>();
        canvas->BeginManager();
    }

    void TearDown() override
    {
        canvas->EndManager();
        canvas.reset();
        fonts->FinalizeManager();
        resources->FinalizeManager();
        targets->EndManager();
        // The global goes back before the object behind it is destroyed, so it never points at a
        // dead manager. The render-target global below follows the same rule.
        g_FontManager = previousFonts;
        fonts.reset();
        g_RenderTargetManager = previousTargets;
        targets.reset();
        DxDeviceTest::TearDown();
    }

    // The lit box (left, top, right, bottom) of the back buffer after draw.
    template <class Draw>
    RECT Drawn(Draw draw)
    {
        // Opaque black, so a pixel with any colour in it can only come from the draw.
        g_Dx.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        g_Dx.device->BeginScene();
        draw();
        g_Dx.device->EndScene();
        IDirect3DSurface9* back = nullptr;
        g_Dx.device->GetRenderTarget(0, &back);
        IDirect3DSurface9* copy = nullptr;
        // The back buffer is read through a system-memory copy, which GetRenderTargetData requires
        // to match it in size and format.
        g_Dx.device->CreateOffscreenPlainSurface(Width, Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        g_Dx.device->GetRenderTargetData(back, copy);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        // Starts inside out so the first lit pixel sets all four sides. If nothing is lit, right
        // stays -1, which the caller can test for.
        RECT box = {Width, Height, -1, -1};
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
            {
                uint32_t pixel = 0;
                // Rows are stepped by Pitch, which may be larger than Width * 4.
                std::memcpy(&pixel, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                // The top byte is unused in X8R8G8B8 and may hold anything, so it is masked off.
                if (pixel & 0xFFFFFF)
                    box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                           std::max<LONG>(box.bottom, y + 1)};
            }
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return box;
    }

    std::unique_ptr<TDxRenderTargetManager> targets;
    std::unique_ptr<TDxFontManager> fonts;
    std::unique_ptr<TDxCanvasManager> canvas;

private:
    TRenderTargetManager* previousTargets = nullptr;
    TFontManager* previousFonts = nullptr;
};

TEST_F(DxCanvasTextTest, TextsUseTheScaledSizeAndLandAtTheScaledPoint)
{
    // Arial at 16 is the default font.
    EXPECT_EQ(canvas->GetCurrentFont(), fonts->FindFont(TName("Arial"), 16));
    // Half the screen's size: everything doubles on the screen.
    canvas->SetApertureSize(Width / 2.0f, Height / 2.0f, 1);
    ASSERT_EQ(canvas->GetScaleY(), 2.0f);
    canvas->SetFont(TName("Arial"), 10.0f);
    // 10 canvas units times the scale of 2 asks for the font at size 20.
    auto* font = static_cast<TDxFontData*>(fonts->FindFont(TName("Arial"), 20));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(canvas->GetCurrentFont(), font);
    ASSERT_EQ(font->Request(), 0);
    EXPECT_EQ(canvas->GetMarkupTextWidth("Word", -1), TFontFace::Open("Arial", -20)->Width(u"Word", -1));

    const RECT box = Drawn([&] { canvas->DrawText(20.0f, 30.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), "Word", 0); });
    ASSERT_GE(box.right, 0) << "nothing drawn";
    // The point (20, 30) lands at (40, 60); the few pixels of slack on the left allow for the
    // glyph's own side bearing.
    EXPECT_GE(box.left, 40);
    EXPECT_LT(box.left, 44);
    EXPECT_GE(box.top, 60);
    EXPECT_LT(box.bottom, 60 + 24);

    // A wide text and a text in a rectangle land at their scaled places too.
    const RECT wide = Drawn([&] { canvas->DrawWideText(60.0f, 10.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), u"W", 0); });
    EXPECT_GE(wide.left, 120);
    EXPECT_LT(wide.left, 124);
    EXPECT_GE(wide.top, 20);
    const RECT inRect = Drawn([&] {
        canvas->DrawTextInRect(TCanvasRect{10.0f, 50.0f, 100.0f, 90.0f}, TColor(1.0f, 1.0f, 1.0f, 1.0f), "W", 0);
    });
    EXPECT_GE(inRect.left, 20);
    EXPECT_LT(inRect.left, 24);
    EXPECT_GE(inRect.top, 100);
}

} // namespace
