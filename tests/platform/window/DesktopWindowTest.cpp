// Windows on a real X server, where the window system reports every change
// back through its event queue.
#include "EnvironmentOverride.h"
#include "WindowFixture.h"
#include "XvfbServer.h"

#include <memory>

namespace {

class DesktopWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        display = std::make_unique<EnvironmentOverride>("DISPLAY", server.Display());
        driver = "x11";
        WindowTest::SetUp();
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }

    XvfbServer server;
    std::unique_ptr<EnvironmentOverride> display;
};

TEST_F(DesktopWindowTest, OwnChangesComingBackFromTheServerSendNothingMore)
{
    __SetSizeMoveSettleTime(50);
    HWND window = Create(WS_OVERLAPPEDWINDOW, 50, 60, 320, 200);
    ShowWindow(window, SW_SHOW);
    PumpFor(300);
    Take();

    SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    ExpectMessages(Take({WM_SIZE, WM_MOVE, WM_ENTERSIZEMOVE}), {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300)}},
                   window);
    PumpFor(300);
    EXPECT_TRUE(Take({WM_SIZE, WM_MOVE, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}).empty());

    SetWindowPos(window, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ExpectMessages(Take({WM_SIZE, WM_MOVE, WM_ENTERSIZEMOVE}), {{WM_MOVE, 0, MAKELPARAM(70, 80)}}, window);
    PumpFor(300);
    EXPECT_TRUE(Take({WM_SIZE, WM_MOVE, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}).empty());
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 70);
    EXPECT_EQ(outer.top, 80);
}

} // namespace
