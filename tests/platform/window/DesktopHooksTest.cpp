/*
 * Checks that without a desktop the core's clipboard and error boxes stay apart from the window
 * system: text stays within the core, and reports go to standard error.
 */
#include "core/system/Clipboard.h"
#include "core/system/SystemServices.h"

#include "WindowFixture.h"

#include <string>

TEST_F(WindowTest, HeadlessTheCoreKeepsItsOwnClipboard)
{
    EXPECT_FALSE(__WindowSystemHasDesktop());
    // Two different texts, so that a write passing from one clipboard to the other would show.
    SDL_SetClipboardText("desktop");
    __SetClipboardTextW(u"engine \u20ac");
    EXPECT_EQ(std::u16string(__GetClipboardTextW()), u"engine \u20ac");
    char* held = SDL_GetClipboardText();
    EXPECT_STREQ(held, "desktop");
    SDL_free(held);
}

TEST_F(WindowTest, HeadlessAnErrorBoxGoesToStandardErrorAndDoesNotWait)
{
    ::testing::internal::CaptureStderr();
    // The byte 0xE9 must come out as it went in, with no conversion to UTF-8.
    __ShowErrorBox("Caption", "caf\xe9 text");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Caption]\ncaf\xe9 text\n");
}

// Headless, nothing installs a box for the core: a fatal error's report goes
// to standard error and to no desktop box.
TEST_F(WindowTest, HeadlessAnErrorBoxReachesNoDesktopBox)
{
    // Static, so that the lambda can count without capturing anything.
    static int shown = 0;
    __SetDesktopBoxShower([](const char*, const char*, int) {
        ++shown;
        return true;
    });
    ::testing::internal::CaptureStderr();
    __ShowErrorBox("Quellary engine", "Terminal error: 'the sky fell'");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Quellary engine]\nTerminal error: 'the sky fell'\n");
    EXPECT_EQ(shown, 0);
    // The box shower is set for the whole program, so it is taken out again for the tests that
    // follow.
    __SetDesktopBoxShower(nullptr);
}
