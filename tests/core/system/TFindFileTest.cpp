/*
 * Checks the wildcard matcher and the search built on it, which lists the entries of a single
 * folder in name order. First starts a search and drops the earlier one, Found tells whether there
 * is a match to read, and Next moves on. First and Next give 0 for a match and 1 for none. The
 * wide form runs the same kind of search with UTF-16 patterns and names.
 */
#include "core/system/TFindFile.h"

#include "PlatformFixture.h"
#include "core/system/FileAttributes.h"
#include "core/system/FileTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TWildcardCase
{
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(MatchWildcard, StarsQuestionMarksAndFinalDotStar)
{
    // A final ".*" also matches nothing at all, so "level.*" takes "level" but not "levels". In
    // "xabyabcd" the first star takes "x" and the second "yab". A question mark needs exactly one
    // character, so "a?c" refuses "ac".
    const TWildcardCase cases[] = {
        {"*.*", "noext", true},   {"*.*", "a.b.c", true},     {"*.*", ".", true},
        {"*", "anything", true},  {"*.data", "A.DATA", true}, {"*.data", "a.data.bak", false},
        {"a?c", "abc", true},     {"a?c", "ac", false},       {"*ab*cd", "xabyabcd", true},
        {"level.*", "level", true}, {"level.*", "levels", false}, {"", "", true},
        {"exact.txt", "Exact.TXT", true}, {"exact.txt", "exact.tx", false},
    };
    for (const TWildcardCase& test : cases)
        EXPECT_EQ(__MatchWildcard(test.pattern, test.name), test.matches) << test.pattern << " / " << test.name;
}

using TFindFileTest = PlatformTest;

// Uses the search up: the caller's object has no match left afterwards and needs a new First.
std::vector<std::string> Names(TFindFile& search)
{
    std::vector<std::string> names;
    for (; search.Found(); search.Next())
        names.push_back(search.Match().name);
    return names;
}

TEST_F(TFindFileTest, ListsTheMatchingEntriesOfOneFolderInNameOrder)
{
    fs::create_directories("dir/sub");
    std::ofstream("dir/b.txt") << "12345";
    std::ofstream("dir/A.TXT") << "1";
    std::ofstream("dir/c.dat") << "1";
    std::ofstream("dir/sub/d.txt") << "1";

    TFindFile search("dir/*.txt");
    // "d.txt" is absent because the search does not go down into "sub".
    EXPECT_EQ(Names(search), (std::vector<std::string>{"A.TXT", "b.txt"}));
    EXPECT_FALSE(search.Found());
    EXPECT_EQ(search.Next(), 1);

    // The same object is used again, now with a backslash as separator. A lone star also lists "."
    // and "..".
    ASSERT_EQ(search.First("dir\\*"), 0);
    EXPECT_EQ(Names(search), (std::vector<std::string>{".", "..", "A.TXT", "b.txt", "c.dat", "sub"}));
}

TEST_F(TFindFileTest, EachMatchCarriesAttributesTimesAndSize)
{
    fs::create_directory("dir");
    std::ofstream("dir/b.txt") << "12345";
    fs::create_directory("dir/sub");
    TFindFile search;
    ASSERT_EQ(search.First("dir/b.txt"), 0);
    EXPECT_EQ(search.Match().size, 5);
    EXPECT_EQ(search.Match().attributes, 0u);
    EXPECT_EQ(search.Match().writeTime, __GetFileTime("dir/b.txt", 0));
    // This is the tick count of the start of 1970, a lower bound that an unset time of 0 would
    // fail.
    EXPECT_GE(search.Match().accessTime, 116444736000000000);
    EXPECT_GE(search.Match().creationTime, 116444736000000000);
    EXPECT_EQ(search.Next(), 1);

    ASSERT_EQ(search.First("dir/s?b"), 0);
    EXPECT_EQ(search.Match().attributes, static_cast<uint32_t>(FileAttributeFolder));
}

TEST_F(TFindFileTest, NothingMatchingGivesOneAndClosesTheEarlierSearch)
{
    std::ofstream("one.txt") << "1";
    TFindFile search("*.txt");
    ASSERT_TRUE(search.Found());
    EXPECT_EQ(search.First("*.none"), 1);
    EXPECT_FALSE(search.Found());
    // A missing folder and a pattern that ends in a slash count as no match and give the same 1.
    EXPECT_EQ(search.First("missing/*.*"), 1);
    EXPECT_EQ(search.First("trailing/"), 1);
}

TEST_F(TFindFileTest, WideSearchesGiveUtf16Names)
{
    std::ofstream("\u00e9t\u00e9.txt") << "1";
    TFindFileW search;
    ASSERT_EQ(search.First(u"*.TXT"), 0);
    EXPECT_EQ(std::u16string(search.Name()), u"\u00e9t\u00e9.txt");
    EXPECT_EQ(search.Next(), 1);
    // Past the last match the name is an empty string, not the earlier one.
    EXPECT_EQ(std::u16string(search.Name()), u"");
    EXPECT_EQ(search.First(u"*.none"), 1);
}

} // namespace
