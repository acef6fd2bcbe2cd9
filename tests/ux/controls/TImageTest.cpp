// UX images as the canvas records them: one textured quad stretched over the
// rectangle, or three or nine slices whose end pieces keep a third of the
// texture's pixel size and show a third of the texture rectangle each.
#include "directx/render/CanvasFixture.h"
#include "engine/render/materials/TTexture.h"
#include "ux/controls/TImage.h"

#include <vector>

namespace
{

// A drawn piece: its rectangle and texture rectangle.
struct TPiece
{
    float left, top, right, bottom;
    float u0, v0, u1, v1;
};

class UXImageTest : public TDxCanvasManagerTest
{
protected:
    void SetUp() override
    {
        TDxCanvasManagerTest::SetUp();
        previousCanvas = g_CanvasManager;
        g_CanvasManager = &canvas;
        // End pieces of 10 x 20 pixels.
        texture.width = 30;
        texture.height = 60;
        texture.state = TResource::StateLoaded;
    }
    void TearDown() override
    {
        g_CanvasManager = previousCanvas;
        TDxCanvasManagerTest::TearDown();
    }

    // An image of the texture over the texture rectangle 0..0.75 in u and
    // 0.25..1 in v: thirds of 0.25 each.
    UX::TImage Image(int sliceMode)
    {
        UX::TImage image;
        image.SetTexture(&texture);
        image.sliceMode = sliceMode;
        image.textureRect[0] = 0.0f;
        image.textureRect[1] = 0.25f;
        image.textureRect[2] = 0.75f;
        image.textureRect[3] = 1.0f;
        return image;
    }

    std::vector<TCanvasVertex> Vertices() { return Held(TDxCanvasManager::BatchTriangles2D); }
    // The quads of the 2-D triangle batch, from their first and third corners.
    std::vector<TPiece> Pieces()
    {
        const std::vector<TCanvasVertex> vertices = Vertices();
        std::vector<TPiece> pieces;
        for (size_t k = 0; k + 6 <= vertices.size(); k += 6)
        {
            const TCanvasVertex& a = vertices[k];
            const TCanvasVertex& c = vertices[k + 2];
            pieces.push_back(TPiece{a.x, a.y, c.x, c.y, a.u, a.v, c.u, c.v});
        }
        return pieces;
    }
    void ExpectPieces(const std::vector<TPiece>& expected)
    {
        const std::vector<TPiece> drawn = Pieces();
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            const float got[8] = {drawn[i].left, drawn[i].top, drawn[i].right, drawn[i].bottom,
                                  drawn[i].u0,   drawn[i].v0,  drawn[i].u1,    drawn[i].v1};
            const float want[8] = {expected[i].left, expected[i].top, expected[i].right, expected[i].bottom,
                                   expected[i].u0,   expected[i].v0,  expected[i].u1,    expected[i].v1};
            for (int j = 0; j < 8; ++j)
                EXPECT_FLOAT_EQ(got[j], want[j]) << "piece " << i << ", value " << j;
        }
    }

    TTexture texture;
    const TColor white{1.0f, 1.0f, 1.0f, 1.0f};
    TCanvasManager* previousCanvas = nullptr;
};

TEST_F(UXImageTest, SettingATextureCopiesItsSize)
{
    UX::TImage image;
    EXPECT_EQ(image.reserved, 2);
    EXPECT_EQ(image.textureRect[2], 1.0f);
    image.SetTexture(&texture);
    EXPECT_EQ(image.pTexture, &texture);
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 60);
    image.SetTexture(nullptr);
    EXPECT_EQ(image.pTexture, nullptr);
    EXPECT_EQ(image.width, 30);
}

TEST_F(UXImageTest, AStretchedImageIsOneQuadOverItsTextureRectangle)
{
    UX::TImage image = Image(UX::TImage::SliceStretched);
    image.Draw(10.0f, 20.0f, 100.0f, 50.0f, TColor(1.0f, 0.5f, 0.0f, 1.0f));
    ExpectPieces({{10, 20, 110, 70, 0.0f, 0.25f, 0.75f, 1.0f}});
    // In the colour, through the textured 2-D shader with the texture.
    EXPECT_EQ(Vertices()[0].color, 0xFFFF7F00u);
    const TDxCanvasBatch& batch = canvas.GetBatch(TDxCanvasManager::BatchTriangles2D);
    EXPECT_EQ(batch.pMesh->pShader, shaders.FindShader(TName("Shader_canvas2d")));
    EXPECT_EQ(batch.pTexture, &texture);
}

TEST_F(UXImageTest, EndPiecesKeepAThirdOfTheTextureInPixels)
{
    const struct
    {
        int mode;
        float w, h;
        std::vector<TPiece> pieces;
    } cases[] = {
        // Stacked: 20 pixels at the top and the bottom.
        {UX::TImage::SliceVertical,
         100,
         90,
         {{10, 20, 110, 40, 0.0f, 0.25f, 0.75f, 0.5f},
          {10, 40, 110, 90, 0.0f, 0.5f, 0.75f, 0.75f},
          {10, 90, 110, 110, 0.0f, 0.75f, 0.75f, 1.0f}}},
        // Side by side: 10 pixels left and right.
        {UX::TImage::SliceHorizontal,
         100,
         90,
         {{10, 20, 20, 110, 0.0f, 0.25f, 0.25f, 1.0f},
          {20, 20, 100, 110, 0.25f, 0.25f, 0.5f, 1.0f},
          {100, 20, 110, 110, 0.5f, 0.25f, 0.75f, 1.0f}}},
        // Narrower than two side pieces: each half the width, showing 8/10
        // of its third; the middle is empty.
        {UX::TImage::SliceHorizontal,
         16,
         90,
         {{10, 20, 18, 110, 0.0f, 0.25f, 0.2f, 1.0f},
          {18, 20, 18, 110, 0.2f, 0.25f, 0.55f, 1.0f},
          {18, 20, 26, 110, 0.55f, 0.25f, 0.75f, 1.0f}}},
        // Nine slices smaller than the corners: every piece is drawn, the
        // corners at their size over each other.
        {UX::TImage::SliceNine,
         12,
         30,
         {{10, 20, 20, 40, 0.0f, 0.25f, 0.25f, 0.5f},
          {20, 20, 12, 40, 0.25f, 0.25f, 0.5f, 0.5f},
          {12, 20, 22, 40, 0.5f, 0.25f, 0.75f, 0.5f},
          {10, 40, 20, 30, 0.0f, 0.5f, 0.25f, 0.75f},
          {20, 40, 12, 30, 0.25f, 0.5f, 0.5f, 0.75f},
          {12, 40, 22, 30, 0.5f, 0.5f, 0.75f, 0.75f},
          {10, 30, 20, 50, 0.0f, 0.75f, 0.25f, 1.0f},
          {20, 30, 12, 50, 0.25f, 0.75f, 0.5f, 1.0f},
          {12, 30, 22, 50, 0.5f, 0.75f, 0.75f, 1.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.w << " x " << c.h);
        canvas.Flush();
        Image(c.mode).Draw(10.0f, 20.0f, c.w, c.h, white);
        ExpectPieces(c.pieces);
    }
}

TEST_F(UXImageTest, NoTextureAnEmptyRectangleOrAnUnknownModeDrawNothing)
{
    UX::TImage untextured = Image(UX::TImage::SliceStretched);
    untextured.pTexture = nullptr;
    untextured.Draw(10.0f, 20.0f, 100.0f, 50.0f, white);
    Image(UX::TImage::SliceNine).Draw(10.0f, 20.0f, 0.0f, 50.0f, white);
    Image(UX::TImage::SliceNine).Draw(10.0f, 20.0f, 100.0f, 0.0f, white);
    Image(4).Draw(10.0f, 20.0f, 100.0f, 50.0f, white);
    Image(-1).Draw(10.0f, 20.0f, 100.0f, 50.0f, white);
    EXPECT_TRUE(Vertices().empty());
}

} // namespace
