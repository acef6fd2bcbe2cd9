/*
 * Checks an array of fixed capacity that holds its count, and the string built on it. Texts count
 * their terminating zero, so a capacity of 256 takes 255 characters. Going past the capacity ends
 * the program with a report that names the template instance, unless an append is told to
 * truncate. The tests with an element class count live objects to see that construction follows
 * the count.
 */
#include "core/system/templates/SArray.h"

#include "FatalMatcher.h"
#include "core/system/templates/SString.h"

#include <gtest/gtest.h>

#include <string>

// Outside the anonymous namespace, so that its type name is plain.
class TInputAction
{
public:
    TInputAction() { ++alive; }
    ~TInputAction() { --alive; }
    // Shared by all instances; the tests expect it to be 0 between them.
    static inline int alive = 0;
};

namespace {

TEST(SArray, TextOfCapacityMinusOneFits)
{
    SArray<char, 256, 0> text;
    const std::string longest(255, 'x');
    text.Set(longest.c_str());
    EXPECT_EQ(text.Count(), 256);
    EXPECT_EQ(std::string(text.Text()), longest);
}

TEST(SArrayDeath, TextOfCapacityIsFatal)
{
    SArray<char, 256, 0> text;
    const std::string tooLong(256, 'x');
    // 256 characters and the zero ask for a count of 257.
    EXPECT_FATAL(text.Set(tooLong.c_str()), "SArray<char,256,0>::SetCount", "count too big");
}

TEST(SArrayDeath, InstanceNamesInFatalReports)
{
    SArray<TInputAction, 128, 1> actions;
    EXPECT_FATAL(actions.SetCount(129), "SArray<class TInputAction,128,1>::SetCount", "count too big");
    SString<1024> string;
    // The string reports under the name of the array below it, and 16-bit characters appear as
    // wchar_t.
    EXPECT_FATAL(string.SetCount(1025), "SArray<char,1024,0>::SetCount", "count too big");
    SArray<char16_t, 64, 0> wide;
    EXPECT_FATAL(wide.SetCount(65), "SArray<wchar_t,64,0>::SetCount", "count too big");
}

TEST(SArray, NullTextGivesTheEmptyText)
{
    SArray<char, 16, 0> text;
    text.Set("abc");
    text.Set(nullptr);
    EXPECT_EQ(text.Count(), 1);
    EXPECT_STREQ(text.Text(), "");
}

TEST(SArray, AppendingToACountOfZeroAppendsToTheEmptyText)
{
    SArray<char, 16, 0> text;
    ASSERT_EQ(text.Count(), 0);
    // A new array has no terminator yet. The append must count one in, giving 4; the next append
    // overwrites that zero, so 4 + 2 gives 6.
    text.Append("abc");
    EXPECT_EQ(text.Count(), 4);
    EXPECT_STREQ(text.Text(), "abc");
    text.Append("de");
    EXPECT_EQ(text.Count(), 6);
    EXPECT_STREQ(text.Text(), "abcde");
}

TEST(SArray, TruncatingAppendCutsAtTheCapacity)
{
    SArray<char, 8, 0> text;
    text.Set("abcd");
    // Of six characters three fit: 4 + 3 + the zero make 8. A further append to the full text
    // changes nothing.
    text.Append("efghij", 1);
    EXPECT_EQ(text.Count(), 8);
    EXPECT_STREQ(text.Text(), "abcdefg");
    text.Append("more", 1);
    EXPECT_STREQ(text.Text(), "abcdefg");
}

TEST(SArrayDeath, AppendWithoutTruncationIsFatalPastTheCapacity)
{
    SArray<char, 8, 0> text;
    text.Set("abcd");
    // Would need 4 + 6 + 1 = 11 elements.
    EXPECT_FATAL(text.Append("efghij"), "SArray<char,8,0>::SetCount", "count too big");
}

TEST(SArray, SetRangeCopiesAPartOfAText)
{
    SArray<char, 32, 0> text;
    // Start, then length: index 7 is just behind the slash. A length of -1 takes the rest.
    text.SetRange("system/system", 7, 3);
    EXPECT_STREQ(text.Text(), "sys");
    text.SetRange("system/system", 7, -1);
    EXPECT_STREQ(text.Text(), "system");
    text.SetRange("abc", 5, -1); // a start past the end gives the empty text
    EXPECT_STREQ(text.Text(), "");
}

TEST(SArray, WideTextsFromWideAndEightBitTexts)
{
    SArray<char16_t, 32, 0> text;
    text.Set(u"Holz");
    EXPECT_EQ(text.Count(), 5);
    EXPECT_EQ(std::u16string(text.Text()), u"Holz");
    text.Append(u"f\u00e4ller");
    EXPECT_EQ(std::u16string(text.Text()), u"Holzf\u00e4ller");
    // The byte 0xe4 must widen as unsigned; with its sign extended it would become 0xffe4.
    text.Set("\xe4x"); // each byte becomes one unit
    EXPECT_EQ(std::u16string(text.Text()), u"\u00e4x");
}

TEST(SArray, ObjectElementsFollowTheCount)
{
    {
        SArray<TInputAction, 8, 1> actions;
        actions.SetCount(5);
        // Five, not eight: storage beyond the count holds no live objects. Lowering the count
        // destroys the surplus at once.
        EXPECT_EQ(TInputAction::alive, 5);
        actions.SetCount(2);
        EXPECT_EQ(TInputAction::alive, 2);
    }
    EXPECT_EQ(TInputAction::alive, 0);
}

TEST(SString, HoldsAText)
{
    SString<16> text("forest");
    EXPECT_STREQ(text.c_str(), "forest");
    EXPECT_EQ(text.Length(), 6);
    text = "log";
    // Count() includes the zero, Length() leaves it out.
    EXPECT_EQ(text.Count(), 4);
    EXPECT_EQ(SString<16>().Length(), 0);
}

} // namespace
