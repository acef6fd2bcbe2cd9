#include "core/system/Clipboard.h"
#include "core/system/SystemServices.h"

#include "WindowFixture.h"

#include <string>

TEST_F(WindowTest, HeadlessTheCoreKeepsItsOwnClipboard)
{
    EXPECT_FALSE(__WindowSystemHasDesktop());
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
    __ShowErrorBox("Caption", "caf\xe9 text");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Caption]\ncaf\xe9 text\n");
}
