/*
 * Checks the conversions between UTF-8, UTF-16 and the 8-bit system code page, and the change of
 * path separators. Much of it concerns buffer limits: every capacity includes the terminating
 * zero, and a text that does not fit leaves an empty one behind instead of a cut one.
 */
#include "core/system/WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideText, Utf16AndUtf8RoundTripEveryPlane)
{
    const char16_t wide[] = u"a\u00e9\u20ac\U0001F332";
    char narrow[16];
    // 1 + 2 + 3 + 4 bytes, without the terminator. Back in UTF-16 the tree needs a surrogate pair,
    // which makes 5 units.
    EXPECT_EQ(__Utf16ToUtf8(narrow, sizeof(narrow), wide), 10);
    EXPECT_STREQ(narrow, "a\u00e9\u20ac\U0001F332");
    char16_t back[8];
    EXPECT_EQ(__Utf8ToUtf16(back, 8, narrow), 5);
    EXPECT_EQ(std::u16string(back), std::u16string(wide));
}

TEST(WideText, ConvertersNeverWritePastTheirBuffer)
{
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(__Utf16ToUtf8(narrow, 4, u"\u00e9\u00e9"), -1); // needs 5 bytes
    EXPECT_EQ(narrow[0], 0);
    char16_t wide[3];
    EXPECT_EQ(__Utf8ToUtf16(wide, 3, "abc"), -1);
    EXPECT_EQ(wide[0], 0);
    // Two units and the terminator fill the buffer exactly.
    EXPECT_EQ(__Utf8ToUtf16(wide, 3, "\U0001F332"), 2);
    EXPECT_NE(__ToWide(wide, 3, "abc", -1), 0);
    EXPECT_EQ(__ToWide(wide, 3, "abc", 2), 0);
    EXPECT_EQ(std::u16string(wide), u"ab");
}

TEST(WideText, MalformedInputBecomesTheReplacementCharacter)
{
    char16_t wide[8];
    // 0xff can start no sequence, and 0xc3 lacks its second byte. The literal is split so that the
    // 'b' is not read as part of the hex escape.
    __Utf8ToUtf16(wide, 8, "a\xff" "b\xc3");
    EXPECT_EQ(std::u16string(wide), u"a\ufffdb\ufffd");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    char narrow[8];
    __Utf16ToUtf8(narrow, 8, lone);
    EXPECT_STREQ(narrow, "a\xef\xbf\xbd" "b");
}

TEST(WideText, TheSystemCodePageIsWindows1252)
{
    // 0x81 has no character in this code page and passes through as U+0081, both ways. U+4E00
    // cannot be expressed and becomes '?'.
    char16_t wide[8];
    ASSERT_EQ(__ToWide(wide, 8, "\x80\x8a\xe9\x81", -1), 0);
    EXPECT_EQ(std::u16string(wide), u"\u20ac\u0160\u00e9\u0081");
    char narrow[8];
    ASSERT_EQ(__ToNarrow(narrow, 8, u"\u20ac\u0160\u00e9\u0081\u4e00"), 0);
    EXPECT_STREQ(narrow, "\x80\x8a\xe9\x81?");
}

TEST(WideText, ToWideCharGivesTheWholeTextOrTheEmptyText)
{
    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(__ToWideChar(wide, 4, "\x80" "ab"), wide);
    EXPECT_EQ(std::u16string(wide), u"\u20acab");
    // Text and terminator need 5 characters: the empty text, nothing past it.
    wide[1] = u'y';
    EXPECT_EQ(std::u16string(__ToWideChar(wide, 4, "abcd")), u"");
    EXPECT_EQ(wide[1], u'y');
    EXPECT_EQ(std::u16string(__ToWideChar(wide, 4, nullptr)), u"");
}

// With no room even for a terminator, nothing may be written, yet the buffer is still returned.
TEST(WideText, ToWideCharWithCapacityZeroLeavesTheBuffer)
{
    char16_t wide[2] = {u'x', u'x'};
    EXPECT_EQ(__ToWideChar(wide, 0, "a"), wide);
    EXPECT_EQ(wide[0], u'x');
    EXPECT_EQ(wide[1], u'x');
}

TEST(WideText, BackslashesBecomeSlashes)
{
    char path[] = "data\\level\\a.data";
    __NativeSeparators(path);
    EXPECT_STREQ(path, "data/level/a.data");
}

} // namespace
