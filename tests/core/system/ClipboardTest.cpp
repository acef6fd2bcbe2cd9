/*
 * Stores clipboard text in one form and reads it back as both 8-bit and UTF-16 text. A null text
 * empties the clipboard, which differs from holding an empty string.
 */
#include "core/system/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Clipboard, AnEmptyClipboardHasNoText)
{
    __SetClipboardText(nullptr);
    EXPECT_EQ(__GetClipboardText(), nullptr);
    EXPECT_EQ(__GetClipboardTextW(), nullptr);
}

TEST(Clipboard, EightBitTextIsReadableInBothForms)
{
    __SetClipboardText("caf\xe9 \x80");
    ASSERT_NE(__GetClipboardText(), nullptr);
    EXPECT_STREQ(__GetClipboardText(), "caf\xe9 \x80");
    // In the Windows-1252 code page 0xE9 is U+00E9 and 0x80 is the euro sign, U+20AC.
    EXPECT_EQ(std::u16string(__GetClipboardTextW()), u"caf\u00e9 \u20ac");
}

TEST(Clipboard, Utf16TextLosesWhatTheCodePageLacksInTheEightBitForm)
{
    __SetClipboardTextW(u"\u20ac \u4e2d");
    EXPECT_EQ(std::u16string(__GetClipboardTextW()), u"\u20ac \u4e2d");
    // U+4E2D has no place in the code page and becomes '?'.
    EXPECT_STREQ(__GetClipboardText(), "\x80 ?");
    __SetClipboardTextW(u"");
    ASSERT_NE(__GetClipboardText(), nullptr);
    EXPECT_STREQ(__GetClipboardText(), "");
}

TEST(Clipboard, TheTextIsACopy)
{
    char text[] = "original";
    __SetClipboardText(text);
    text[0] = 'X';
    EXPECT_STREQ(__GetClipboardText(), "original");
}

} // namespace
