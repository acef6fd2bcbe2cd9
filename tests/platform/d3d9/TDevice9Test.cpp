#include "D3D9Fixture.h"

namespace {

TEST_F(D3D9Test, ClearFillsEveryBackBufferPixelAndPresentShowsItInTheWindow)
{
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0x00, 0xFF, 0x00), 1.0f, 0),
              D3D_OK);
    for (uint32_t pixel : ReadBack())
        ASSERT_EQ(Rgb(pixel), 0x00FF00u);

    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(D3D9Control::ReadWindow(device, shown, width, height));
    EXPECT_EQ(width, clientWidth);
    EXPECT_EQ(height, clientHeight);
    for (uint32_t pixel : shown)
        ASSERT_EQ(Rgb(pixel), 0x00FF00u);
}

} // namespace
