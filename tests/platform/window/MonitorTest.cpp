/*
 * Checks the monitor, display mode, full-screen and gamma calls on the headless driver. The
 * fixture starts the window system before each test and stops it afterwards, so handles and ramps
 * belong to one test. Expected sizes come from SDL or from the listed modes instead of fixed
 * numbers, because they depend on the display that the driver offers.
 */
#include "platform/window/Monitor.h"

#include "WindowFixture.h"

#include <string>

TEST_F(WindowTest, MonitorsAreTheDisplaysWithThePrimaryFirst)
{
    ASSERT_GE(__GetMonitorCount(), 1);
    HWND window = Create(WS_OVERLAPPEDWINDOW, 10, 10, 200, 100);
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    EXPECT_EQ(monitor, __GetMonitorOfDisplay(0));
    EXPECT_EQ(__GetDisplayOfMonitor(monitor), 0);

    MONITORINFOEXW info{};
    // The size tells the call which structure it gets; the larger one has room for the device name
    // checked below.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    SDL_Rect bounds;
    SDL_GetDisplayBounds(0, &bounds);
    EXPECT_EQ(info.rcMonitor.right - info.rcMonitor.left, bounds.w);
    EXPECT_EQ(info.rcMonitor.bottom - info.rcMonitor.top, bounds.h);
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY1");

    // Far from every screen: the nearest, the primary or none, as asked.
    const POINT far{-100000, -100000};
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONEAREST), monitor);
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTOPRIMARY), monitor);
    EXPECT_EQ(MonitorFromPoint(far, MONITOR_DEFAULTTONULL), nullptr);
    MONITORINFO plain{};
    // A size that matches no known structure must make the call fail.
    plain.cbSize = 7;
    EXPECT_FALSE(GetMonitorInfoA(monitor, &plain));
    plain.cbSize = sizeof(plain);
    EXPECT_FALSE(GetMonitorInfoA(nullptr, &plain));
}

TEST_F(WindowTest, DisplayModesAreListedAndTheCurrentOneIsAmongThem)
{
    const int count = __GetDisplayModeCount(0);
    ASSERT_GE(count, 1);
    DEVMODEW current{};
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(current.dmBitsPerPel, 32u);
    EXPECT_GT(current.dmDisplayFrequency, 0u);
    bool found = false;
    DEVMODEW mode{};
    // The index runs until the call fails, and the check inside keeps it below the reported count.
    for (DWORD i = 0; EnumDisplaySettingsW(u"\\\\.\\DISPLAY1", i, &mode); ++i)
    {
        EXPECT_LT(i, static_cast<DWORD>(count));
        found = found || (mode.dmPelsWidth == current.dmPelsWidth && mode.dmPelsHeight == current.dmPelsHeight);
    }
    EXPECT_TRUE(found);
    // The valid indexes are 0 to count - 1, so count itself is the first that fails.
    EXPECT_FALSE(EnumDisplaySettingsW(nullptr, static_cast<DWORD>(count), &mode));
    EXPECT_FALSE(EnumDisplaySettingsW(u"\\\\.\\DISPLAY9", 0, &mode));
}

TEST_F(WindowTest, FullScreenTakesTheModesSizeAndReturnsToTheWindow)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 30, 40, 320, 200);
    ShowWindow(window, SW_SHOW);
    // Drops the messages of creation and showing, so that the WM_SIZE below can only come from the
    // mode change.
    Take();
    DEVMODEW mode{};
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, 0, &mode));
    ASSERT_EQ(__SetFullScreenMode(window, &mode), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(__IsFullScreen(window));
    ExpectMessages(Take({WM_SIZE}),
                   {{WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight))}},
                   window);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, static_cast<LONG>(mode.dmPelsWidth));

    // A null mode leaves full screen and must bring back the size and position the window had
    // before.
    ASSERT_EQ(__SetFullScreenMode(window, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(__IsFullScreen(window));
    ExpectMessages(Take({WM_SIZE}), {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200)}}, window);
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
    // What the window system reported on the way is old news.
    Pump();
    EXPECT_TRUE(Take({WM_SIZE, WM_ENTERSIZEMOVE}).empty());
}

TEST_F(WindowTest, GammaRampIsKeptForThePresenterWhereTheDesktopCannotApplyIt)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    TGammaRamp ramp;
    // The result only says whether the presenter has to apply a ramp, and is false for the default
    // one; the ramp is filled in either way. The default is linear: entry i is i * 257, so 128
    // gives 32896 and 255 gives 65535.
    EXPECT_FALSE(__GetWindowGammaRamp(window, &ramp));
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.green[128], 128 * 257);
    EXPECT_EQ(ramp.blue[255], 65535);

    TGammaRamp dark;
    // Half the usual brightness: the last entry is 255 * 128 = 32640 instead of 65535.
    for (int i = 0; i < 256; ++i)
        dark.red[i] = dark.green[i] = dark.blue[i] = static_cast<WORD>(i * 128);
    HDC context = GetDC(window);
    ASSERT_TRUE(SetDeviceGammaRamp(context, &dark));
    TGammaRamp read;
    ASSERT_TRUE(GetDeviceGammaRamp(context, &read));
    ReleaseDC(window, context);
    EXPECT_EQ(read.green[255], 255 * 128);
    // The headless desktop has no gamma of its own.
    EXPECT_FALSE(__GetWindowGammaRamp(window, &ramp));
    EXPECT_EQ(ramp.blue[200], 200 * 128);
}
