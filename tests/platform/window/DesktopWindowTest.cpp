// Windows on a real X server, where the window system reports every change
// back through its event queue.
#include "EnvironmentOverride.h"
#include "WindowFixture.h"
#include "XvfbServer.h"
#include "core/system/SystemServices.h"

#include <memory>
#include <string>
#include <vector>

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

// A fatal error's report (its error box) goes to the desktop's box as well
// as to standard error; headless it goes to standard error only
// (DesktopHooksTest).
TEST_F(DesktopWindowTest, AFatalErrorsReportShowsInTheDesktopsBox)
{
    static std::vector<std::string> shown;
    __SetDesktopBoxShower([](const char* caption, const char* text, int style) {
        shown.push_back(std::to_string(style) + " [" + caption + "] " + text);
        return true;
    });
    ::testing::internal::CaptureStderr();
    __ShowErrorBox("Quellary engine", "Terminal error: 'the sky fell'");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Quellary engine]\nTerminal error: 'the sky fell'\n");
    EXPECT_EQ(shown, std::vector<std::string>{"16 [Quellary engine] Terminal error: 'the sky fell'"});
    __SetDesktopBoxShower(nullptr);
}

} // namespace
