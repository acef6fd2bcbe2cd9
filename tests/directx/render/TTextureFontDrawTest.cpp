// Texture-font text drawn through the back end's canvas on a device: glyph
// quads go into the 2-D triangle batch and land on their pixels, also past
// what one reservation of the batch can hold.
#include "CanvasDrawFixture.h"

#include "engine/render/TTextureFontManager.h"
#include "engine/render/TextureGlyphTable.h"

#include <string>
#include <vector>

namespace
{

constexpr uint32_t Black = 0x000000u;
constexpr uint32_t Red = 0xFF0000u;

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y)
{
    return pixels[static_cast<size_t>(y * CanvasDrawTest::TargetWidth + x)];
}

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

        // One red texel; glyphs 6 x 8 with an advance of 8, the cell's top
        // at the given y.
        layer = std::make_unique<TLayerTexture>();
        device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &layer->native, nullptr);
        Keep(layer->native);
        D3DLOCKED_RECT locked{};
        layer->native->LockRect(0, &locked, nullptr, 0);
        *static_cast<uint32_t*>(locked.pBits) = 0xFFFF0000u;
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

    std::unique_ptr<TTextureFontManager> fonts;
    std::unique_ptr<TLayerTexture> layer;
    std::vector<uint8_t> table;
    TTextureFont font;
    TCanvasManager* previousCanvas = nullptr;
};

TEST_F(TextureFontDrawTest, GlyphsLandOnTheirPixelsAtTheFlush)
{
    fonts->Print(8.0f, 8.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), u"AA", 0, -1.0f);
    EXPECT_EQ(At(Pixels(), 10, 12), Black);
    canvas->Flush();
    const std::vector<uint32_t> pixels = Pixels();
    // Quads 7.5..13.5 and 15.5..21.5 across, 7.5..15.5 down.
    EXPECT_EQ(At(pixels, 10, 12), Red);
    EXPECT_EQ(At(pixels, 18, 12), Red);
    EXPECT_EQ(At(pixels, 14, 12), Black);
    EXPECT_EQ(At(pixels, 10, 17), Black);
}

// 250 characters need 1,500 vertices, more than the batch's 1,152: the run
// is reserved in two pieces, and the glyph in the second piece is drawn.
TEST_F(TextureFontDrawTest, ARunLongerThanTheBatchIsDrawnWhole)
{
    const std::u16string text = u"A" + std::u16string(248, u'\r') + u"A";
    fonts->Print(8.0f, 8.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f), text.c_str(), 0, -1.0f);
    canvas->Flush();
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 10, 12), Red);
    EXPECT_EQ(At(pixels, 18, 12), Red);
    EXPECT_EQ(At(pixels, 26, 12), Black);
}

} // namespace
