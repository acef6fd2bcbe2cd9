/*
 * Checks printf-style formatting into three kinds of storage: a ring of buffers per thread, a
 * narrow buffer of the caller's and a UTF-16 one. __Format and __VFormat take turns in the same
 * ring, so a result lasts only until the ring comes round to its buffer again. Text that is too
 * long is cut and still terminated.
 */
#include "core/system/Format.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>

namespace {

TEST(Format, FormatsIntoTheRing)
{
    EXPECT_STREQ(__Format("%s(%d) : %s", "TName.cpp", 12, "abort"), "TName.cpp(12) : abort");
    EXPECT_STREQ(__Format("%08x", 0xA002ED75u), "a002ed75");
}

TEST(Format, TheNinthResultReusesTheFirstBuffer)
{
    // The ring holds eight buffers. The call for i = 8 writes over the "0" of the first, so
    // results[0] reads "8" while results[1] still reads "1".
    char* results[FormatRingSize + 1];
    for (int i = 0; i <= FormatRingSize; ++i)
        results[i] = __Format("%d", i);
    for (int i = 1; i < FormatRingSize; ++i)
        EXPECT_NE(results[i], results[0]);
    EXPECT_EQ(results[FormatRingSize], results[0]);
    EXPECT_STREQ(results[0], "8");
    EXPECT_STREQ(results[1], "1");
}

// Turns its arguments into a va_list for __VFormat. The result lies in the ring and so outlasts
// va_end.
char* FormatList(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char* result = __VFormat(format, arguments);
    va_end(arguments);
    return result;
}

TEST(Format, TheArgumentListFormSharesTheRing)
{
    char* first = __Format("%d", 0);
    for (int i = 1; i < FormatRingSize; ++i)
        FormatList("%d", i);
    char* ninth = FormatList("%s-%d", "list", 8);
    EXPECT_EQ(ninth, first);
    EXPECT_STREQ(ninth, "list-8");
}

TEST(Format, LongResultsAreCut)
{
    const std::string text(3000, 'w');
    EXPECT_EQ(strlen(__Format("%s", text.c_str())), 2047u);
    char buffer[FormatBufferSize];
    EXPECT_EQ(strlen(__FormatBuffer(buffer, "%s", text.c_str())), 1023u);
}

TEST(Format, EachThreadHasItsOwnRing)
{
    char* mine = __Format("main");
    char* theirs = nullptr;
    std::thread other([&] { theirs = __Format("worker"); });
    other.join();
    // The worker has ended by now, so its pointer is only compared and not read.
    EXPECT_NE(mine, theirs);
    EXPECT_STREQ(mine, "main");
}

TEST(FormatBuffer, ReturnsTheCallersBuffer)
{
    char buffer[FormatBufferSize];
    EXPECT_EQ(__FormatBuffer(buffer, "%.3f", 12.3456), buffer);
    EXPECT_STREQ(buffer, "12.346");
}

struct WideCase
{
    std::u16string expected;
    std::u16string actual;
};

// Formats into a local buffer and returns a copy as a string, so the table can hold many results
// at once.
std::u16string Wide(const char16_t* format, ...)
{
    char16_t buffer[FormatBufferWSize];
    va_list arguments;
    va_start(arguments, format);
    __VFormatW(buffer, FormatBufferWSize, format, arguments);
    va_end(arguments);
    return buffer;
}

TEST(FormatBufferW, FollowsTheWidePrintfConventions)
{
    // In a wide format %s and %c take UTF-16 and %S, %C and %hs take narrow text. Width pads on
    // the left, so %5s makes "  abc", and a precision cuts, so %.2s makes "ab".
    const WideCase cases[] = {
        {u"Spieler 3", Wide(u"%s %d", u"Spieler", 3)},
        {u"narrow and wide", Wide(u"%S and %ls", "narrow", u"wide")},
        {u"narrow too", Wide(u"%hs too", "narrow")},
        {u"-42|2a|  7|7  |", Wide(u"%d|%x|%3u|%-3d|", -42, 42u, 7u, 7)},
        {u"1.50 001", Wide(u"%.2f %03d", 1.5, 1)},
        {u"12345678901", Wide(u"%I64d", static_cast<long long>(12345678901LL))},
        {u"\u00f6-x", Wide(u"%c-%C", u'\u00f6', 'x')},
        {u"[  abc][ab]", Wide(u"[%5s][%.2s]", u"abc", u"abc")},
        {u"100%", Wide(u"%d%%", 100)},
        {u"(null)", Wide(u"%s", static_cast<const char16_t*>(nullptr))},
        {u"\u0141\u00f3d\u017a", Wide(u"%s", u"\u0141\u00f3d\u017a")},
    };
    for (const WideCase& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(FormatBufferW, CutsAt2047Units)
{
    const std::u16string text(3000, u'q');
    char16_t buffer[FormatBufferWSize];
    EXPECT_EQ(__FormatBufferW(buffer, u"%s", text.c_str()), buffer);
    EXPECT_EQ(std::u16string(buffer).size(), 2047u);
}

} // namespace
