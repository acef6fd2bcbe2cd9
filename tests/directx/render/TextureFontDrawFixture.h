#pragma once
// Texture-font text on the canvas fixture's device: a texture-font manager
// of the test's own with the font "Pixel" current at size 8: line height 8,
// glyphs ' ' and 'A' of 6 x 8 pixels with an advance of 8, both showing the
// one texel of the layer texture (red unless a fixture sets layerTexel
// before SetUp).
#include "CanvasDrawFixture.h"

#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/text/TextureGlyphTable.h"

#include <memory>
#include <vector>

// A layer texture of the canvas fixture that says it is one.
class TLayerTexture : public TCanvasTestTexture
{
public:
    int IsTexture() override { return 1; }
};

class TextureFontDrawTest : public CanvasDrawTest
{
protected:
    void SetUp() override
    {
        CanvasDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = canvas.get();
        fonts = std::make_unique<TTextureFontManager>();

        // One texel; glyphs 6 x 8 with an advance of 8, the cell's top
        // at the given y.
        layer = std::make_unique<TLayerTexture>();
        device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &layer->native, nullptr);
        Keep(layer->native);
        D3DLOCKED_RECT locked{};
        layer->native->LockRect(0, &locked, nullptr, 0);
        *static_cast<uint32_t*>(locked.pBits) = layerTexel;
        layer->native->UnlockRect(0);
        layer->width = 1;
        layer->height = 1;
        layer->state = TResource::StateLoaded;

        table = WriteTextureGlyphTable({TTextureGlyph{' ', 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 8.0f, 0.0f},
                                        TTextureGlyph{'A', 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 8.0f, 0.0f}});
        font.name = TName("Pixel", 1);
        font.lineHeight = 8;
        font.baseline = 0.0f;
        font.cellWidth = 6.0f;
        font.cellHeight = 8.0f;
        font.glyphCount = 2;
        fonts->SetArray(TTextureFont::TypeId, &font, 1);
        TResource::AddDependency(&font, layer.get());
        fonts->SetFont(TName("Pixel", 1), 8.0f, 0.0f);
        // Loaded as its repository would give it.
        font.glyphTable = table.data();
        font.size = static_cast<uint32_t>(table.size());
        font.state = TResource::StateLoaded;
    }
    void TearDown() override
    {
        if (fonts)
            fonts->SetArray(TTextureFont::TypeId, nullptr, 0);
        fonts.reset();
        g_CanvasManager = previousCanvas;
        CanvasDrawTest::TearDown();
    }

    uint32_t layerTexel = 0xFFFF0000u;
    std::unique_ptr<TTextureFontManager> fonts;
    std::unique_ptr<TLayerTexture> layer;
    std::vector<uint8_t> table;
    TTextureFont font;
    TCanvasManager* previousCanvas = nullptr;
};
