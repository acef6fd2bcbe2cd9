/*
 * Starts and stops the window system under chosen environment variables and checks which SDL video
 * driver results, what a failed start logs, how nested starts count and where clipboard text
 * lives. The variables are set through scoped overrides before a start, because the driver is
 * picked from them at that moment. Where a real desktop is needed, a private X server is created
 * first, so that it outlives the window system connected to it.
 */
#include "platform/window/WindowSystem.h"

#include "core/system/Clipboard.h"
#include "core/system/LogFixture.h"
#include "EnvironmentOverride.h"
#include "platform/window/Window.h"
#include "XvfbServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The driver the system starts with for an environment.
std::string DriverFor(const char* driver, const std::string& display, const char* wayland)
{
    // The overrides hold through both start and stop and end on return, so one call's settings do
    // not reach the next.
    EnvironmentOverride named("SDL_VIDEODRIVER", driver);
    EnvironmentOverride x11("DISPLAY", display);
    EnvironmentOverride other("WAYLAND_DISPLAY", wayland);
    if (!__WindowSystemStart())
        return "<none>";
    // Copied before the stop, because the name belongs to SDL's running video system.
    const std::string chosen = SDL_GetCurrentVideoDriver();
    __WindowSystemStop();
    return chosen;
}

TEST(WindowSystem, UsesTheDesktopNamedByTheEnvironmentElseTheHeadlessDriver)
{
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    EXPECT_EQ(DriverFor("", "", ""), "offscreen");
    EXPECT_EQ(DriverFor("", server.Display(), ""), "x11");
    EXPECT_EQ(DriverFor("offscreen", server.Display(), ""), "offscreen");
    // Repeats the first case after a desktop was in use, so a driver kept from an earlier start
    // would show.
    EXPECT_EQ(DriverFor("", "", ""), "offscreen");
    EXPECT_FALSE(__WindowSystemRunning());
}

using WindowSystemLog = LogTest;

TEST_F(WindowSystemLog, AFailedStartAndAnUnknownClassAreLoggedWithTheirReasons)
{
    Unlock();
    EnvironmentOverride named("SDL_VIDEODRIVER", "no-such-driver");
    EXPECT_FALSE(__WindowSystemStart());
    // Read at once, since a later SDL call could replace the text that the log has to quote.
    const std::string reason = SDL_GetError();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_THAT(LogText(), ::testing::HasSubstr("\"__WindowSystemStart(): error: unable to start the video system: " +
                                                reason + "\""));
    EXPECT_THAT(LogText(),
                ::testing::HasSubstr("\"CreateWindowExW(): error: window class 'NoSuchClass' is not registered\""));
}

TEST(WindowSystem, StartsAreCounted)
{
    {
        EnvironmentOverride named("SDL_VIDEODRIVER", "offscreen");
        ASSERT_TRUE(__WindowSystemStart());
        ASSERT_TRUE(__WindowSystemStart());
        // Two starts less one stop leave one outstanding, so the system must still run.
        __WindowSystemStop();
        EXPECT_TRUE(__WindowSystemRunning());
        __WindowSystemStop();
        EXPECT_FALSE(__WindowSystemRunning());
        __WindowSystemStop();
        EXPECT_FALSE(__WindowSystemRunning());
    }
}

TEST(WindowSystem, OnADesktopTheCoreClipboardIsTheDesktops)
{
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    __SetClipboardText("kept by the engine");
    {
        EnvironmentOverride named("SDL_VIDEODRIVER", "x11");
        EnvironmentOverride x11("DISPLAY", server.Display());
        ASSERT_TRUE(__WindowSystemStart());
        EXPECT_TRUE(__WindowSystemHasDesktop());

        // Written to SDL as UTF-8 and also to the engine's own store, which the last check reads
        // after the stop: there the accented letter is the single byte 0xE9, and the Chinese
        // character, which has no such byte, is a question mark.
        __SetClipboardTextW(u"caf\u00e9 \u4e2d");
        char* held = SDL_GetClipboardText();
        EXPECT_STREQ(held, "caf\xc3\xa9 \xe4\xb8\xad");
        SDL_free(held);

        SDL_SetClipboardText("from the desktop \xe2\x82\xac");
        EXPECT_EQ(std::u16string(__GetClipboardTextW()), u"from the desktop \u20ac");
        // The narrow form of the same text: in Windows-1252 the euro sign is the byte 0x80.
        EXPECT_STREQ(__GetClipboardText(), "from the desktop \x80");
        __WindowSystemStop();
    }
    // Without the desktop the engine's own store serves again.
    EXPECT_STREQ(__GetClipboardText(), "caf\xe9 ?");
}

} // namespace
