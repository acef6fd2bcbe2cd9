// The canvas drawing on a device through its shipped effect sources: lines,
// rectangles and images land on the pixels they name.
#include "directx/render/CanvasDrawFixture.h"

#include "core/math/TMatrix.h"

namespace
{

constexpr uint32_t Black = 0x000000u;
constexpr uint32_t White = 0xFFFFFFu;

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y)
{
    return pixels[static_cast<size_t>(y * CanvasDrawTest::TargetWidth + x)];
}

TEST_F(CanvasDrawTest, LinesAndRectanglesLandOnTheirPixels)
{
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    canvas->DrawLine(8.0f, 5.0f, 56.0f, 5.0f, white);
    canvas->DrawLine(60.0f, 4.0f, 60.0f, 44.0f, TColor(1.0f, 0.0f, 0.0f, 1.0f));
    canvas->DrawRectangle(10.0f, 12.0f, 40.0f, 40.0f, TColor(0.0f, 1.0f, 0.0f, 1.0f));
    canvas->Flush();
    const std::vector<uint32_t> pixels = Pixels();
    // The horizontal line covers its row and no other.
    EXPECT_EQ(At(pixels, 30, 5), White);
    EXPECT_EQ(At(pixels, 30, 4), Black);
    EXPECT_EQ(At(pixels, 30, 6), Black);
    EXPECT_EQ(At(pixels, 9, 5), White);
    EXPECT_EQ(At(pixels, 7, 5), Black);
    // The vertical line its column, in its colour.
    EXPECT_EQ(At(pixels, 60, 20), 0xFF0000u);
    EXPECT_EQ(At(pixels, 59, 20), Black);
    EXPECT_EQ(At(pixels, 61, 20), Black);
    // Each edge of the rectangle on its row or column, the inside empty.
    const struct
    {
        int x, y;
        uint32_t color;
    } rectangle[] = {{25, 12, 0x00FF00u}, {25, 11, Black}, {25, 13, Black}, {25, 40, 0x00FF00u},
                     {25, 41, Black},     {25, 39, Black}, {10, 25, 0x00FF00u}, {9, 25, Black},
                     {11, 25, Black},     {40, 25, 0x00FF00u}, {41, 25, Black}, {39, 25, Black}};
    for (const auto& p : rectangle)
        EXPECT_EQ(At(pixels, p.x, p.y), p.color) << p.x << ", " << p.y;
}

TEST_F(CanvasDrawTest, AFullBatchDrawsInTheSameFrame)
{
    // 1,100 vertical lines of one pixel each, two pixels apart: the batch
    // of 2,048 vertices draws when full and goes on.
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 1100; ++i)
    {
        const float x = static_cast<float>((i % 32) * 2);
        canvas->DrawLine(x, 0.0f, x, 48.0f, white);
    }
    EXPECT_EQ(drawCounters.dynamicBatches, 1);
    canvas->Flush();
    EXPECT_EQ(drawCounters.dynamicBatches, 2);
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 0, 20), White);
    EXPECT_EQ(At(pixels, 62, 20), White);
    EXPECT_EQ(At(pixels, 1, 20), Black);
}

TEST_F(CanvasDrawTest, AnImageAtItsSizeReadsBackTexelForPixel)
{
    std::vector<uint32_t> texels;
    for (int i = 0; i < 16; ++i)
        texels.push_back(0xFF000000u | static_cast<uint32_t>((i * 16) << 16) | static_cast<uint32_t>(255 - i * 16) |
                         static_cast<uint32_t>((i % 2) * 0xFF00));
    TCanvasTestTexture* texture = Texture(4, 4, texels);
    TShader* shader = canvas->GetTextureShader(texture, 0);
    ASSERT_NE(shader, nullptr);
    canvas->DrawImage(20.0f, 12.0f, 24.0f, 16.0f, 0.0f, 0.0f, 1.0f, 1.0f, shader, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    const std::vector<uint32_t> pixels = Pixels();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(pixels, 20 + x, 12 + y), texels[y * 4 + x] & 0xFFFFFFu) << x << ", " << y;
    EXPECT_EQ(At(pixels, 19, 13), Black);
    EXPECT_EQ(At(pixels, 24, 13), Black);
    EXPECT_EQ(At(pixels, 21, 11), Black);
    EXPECT_EQ(At(pixels, 21, 16), Black);

    // The whole target, tinted by the colour.
    canvas->DrawFullScreenQuad(canvas->GetTextureShader(Texture(1, 1, {0xFFFFFFFFu}), 0),
                               TColor(0.0f, 0.0f, 1.0f, 1.0f));
    const std::vector<uint32_t> full = Pixels();
    EXPECT_EQ(At(full, 0, 0), 0x0000FFu);
    EXPECT_EQ(At(full, Width - 1, Height - 1), 0x0000FFu);
}

TEST_F(CanvasDrawTest, AFullScreenQuadOfATargetSizedTextureReadsBackTexelForPixel)
{
    // Every texel its own colour: red counts the columns, green the rows.
    std::vector<uint32_t> texels;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            texels.push_back(0xFF000040u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8);
    canvas->DrawFullScreenQuad(canvas->GetTextureShader(Texture(Width, Height, texels), 0),
                               TColor(1.0f, 1.0f, 1.0f, 1.0f));
    const std::vector<uint32_t> pixels = Pixels();
    // No row or column moves by one, none wraps round from the far edge.
    int misplaced = 0;
    std::string first;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (At(pixels, x, y) != (texels[y * Width + x] & 0xFFFFFFu) && misplaced++ == 0)
                first = std::to_string(x) + ", " + std::to_string(y);
    EXPECT_EQ(misplaced, 0) << "first at " << first;
}

TEST_F(CanvasDrawTest, TexturedQuadsDrawAtTheFlush)
{
    TCanvasTestTexture* texture = Texture(1, 1, {0xFFFF0000u});
    TShader* shader = canvas->GetTextureShader(texture, 5);
    const TCanvasCorner a{8.0f, 8.0f, 0.0f, 0.0f}, b{24.0f, 8.0f, 1.0f, 0.0f}, c{24.0f, 24.0f, 1.0f, 1.0f},
        d{8.0f, 24.0f, 0.0f, 1.0f};
    canvas->DrawTexturedQuad(a, b, c, d, shader, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(At(Pixels(), 16, 16), Black);
    canvas->Flush();
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 16, 16), 0xFF0000u);
    EXPECT_EQ(At(pixels, 30, 16), Black);
}

// A repository load unloads the cluster, and the resource manager then
// releases every resource, the batches' meshes among them: the batches the
// canvas made when it began still draw afterwards.
TEST_F(CanvasDrawTest, BatchesDrawAfterAClusterUnloadReleasedEveryResource)
{
    resources->OnClusterUnload();
    canvas->OnClusterUnload();
    canvas->OnClusterLoad();
    canvas->DrawLine(8.0f, 5.0f, 56.0f, 5.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    TCanvasTestTexture* texture = Texture(1, 1, {0xFFFF0000u});
    const TCanvasCorner a{8.0f, 8.0f, 0.0f, 0.0f}, b{24.0f, 8.0f, 1.0f, 0.0f}, c{24.0f, 24.0f, 1.0f, 1.0f},
        d{8.0f, 24.0f, 0.0f, 1.0f};
    canvas->DrawTexturedQuad(a, b, c, d, canvas->GetTextureShader(texture, 5), TColor(1.0f, 1.0f, 1.0f, 1.0f));
    canvas->Flush();
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 30, 5), White);
    EXPECT_EQ(At(pixels, 16, 16), 0xFF0000u);
    EXPECT_EQ(At(pixels, 30, 16), Black);
}

TEST_F(CanvasDrawTest, ThreeDimensionalLinesGoThroughTheCamera)
{
    // A camera that halves x: clip space is the world at half its width.
    TMatrix camera(1.0f);
    camera.m[0] = 0.5f;
    manager->FindGlobalParameter(TName("TFinalMatrix"))->SetMatrix(&camera);
    canvas->DrawLine3D(TVector(-1.0f, 0.0f, 0.5f), TVector(1.0f, 0.0f, 0.5f), TColor(1.0f, 1.0f, 1.0f, 1.0f));
    canvas->DrawAxesAt(TVector(-1.0f, -0.5f, 0.5f), 0.5f);
    canvas->Flush();
    const std::vector<uint32_t> pixels = Pixels();
    // From a quarter to three quarters of the width, on the middle row.
    EXPECT_EQ(At(pixels, 20, Height / 2), White);
    EXPECT_EQ(At(pixels, 44, Height / 2), White);
    EXPECT_EQ(At(pixels, 12, Height / 2), Black);
    EXPECT_EQ(At(pixels, 52, Height / 2), Black);
    EXPECT_EQ(At(pixels, 32, Height / 2 - 2), Black);
    // The axes' red X runs right from (16, 36), the grey half left of it.
    EXPECT_EQ(At(pixels, 19, 36), 0xFF0000u);
    EXPECT_EQ(At(pixels, 13, 36), 0x808080u);
}

TEST_F(CanvasDrawTest, VerticesOutsideAnOpenSceneDrawNothing)
{
    render.sceneOpen = 0;
    canvas->DrawLine(0.0f, 5.0f, 64.0f, 5.0f, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    canvas->SetApertureSize(64.0f, 48.0f, 0);
    EXPECT_EQ(LogLines("TDxCanvasManager::_SetApertureSize(): error: render data but not in render begin").size(),
              1u);
    render.sceneOpen = 1;
    canvas->Flush();
    EXPECT_EQ(At(Pixels(), 30, 5), Black);
    EXPECT_EQ(drawCounters.dynamicBatches, 0);
}

} // namespace
