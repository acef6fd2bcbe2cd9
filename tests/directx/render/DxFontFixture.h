#pragma once
// The back end's font manager on a started device, with its render target
// manager, and the back buffer read back after drawing.
#include "DxDeviceFixture.h"
#include "DxQuadPainter.h"
#include "LitBox.h"
#include "directx/render/text/TDxFontManager.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"

#include <memory>
#include <vector>

class DxFontDeviceTest : public DxDeviceTest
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
    }

    void TearDown() override
    {
        fonts->FinalizeManager();
        resources->FinalizeManager();
        targets->EndManager();
        g_FontManager = previousFonts;
        fonts.reset();
        g_RenderTargetManager = previousTargets;
        targets.reset();
        DxDeviceTest::TearDown();
    }

    // The device, the target manager and the font manager started as the
    // program starts them.
    void StartAll()
    {
        Start();
        targets->BeginManager();
        ASSERT_EQ(fonts->InitializeManager(), 0);
        fonts->BeginManager();
    }

    void ClearScreen() { g_Dx.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0); }

    // The back buffer's pixels (colour bits only), rows top first.
    std::vector<uint32_t> Screen()
    {
        int width = 0, height = 0;
        return TDxQuadPainter::ReadBack(g_Dx.device, width, height);
    }

    template <class Draw>
    std::vector<uint32_t> Drawn(Draw draw)
    {
        ClearScreen();
        g_Dx.device->BeginScene();
        draw();
        g_Dx.device->EndScene();
        return Screen();
    }

    // The lit box of the pixels within an area (LitBoxOf).
    static RECT LitBox(const std::vector<uint32_t>& pixels, RECT area = {0, 0, Width, Height})
    {
        return LitBoxOf(pixels, Width, area);
    }

    std::unique_ptr<TDxRenderTargetManager> targets;
    std::unique_ptr<TDxFontManager> fonts;

private:
    TRenderTargetManager* previousTargets = nullptr;
    TFontManager* previousFonts = nullptr;
};
