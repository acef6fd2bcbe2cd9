/*
 * Checks small services of the platform: sleeping, the error box, the user name and the file
 * version text. The error box and the version text depend on globals, g_MessageBoxHook and
 * g_FileVersionText, so the tests that change them set them back at the end.
 */
#include "core/system/SystemServices.h"

#include "core/system/MessageBox.h"

#include <gtest/gtest.h>

#include <ctime>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

int64_t NowMilliseconds()
{
    timespec now;
    // The monotonic clock is not moved when the system time is set, so differences are true
    // durations.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TEST(SystemServices, SleepLastsAtLeastTheTruncatedMilliseconds)
{
    const int64_t start = NowMilliseconds();
    // 20.9 ms are cut to 20. There is no upper bound, because a busy machine may wake the thread
    // late.
    __Sleep(0.0209f);
    EXPECT_GE(NowMilliseconds() - start, 20);
    __Sleep(-1.0f); // returns at once
}

TEST(SystemServices, TheErrorBoxGoesToStandardError)
{
    testing::internal::CaptureStderr();
    __ShowErrorBox("Quellary engine", "Terminal error: 'x'");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Quellary engine]\nTerminal error: 'x'\n");
}

TEST(SystemServices, TheErrorBoxGoesToStandardErrorAndToTheMessageBoxHook)
{
    // Static, so that the hook can write to it without a capture.
    static std::string shown;
    g_MessageBoxHook = [](const char* caption, const char* text, int style) {
        shown = std::string(caption) + "|" + text + "|" + std::to_string(style);
        return true;
    };
    testing::internal::CaptureStderr();
    __ShowErrorBox("Quellary engine", "Terminal error: 'x'");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Quellary engine]\nTerminal error: 'x'\n");
    EXPECT_EQ(shown, "Quellary engine|Terminal error: 'x'|16");
    g_MessageBoxHook = nullptr;
}

TEST(SystemServices, TheUserNameIsTheLoginName)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, because a later getpwuid may overwrite the entry it returned.
    const std::string login = entry->pw_name;
    EXPECT_EQ(std::u16string(__GetUserName()), std::u16string(login.begin(), login.end()));
}

TEST(SystemServices, TheFileVersionIsCopiedWithinItsBuffer)
{
    const char* compiled = g_FileVersionText;
    char buffer[FileVersionSize + 4];
    // The marker just past the allowed size shows whether a long version text is written too far.
    buffer[FileVersionSize] = '#';
    EXPECT_STREQ(__GetFileVersion(buffer), "1.0.0.0");

    g_FileVersionText = "12345.67890.12345.67890";
    EXPECT_STREQ(__GetFileVersion(buffer), "12345.67890.123");
    EXPECT_EQ(buffer[FileVersionSize], '#');

    g_FileVersionText = nullptr;
    // Without a version text the result is "0" and not an empty string.
    EXPECT_STREQ(__GetFileVersion(buffer), "0");
    g_FileVersionText = compiled;
}

} // namespace
