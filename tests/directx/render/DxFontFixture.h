#pragma once
// The back end's font manager on a started device, with its render target
// manager, and the back buffer read back after drawing.
#include "DxDeviceFixture.h"
#include "LitBox.h"
#include "directx/render/TDxFontManager.h"
#include "directx/render/TDxRenderTargetManager.h"

#include <algorithm>
#include <cstring>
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

    // The back buffer's pixels, X8R8G8B8 rows top first.
    std::vector<uint32_t> Screen()
    {
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(g_Dx.device->GetRenderTarget(0, &back), D3D_OK);
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        g_Dx.device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                 nullptr);
        EXPECT_EQ(g_Dx.device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        std::vector<uint32_t> pixels(desc.Width * desc.Height);
        for (UINT row = 0; row < desc.Height; ++row)
            std::memcpy(&pixels[row * desc.Width], static_cast<BYTE*>(locked.pBits) + row * locked.Pitch,
                        desc.Width * 4);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return pixels;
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
