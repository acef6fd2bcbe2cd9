/*
 * Checks the cursor calls against the state SDL reports: the display count that decides whether
 * the cursor shows, and the clip rectangle that becomes the window's mouse area.
 */
#include "platform/window/Cursor.h"

#include "platform/window/Monitor.h"
#include "WindowFixture.h"

TEST_F(WindowTest, CursorShowsWhileItsCountIsNotNegative)
{
    // The engine's loops: hide until negative, show until at least 2.
    int count;
    // Each call moves the count by one and returns the new value, so hiding ends at exactly -1 and
    // showing at exactly 2.
    do
        count = ShowCursor(FALSE);
    while (count >= 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    do
        count = ShowCursor(TRUE);
    while (count < 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    const struct
    {
        BOOL show;
        int count;
        int shown;
    } steps[] = {{FALSE, 1, SDL_ENABLE}, {FALSE, 0, SDL_ENABLE}, {FALSE, -1, SDL_DISABLE}, {TRUE, 0, SDL_ENABLE}};
    // Goes on from the count of 2 left by the loop above. The cursor still shows at 0 and is
    // hidden at -1.
    for (const auto& step : steps)
    {
        EXPECT_EQ(ShowCursor(step.show), step.count);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), step.shown);
    }
}

TEST_F(WindowTest, ClipCursorKeepsTheCursorInTheWindowUnderTheRectangle)
{
    HWND window = Create(WS_POPUP, 100, 100, 400, 300);
    ShowWindow(window, SW_SHOW);
    const RECT clip{150, 120, 350, 320};
    ASSERT_TRUE(ClipCursor(&clip));
    RECT held;
    ASSERT_TRUE(GetClipCursor(&held));
    EXPECT_EQ(held.left, 150);
    EXPECT_EQ(held.top, 120);
    EXPECT_EQ(held.right, 350);
    EXPECT_EQ(held.bottom, 320);
    // SDL wants the area relative to the window, while ClipCursor takes screen coordinates. With
    // the window at 100, 100 the left edge is 150 - 100 = 50, the top 120 - 100 = 20, and the
    // width 350 - 150 = 200.
    const SDL_Rect* area = SDL_GetWindowMouseRect(__GetSDLWindow(window));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->x, 50);
    EXPECT_EQ(area->y, 20);
    EXPECT_EQ(area->w, 200);
    EXPECT_EQ(area->h, 200);

    // Freed, the rectangle is the whole of the screens.
    ASSERT_TRUE(ClipCursor(nullptr));
    EXPECT_EQ(SDL_GetWindowMouseRect(__GetSDLWindow(window)), nullptr);
    GetClipCursor(&held);
    const RECT screens = __VirtualScreenRect();
    EXPECT_EQ(held.right - held.left, screens.right - screens.left);
    EXPECT_GT(screens.right - screens.left, 0);

    // A rectangle past the screens is cut to them.
    const RECT beyond{-100, -100, 50, 50};
    ClipCursor(&beyond);
    GetClipCursor(&held);
    EXPECT_EQ(held.left, screens.left);
    EXPECT_EQ(held.top, screens.top);
    ClipCursor(nullptr);
}
