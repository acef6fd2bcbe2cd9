/*
 * Checks two text splitters: one cuts a dotted name into its parts, the other cuts a command line
 * into name and value tokens and hands each to a callback. The callback here stores its arguments
 * in a global list, which Parse() empties before each run and returns as a copy. A second global
 * tells the callback which token to refuse.
 */
#include "core/system/TextParsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SplitDottedName, SplitsAtTheFirstTwoDots)
{
    char text[] = "a.b.c";
    char* first = nullptr;
    char* second = nullptr;
    __SplitDottedName(text, &first, &second);
    EXPECT_STREQ(first, "a");
    EXPECT_STREQ(second, "b");
}

TEST(SplitDottedName, WithoutADotOnlyTheFirstPartIsSet)
{
    char text[] = "abc";
    char* first = nullptr;
    // A pointer that is neither null nor the start of the text, so any write to the second result
    // shows. A caller must preset it.
    char* untouched = text + 1;
    char* second = untouched;
    __SplitDottedName(text, &first, &second);
    EXPECT_STREQ(first, "abc");
    EXPECT_EQ(second, untouched);
}

// An empty second part differs from an absent one: "command." sets the pointer, "command" leaves
// it alone.
TEST(SplitDottedName, ATrailingDotGivesAnEmptySecondPart)
{
    char text[] = "command.";
    char* first = nullptr;
    char* second = nullptr;
    __SplitDottedName(text, &first, &second);
    EXPECT_STREQ(first, "command");
    EXPECT_STREQ(second, "");
}

struct TToken
{
    std::string name;
    // Keeps a null value apart from an empty one: "windowed" passes null, "sound_enabled=" passes
    // "".
    bool hasValue;
    std::string value;
    int reserved;
    int index;

    bool operator==(const TToken&) const = default;
};

std::vector<TToken> tokens;
// Token indices start at 0, so -1 refuses nothing.
int refuseAt = -1;

// Stores the token before deciding, so a refused token is in the list too. The texts are copied
// because they may point into the line, which is gone once Parse() returns.
int Record(const char* name, const char* value, int reserved, int index)
{
    tokens.push_back({name, value != nullptr, value ? value : "", reserved, index});
    return index == refuseAt ? 1 : 0;
}

// Takes the line by value because the parser wants a writable buffer.
std::vector<TToken> Parse(std::string line, int* result = nullptr)
{
    tokens.clear();
    int r = __ParseGameCommandLine(line.data(), Record);
    if (result)
        *result = r;
    return tokens;
}

struct CommandLineCase
{
    const char* line;
    std::vector<TToken> expected;
};

void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << '\'' << c.line << '\'';
}

class ParseGameCommandLine : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(ParseGameCommandLine, Tokens)
{
    refuseAt = -1;
    int result = -1;
    EXPECT_EQ(Parse(GetParam().line, &result), GetParam().expected) << GetParam().line;
    EXPECT_EQ(result, 0);
}

// Each single space ends a token, so two in a row give an empty one that still takes an index. The
// first '=' splits off the value, and quotes protect spaces but stay in the text.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseGameCommandLine,
    ::testing::Values(
        CommandLineCase{"windowed detaillevel=2", {{"windowed", false, "", 0, 0}, {"detaillevel", true, "2", 0, 1}}},
        CommandLineCase{"game name=\"a b=c\"", {{"game", false, "", 0, 0}, {"name", true, "\"a b=c\"", 0, 1}}},
        CommandLineCase{"a  b", {{"a", false, "", 0, 0}, {"", false, "", 0, 1}, {"b", false, "", 0, 2}}},
        CommandLineCase{"x=1=2", {{"x", true, "1=2", 0, 0}}},
        CommandLineCase{"sound_enabled=", {{"sound_enabled", true, "", 0, 0}}},
        CommandLineCase{"", {{"", false, "", 0, 0}}},
        CommandLineCase{"\"C:\\Program Files\\game.exe\" windowed",
                        {{"\"C:\\Program Files\\game.exe\"", false, "", 0, 0}, {"windowed", false, "", 0, 1}}},
        CommandLineCase{"open \"unterminated quote", {{"open", false, "", 0, 0}, {"\"unterminated quote", false, "", 0, 1}}}));

TEST(ParseGameCommandLineRefusal, StopsAtTheFirstRefusedToken)
{
    refuseAt = 1;
    int result = -1;
    const auto seen = Parse("one two three", &result);
    // Put back before the assertions, since a failing ASSERT leaves the test at once.
    refuseAt = -1;
    EXPECT_EQ(result, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].name, "two");
}

} // namespace
