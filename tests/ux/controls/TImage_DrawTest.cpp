// UX images drawn through the canvas on the headless device: the texels of
// the texture rectangle land on the rectangle, and sliced borders keep
// their pixel size.
#include "ux/UXDrawFixture.h"
#include "ux/controls/TImage.h"

#include <string>
#include <vector>

namespace
{

constexpr uint32_t BlackPixel = 0x000000u;
const TColor WhiteTint(1.0f, 1.0f, 1.0f, 1.0f);

class UXImageDrawTest : public UXDrawTest
{
protected:
    UX::TImage Image(TTexture* texture, int sliceMode)
    {
        UX::TImage image;
        image.SetTexture(texture);
        image.sliceMode = sliceMode;
        return image;
    }
    // Draws the image and reads the frame back.
    std::vector<uint32_t> Drawn(const UX::TImage& image, float x, float y, float w, float h)
    {
        image.Draw(x, y, w, h, WhiteTint);
        canvas->Flush();
        return Pixels();
    }
};

TEST_F(UXImageDrawTest, AStretchedImageShowsItsTextureRectangle)
{
    // Red, green / blue, white; the rectangle is the right column.
    UX::TImage image =
        Image(Texture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}), UX::TImage::SliceStretched);
    image.textureRect[0] = 0.5f;
    const std::vector<uint32_t> pixels = Drawn(image, 8.0f, 8.0f, 16.0f, 16.0f);
    EXPECT_EQ(At(pixels, 9, 9), 0x00FF00u);
    EXPECT_EQ(At(pixels, 22, 13), 0x00FF00u);
    EXPECT_EQ(At(pixels, 9, 18), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 22, 22), 0xFFFFFFu);
    EXPECT_EQ(At(pixels, 6, 16), BlackPixel);
    EXPECT_EQ(At(pixels, 25, 16), BlackPixel);
    EXPECT_EQ(At(pixels, 16, 6), BlackPixel);
    EXPECT_EQ(At(pixels, 16, 25), BlackPixel);
}

// Textures of three bands of two texels: the end pieces are two pixels
// whatever the size drawn.
TEST_F(UXImageDrawTest, ThreeSlicesKeepTheirEndsInPixels)
{
    const std::vector<uint32_t> bands = {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u,
                                         0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu};
    // Side by side over x 4..24.
    std::vector<uint32_t> pixels = Drawn(Image(Texture(6, 1, bands), UX::TImage::SliceHorizontal), 4, 4, 20, 6);
    const struct
    {
        int at;
        uint32_t color;
    } across[] = {{3, BlackPixel}, {5, 0xFF0000u}, {7, 0x00FF00u}, {20, 0x00FF00u}, {23, 0x0000FFu}, {24, BlackPixel}};
    for (const auto& p : across)
        EXPECT_EQ(At(pixels, p.at, 6), p.color) << "x " << p.at;

    // Stacked over y 4..24.
    Clear(0xFF000000u);
    pixels = Drawn(Image(Texture(1, 6, bands), UX::TImage::SliceVertical), 30, 4, 6, 20);
    for (const auto& p : across)
        EXPECT_EQ(At(pixels, 32, p.at), p.color) << "y " << p.at;
}

TEST_F(UXImageDrawTest, NineSlicesKeepTheirCornersAndStretchTheRest)
{
    // Blocks of 2 x 2 texels, row by row.
    const uint32_t blocks[9] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0xFF00FFu,
                                0x00FFFFu, 0xFFFFFFu, 0x800000u, 0x008080u};
    std::vector<uint32_t> texels;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            texels.push_back(0xFF000000u | blocks[(y / 2) * 3 + x / 2]);
    // Corners over x 4..6 and 42..44, y 4..6 and 32..34.
    const std::vector<uint32_t> pixels =
        Drawn(Image(Texture(6, 6, texels), UX::TImage::SliceNine), 4.0f, 4.0f, 40.0f, 30.0f);
    const int columns[3] = {5, 24, 43};
    const int rows[3] = {5, 19, 33};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(At(pixels, columns[column], rows[row]), blocks[row * 3 + column])
                << "piece " << row << ", " << column;
    // The edges stretch right up to the corners.
    EXPECT_EQ(At(pixels, 7, 5), blocks[1]);
    EXPECT_EQ(At(pixels, 41, 5), blocks[1]);
    EXPECT_EQ(At(pixels, 5, 31), blocks[3]);
    EXPECT_EQ(At(pixels, 3, 19), BlackPixel);
    EXPECT_EQ(At(pixels, 44, 19), BlackPixel);
    EXPECT_EQ(At(pixels, 24, 34), BlackPixel);
}

} // namespace
