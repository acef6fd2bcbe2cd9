// What GDI draws into the device's window reaches the window through the
// device: at the window's thread's next GdiFlush, else in place of the next
// presented frame.
#include "D3D9Fixture.h"
#include "platform/window/Gdi.h"
#include "platform/window/Monitor.h"

#include <thread>

namespace {

// Draws into the window with GDI and reads back what the window shows, to tell when the drawing
// replaces the device's frame.
class WindowPictureTest : public D3D9Test
{
protected:
    // A red block in the window's context, at (x, y), 8 x 4.
    void DrawBlock(HDC context, int x, int y)
    {
        // The block is filled in a memory context and reaches the window by a single BitBlt.
        HDC memory = CreateCompatibleDC(context);
        HBITMAP bitmap = CreateCompatibleBitmap(context, 8, 4);
        SelectObject(memory, bitmap);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all{0, 0, 8, 4};
        FillRect(memory, &all, red);
        BitBlt(context, x, y, 8, 4, memory, 0, 0, SRCCOPY);
        DeleteObject(red);
        // The context goes before the bitmap, since GDI does not delete a bitmap that is still
        // selected into a context.
        DeleteDC(memory);
        DeleteObject(bitmap);
    }

    std::vector<uint32_t> Shown()
    {
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        EXPECT_TRUE(D3D9Control::ReadWindow(device, shown, width, height));
        // At() steps through the rows by clientWidth, so the picture read must have that width.
        EXPECT_EQ(width, clientWidth);
        return shown;
    }

    uint32_t At(const std::vector<uint32_t>& shown, int x, int y) { return Rgb(shown[y * clientWidth + x]); }
};

TEST_F(WindowPictureTest, DrawnOnTheWindowsThreadItShowsAtItsFlushTopRowOnTop)
{
    HDC context = GetDC(window);
    ASSERT_NE(context, nullptr);
    // A green frame gives the window a known colour that neither the red block nor the black rest
    // can be mistaken for.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0xFF, 0), 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    DrawBlock(context, 2, 1);
    EXPECT_EQ(At(Shown(), 2, 1), 0x00FF00u) << "batched until the flush";
    GdiFlush();
    const std::vector<uint32_t> shown = Shown();
    EXPECT_EQ(At(shown, 2, 1), 0xFF0000u);
    // The 8 x 4 block at (2, 1) covers x 2 to 9 and y 1 to 4. This is its last pixel; the next two
    // checks lie just right of it and just below it.
    EXPECT_EQ(At(shown, 9, 4), 0xFF0000u);
    EXPECT_EQ(At(shown, 10, 4), 0x000000u);
    EXPECT_EQ(At(shown, 2, 5), 0x000000u);
    EXPECT_EQ(At(shown, clientWidth - 1, clientHeight - 1), 0x000000u) << "the rest of the copy is black";
    ReleaseDC(window, context);
}

TEST_F(WindowPictureTest, DrawnByAnotherThreadItShowsInPlaceOfTheNextFrame)
{
    HDC context = GetDC(window);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0xFF, 0), 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::thread drawer([&] { DrawBlock(context, 0, 0); });
    // Joined first, so the drawing is known to be finished and the check below shows that it is
    // still held back.
    drawer.join();
    EXPECT_EQ(At(Shown(), 0, 0), 0x00FF00u) << "not shown before the window's thread shows it";

    // Presents on the window's thread. The green frame gives way to the GDI picture as a whole, so
    // (20, 20), outside the block, turns black.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> shown = Shown();
    EXPECT_EQ(At(shown, 0, 0), 0xFF0000u);
    EXPECT_EQ(At(shown, 20, 20), 0x000000u);

    // Shown once: the next present shows the frame again.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(At(Shown(), 0, 0), 0x00FF00u);
    ReleaseDC(window, context);
}

} // namespace
