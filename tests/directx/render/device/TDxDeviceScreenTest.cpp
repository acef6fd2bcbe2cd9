// The device's scissor rectangle, gamma ramp, window capture and the copy of
// pixel blocks into the back buffer.
#include "directx/render/DxDeviceFixture.h"
#include "directx/render/DxQuadPainter.h"

#include <cmath>

namespace {

using namespace DeviceVariables;

// Checks what the device does to pixels and to the gamma ramp by reading the results back. Drawing
// goes through TDxQuadPainter or the manager, and BackBuffer then returns the frame with the top
// row first, so pixel (x, y) is at y * Width + x. Ramp reads the gamma ramp from the device
// itself. Both need a device, so Start comes before them.
class TDxDeviceScreenTest : public DxDeviceTest
{
protected:
    void TearDown() override
    {
        // Gamma support and both gamma variables are set outside the fixture's own objects and
        // would otherwise carry over into the next test.
        D3D9Control::OfferFullScreenGamma(false);
        Store(gameGamma, TVariableValue::Int(5));
        Store(deviceGamma, TVariableValue::Float(1.0f));
        DxDeviceTest::TearDown();
    }
    std::vector<uint32_t> BackBuffer()
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(g_Dx.device, width, height);
        EXPECT_EQ(width, Width);
        EXPECT_EQ(height, Height);
        return pixels;
    }
    void ClearBlack()
    {
        const uint32_t black = 0xFF000000;
        manager->Clear(TDeviceManager::ClearColor, &black, 1.0f, 0);
    }
    D3DGAMMARAMP Ramp()
    {
        D3DGAMMARAMP ramp{};
        g_Dx.device->GetGammaRamp(0, &ramp);
        return ramp;
    }
};

TEST_F(TDxDeviceScreenTest, TheScissorRectangleRoundTripsAndClipsADraw)
{
    Start();
    // The four values are left, top, right and bottom, not a position and a size.
    manager->SetScissorRect(10, 20, 30, 45);
    float rect[4] = {};
    EXPECT_EQ(manager->GetScissorRect(rect), rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{10, 20, 30, 45}));

    ClearBlack();
    manager->EnableScissor(1);
    {
        TDxQuadPainter painter(g_Dx.device, Width, Height);
        // The quad covers the whole target, so a pixel that stays black was cut off by the scissor
        // rectangle.
        painter.Fill(-0.5f, -0.5f, Width - 0.5f, Height - 0.5f, 0xFFFFFFFF);
    }
    manager->EnableScissor(0);
    const std::vector<uint32_t> pixels = BackBuffer();
    // Samples lie on both sides of each edge. Left and top belong to the rectangle, right and
    // bottom do not: column 29 is white and column 30 is black.
    for (int y : {19, 20, 44, 45})
        for (int x : {9, 10, 29, 30})
        {
            const bool inside = x >= 10 && x < 30 && y >= 20 && y < 45;
            EXPECT_EQ(pixels[y * Width + x], inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
}

TEST_F(TDxDeviceScreenTest, SetGammaBuildsTheRampFromIOver256)
{
    // Without a device the call gives up with 3.
    EXPECT_EQ(manager->SetGamma(1.0f), 3);
    Start();
    D3D9Control::OfferFullScreenGamma(true);
    console.lines.clear();
    // A window only earns the console note. The call still returns 0 and the ramp is set, as the
    // entries below show.
    EXPECT_EQ(manager->SetGamma(1.0f), 0);
    EXPECT_EQ(console.lines, std::vector<std::string>{"gamma correction works only in full-screen mode."});
    const D3DGAMMARAMP ramp = Ramp();
    EXPECT_EQ(ramp.red[0], 0);
    // Entry i is (i / 256) ^ gamma * 65535, rounded. For 128 that is 32767.5, rounded up to 32768;
    // for 255 it is 65279, so the ramp ends short of 65535.
    EXPECT_EQ(ramp.red[128], 32768);
    EXPECT_EQ(ramp.green[128], 32768);
    EXPECT_EQ(ramp.blue[255], 65279);

    // game_gamma steps by a tenth around 5, which is 1.0.
    struct
    {
        int step;
        double gamma;
    } const steps[] = {{5, 1.0}, {3, 1.2}, {10, 0.5}};
    // The gamma is 1 + (5 - step) / 10, so a higher step gives a lower gamma and a brighter
    // picture. Step 10 gives 0.5 and an entry of 46340.
    for (const auto& s : steps)
    {
        gameGamma.SetInt(s.step);
        EXPECT_EQ(Ramp().red[128], static_cast<WORD>(std::pow(0.5, s.gamma) * 65535.0 + 0.5)) << s.step;
    }
}

TEST_F(TDxDeviceScreenTest, DeviceGammaSaysWhenTheDisplayTakesNoRamp)
{
    Start();
    console.lines.clear();
    deviceGamma.SetFloat(1.5f);
    // The windowed note comes first and the error follows, because the note does not stop the
    // attempt to set the ramp.
    EXPECT_EQ(console.lines, (std::vector<std::string>{"gamma correction works only in full-screen mode.",
                                                       "^Ierror: Gamma correction not supported."}));
    D3D9Control::OfferFullScreenGamma(true);
    console.lines.clear();
    deviceGamma.SetFloat(1.0f);
    EXPECT_EQ(console.lines, std::vector<std::string>{"gamma correction works only in full-screen mode."});
}

TEST_F(TDxDeviceScreenTest, CaptureWindowHoldsPaddedBottomUpRows)
{
    // An odd width makes the padding visible: 641 * 3 is 1923 bytes, rounded up to 1924, a
    // multiple of 4. A width of 640 gives 1920 and needs none.
    constexpr int OddWidth = 641;
    Store(size, TVariableValue::Float4(OddWidth, Height, 0.0f, 1.0f));
    Start();
    ASSERT_EQ(manager->GetWidth(), OddWidth);
    {
        TDxQuadPainter painter(g_Dx.device, OddWidth, Height);
        painter.Fill(-0.5f, -0.5f, OddWidth - 0.5f, Height / 2 - 0.5f, 0xFFFF0000);
        painter.Fill(-0.5f, Height / 2 - 0.5f, OddWidth - 0.5f, Height - 0.5f, 0xFF00FF00);
        // Drawn last, over both halves. The last column sits right before the padding byte, where
        // a wrong row length would show.
        painter.Fill(OddWidth - 1.5f, -0.5f, OddWidth - 0.5f, Height - 0.5f, 0xFF0000FF);
    }
    // The frame has to reach the window before the window can be captured.
    manager->Present();
    const uint8_t* pixels = manager->CaptureWindow();
    ASSERT_NE(pixels, nullptr);
    const int rowBytes = TDxDeviceManager::CaptureRowBytes(OddWidth);
    EXPECT_EQ(rowBytes, 1924);
    struct
    {
        int x;
        int y; // from the top
        uint8_t blue, green, red;
    } const cases[] = {
        {0, 0, 0, 0, 255},           {320, Height / 2 - 1, 0, 0, 255}, {0, Height / 2, 0, 255, 0},
        {320, Height - 1, 0, 255, 0}, {OddWidth - 1, 0, 255, 0, 0},    {OddWidth - 1, Height - 1, 255, 0, 0},
    };
    for (const auto& c : cases)
    {
        // The bottom row is stored first, so row y from the top is found at Height - 1 - y. Bytes
        // within a pixel run blue, green, red.
        const uint8_t* pixel = pixels + static_cast<size_t>(Height - 1 - c.y) * rowBytes + c.x * 3;
        EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{c.blue, c.green, c.red}))
            << c.x << "," << c.y;
    }
}

TEST_F(TDxDeviceScreenTest, CopyToBackBufferPlacesTheBlockInRowOrder)
{
    Start();
    const uint32_t source[] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006};
    struct
    {
        int height;
        uint32_t topLeft;
        // A negative height means the source rows run from the bottom up. With -2 the second row,
        // 4 5 6, lands on top, and the bottom right pixel becomes 3.
        uint32_t bottomRight;
    } const cases[] = {{2, 0x000001, 0x000006}, {-2, 0x000004, 0x000003}};
    for (const auto& c : cases)
    {
        ClearBlack();
        const TPixelBlock block{40, 30, 3, c.height, source};
        manager->CopyToBackBuffer(&block);
        EXPECT_TRUE(manager->HasCopyStaging());
        const std::vector<uint32_t> pixels = BackBuffer();
        EXPECT_EQ(pixels[30 * Width + 40], c.topLeft) << c.height;
        EXPECT_EQ(pixels[31 * Width + 42], c.bottomRight) << c.height;
        // The neighbours on all four sides stay black, so the block covers exactly columns 40 to
        // 42 and rows 30 to 31.
        EXPECT_EQ(pixels[30 * Width + 39], 0u);
        EXPECT_EQ(pixels[29 * Width + 40], 0u);
        EXPECT_EQ(pixels[32 * Width + 42], 0u);
        EXPECT_EQ(pixels[31 * Width + 43], 0u);
    }
    // A block over the corner is clipped to the back buffer.
    ClearBlack();
    // Only two columns and one row of this 3 x 2 block fit, which leaves the source values 1 and
    // 2.
    const TPixelBlock corner{Width - 2, Height - 1, 3, 2, source};
    manager->CopyToBackBuffer(&corner);
    const std::vector<uint32_t> pixels = BackBuffer();
    EXPECT_EQ(pixels[(Height - 1) * Width + Width - 2], 0x000001u);
    EXPECT_EQ(pixels[(Height - 1) * Width + Width - 1], 0x000002u);

    // A block without a source copies nothing and gives up the staging surface that earlier copies
    // kept.
    const TPixelBlock release{0, 0, 3, 2, nullptr};
    manager->CopyToBackBuffer(&release);
    EXPECT_FALSE(manager->HasCopyStaging());
}

} // namespace
