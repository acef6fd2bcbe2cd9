// Icons and the draw pass on the headless device, read back.
#include "game/frontend/TUIIcon.h"

#include "UIFixture.h"
#include "ux/UXDrawFixture.h"

#include "engine/input/TInputCursor.h"
#include "game/frontend/TUIItem.h"
#include "game/frontend/TUIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t IconBlack = 0x000000u;
constexpr uint32_t IconRed = 0xFF0000u;
constexpr uint32_t IconGreen = 0x00FF00u;
constexpr uint32_t IconBlue = 0x0000FFu;

// An item that draws its icon over its rectangle.
class TIconItem : public TUIItem
{
public:
    int Draw() override
    {
        icon->Draw(absolutePosition.x, absolutePosition.y, absolutePosition.x + size.x,
                   absolutePosition.y + size.y, 0, nullptr, 1.0f, 1.0f, 1.0f, effectiveOpacity, nullptr, 1.0f);
        return 0;
    }
    TUIIcon* icon = nullptr;
};

class TUIIconDrawTest : public UXDrawTest
{
protected:
    static TUIIcon Icon(TTexture* texture, int sliceMode, int frameCount = 1)
    {
        TUIIcon icon;
        icon.pNormal = texture;
        icon.sliceMode = sliceMode;
        icon.frameCount = frameCount;
        icon.aFrame[0] = 0;
        return icon;
    }
    // Draws the icon in state 0, white, and reads the frame back.
    std::vector<uint32_t> Drawn(TUIIcon& icon, float x0, float y0, float x1, float y1,
                                const TCanvasRect* clip = nullptr)
    {
        icon.Draw(x0, y0, x1, y1, 0, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, clip, 1.0f);
        canvas->Flush();
        return Pixels();
    }

    const std::vector<uint32_t> bands = {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u,
                                         0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu};
};

TEST_F(TUIIconDrawTest, ThreePartsAcrossKeepTheEndColumnsAtPixelSize)
{
    // Three times the texture's width over x 4..22.
    TUIIcon icon = Icon(Texture(6, 1, bands), TUIIcon::SliceAcross);
    const std::vector<uint32_t> pixels = Drawn(icon, 4.0f, 4.0f, 22.0f, 10.0f);
    const struct
    {
        int at;
        uint32_t color;
    } across[] = {{3, IconBlack}, {4, IconRed}, {5, IconRed}, {6, IconGreen},
                  {19, IconGreen}, {20, IconBlue}, {21, IconBlue}, {22, IconBlack}};
    for (const auto& p : across)
        EXPECT_EQ(At(pixels, p.at, 6), p.color) << "x " << p.at;
}

TEST_F(TUIIconDrawTest, ThreePartsDownAndInsetsReachBeyondTheRectangle)
{
    // Rows red, red, green, blue, blue with one texel of inset above and
    // below: the inner height is 3, so each end shows its inset and one
    // texel at pixel size.
    TUIIcon icon = Icon(Texture(1, 5, {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu}),
                        TUIIcon::SliceDown);
    icon.aInset[1] = 1.0f;
    icon.aInset[3] = 1.0f;
    const std::vector<uint32_t> pixels = Drawn(icon, 30.0f, 10.0f, 34.0f, 30.0f);
    const struct
    {
        int at;
        uint32_t color;
    } down[] = {{8, IconBlack}, {10, IconRed}, {12, IconGreen}, {27, IconGreen}, {30, IconBlue}, {31, IconBlack}};
    for (const auto& p : down)
        EXPECT_EQ(At(pixels, 32, p.at), p.color) << "y " << p.at;
    // The insets' rows, above and below the rectangle, are drawn.
    EXPECT_NE(At(pixels, 32, 9), IconBlack);
}

TEST_F(TUIIconDrawTest, AFrameCoversItsShareOfTheTextureAndTakesTheTint)
{
    // Four frames of one row each: red, green, blue, white.
    TUIIcon icon = Icon(Texture(1, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}), TUIIcon::SliceSingle, 4);
    icon.aFrame[0] = 2;
    icon.aFrame[3] = 3;
    std::vector<uint32_t> pixels = Drawn(icon, 8.0f, 8.0f, 16.0f, 16.0f);
    EXPECT_EQ(At(pixels, 8, 8), IconBlue);
    EXPECT_EQ(At(pixels, 15, 15), IconBlue);
    EXPECT_EQ(At(pixels, 16, 16), IconBlack);

    // The pressed state's white frame tinted red stays red.
    icon.Draw(20.0f, 8.0f, 28.0f, 16.0f, 3, nullptr, 1.0f, 0.0f, 0.0f, 1.0f, nullptr, 1.0f);
    canvas->Flush();
    pixels = Pixels();
    EXPECT_EQ(At(pixels, 24, 12), IconRed);

    // A frame index at or past the count, and a slice mode past 3, draw
    // nothing.
    Clear(0xFF000000u);
    icon.aFrame[0] = 4;
    pixels = Drawn(icon, 8.0f, 8.0f, 16.0f, 16.0f);
    EXPECT_EQ(At(pixels, 12, 12), IconBlack);
    icon.aFrame[0] = 0;
    icon.sliceMode = 4;
    pixels = Drawn(icon, 8.0f, 8.0f, 16.0f, 16.0f);
    EXPECT_EQ(At(pixels, 12, 12), IconBlack);
}

TEST_F(TUIIconDrawTest, PerStateTexturesWithoutFrames)
{
    TTexture* red = Texture(1, 1, {0xFFFF0000u});
    TTexture* green = Texture(1, 1, {0xFF00FF00u});
    TUIIcon icon = Icon(red, TUIIcon::SliceSingle, 0);
    icon.pMouseOver = green;
    icon.Draw(0.0f, 0.0f, 8.0f, 8.0f, 2, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, 1.0f);
    icon.Draw(10.0f, 0.0f, 18.0f, 8.0f, 1, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, 1.0f);
    icon.Draw(20.0f, 0.0f, 28.0f, 8.0f, 0, nullptr, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, 1.0f);
    canvas->Flush();
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 4, 4), IconGreen);
    EXPECT_EQ(At(pixels, 14, 4), IconBlack);
    EXPECT_EQ(At(pixels, 24, 4), IconRed);
}

TEST_F(TUIIconDrawTest, AClippedQuadIsCutWithItsTextureInProportion)
{
    // Red left half, green right half, over x 10..30 with the clip's left
    // edge at 20: only the green half shows, at full size.
    TUIIcon icon = Icon(Texture(2, 1, {0xFFFF0000u, 0xFF00FF00u}), TUIIcon::SliceSingle);
    const TCanvasRect clip{20.0f, 0.0f, 64.0f, 48.0f};
    std::vector<uint32_t> pixels = Drawn(icon, 10.0f, 10.0f, 30.0f, 20.0f, &clip);
    EXPECT_EQ(At(pixels, 15, 15), IconBlack);
    EXPECT_EQ(At(pixels, 20, 15), IconGreen);
    EXPECT_EQ(At(pixels, 29, 15), IconGreen);
    EXPECT_EQ(At(pixels, 30, 15), IconBlack);

    const TCanvasRect beside{40.0f, 0.0f, 64.0f, 48.0f};
    Clear(0xFF000000u);
    pixels = Drawn(icon, 10.0f, 10.0f, 40.0f, 20.0f, &beside);
    for (uint32_t pixel : pixels)
        ASSERT_EQ(pixel, IconBlack);
}

TEST_F(TUIIconDrawTest, TheCursorIsDrawnOverEveryRoot)
{
    // The screen is the target: the aperture the draw pass resets to.
    TUITestDevice screen;
    screen.width = Width;
    screen.height = Height;
    TDeviceManager* previousDevice = g_DeviceManager;
    g_DeviceManager = &screen;
    TUIManager* previous = g_UIManager;
    auto* ui = TrackedNew<TUIManager>();
    g_UIManager = ui;
    TUIIcon icon = Icon(Texture(1, 1, {0xFFFF0000u}), TUIIcon::SliceSingle);
    for (int i = 0; i < 2; ++i)
    {
        auto* root = TrackedNew<TIconItem>();
        root->icon = &icon;
        root->SetSize(TVector(40.0f, 40.0f, 0.0f, 1.0f));
        ui->roots.Add(root);
    }
    TInputCursor cursor;
    cursor.pTexture = Texture(1, 1, {0xFF00FF00u});
    cursor.width = 4.0f;
    cursor.height = 4.0f;
    cursor.hotSpotX = 0.0f;
    cursor.hotSpotY = 0.0f;
    cursor.position = TVector(10.0f, 10.0f, 0.0f, 1.0f);
    ui->pMouseCursor = &cursor;
    ui->RenderManager();
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 5, 5), IconRed);
    EXPECT_EQ(At(pixels, 11, 11), IconGreen);
    EXPECT_EQ(At(pixels, 20, 20), IconRed);
    TrackedDelete(ui);
    g_UIManager = previous;
    g_DeviceManager = previousDevice;
}

} // namespace
