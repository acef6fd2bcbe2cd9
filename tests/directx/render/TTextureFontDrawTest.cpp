// Texture-font text drawn through the back end's canvas on a device: glyph
// quads go into the 2-D triangle batch and land on their pixels, also past
// what one reservation of the batch can hold.
#include "TextureFontDrawFixture.h"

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
