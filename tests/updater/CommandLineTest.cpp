/*
 * Checks the two steps of command line handling: joining arguments into one text and splitting it
 * back, and parsing a text into the project name and arguments of g_UpdaterRun. Joining and
 * splitting must be exact inverses. Parsing stores both parts or neither.
 */
#include "updater/CommandLine.h"

#include "UpdaterFixture.h"
#include "updater/UpdaterEntry.h"

namespace {

TEST(CommandLine, ArgumentsJoinAndSplitBackUnchanged)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string joined;
    } cases[] = {
        {{"timberfall", "-window", "x"}, "timberfall -window x"},
        {{"a b", "", "tab\there"}, "\"a b\" \"\" \"tab\there\""},
        {{"say \"hi\"", "back\\slash", "end\\", "end\\ space\\"}, "\"say \\\"hi\\\"\" back\\slash end\\ \"end\\ space\\\\\""},
        {{"\\\"quoted\\\""}, "\"\\\\\\\"quoted\\\\\\\"\""},
        {{}, ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.joined);
        EXPECT_EQ(__JoinCommandLine(test.arguments), test.joined);
        EXPECT_EQ(__SplitCommandLine(test.joined), test.arguments);
    }
    // Runs of blanks outside quotes yield no empty arguments; only "" does.
    EXPECT_EQ(__SplitCommandLine("  a   b\t"), (std::vector<std::string>{"a", "b"}));
}

using ParseTest = UpdaterTest;

TEST_F(ParseTest, TheFirstBlankSeparatesTheProjectFromItsArguments)
{
    const struct
    {
        std::string text;
        std::string project;
        std::string arguments;
    } cases[] = {
        {"timberfall", "timberfall", ""},
        {"timberfall  -window", "timberfall", " -window"},
        {" timberfall -window", " timberfall -window", ""},
        {"timberfall a b c", "timberfall", "a b c"},
        {"", "", ""},
        {std::string(127, 'p') + " " + std::string(1023, 'a'), std::string(127, 'p'), std::string(1023, 'a')},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text.substr(0, 40));
        // Cleared so that no case passes on what an earlier one stored.
        g_UpdaterRun = TUpdaterRun();
        ASSERT_TRUE(__ParseCommandLine(test.text.c_str()));
        EXPECT_EQ(g_UpdaterRun.projectName, test.project);
        EXPECT_EQ(g_UpdaterRun.arguments, test.arguments);
    }
}

TEST_F(ParseTest, TextsPastTheLimitsAreRefusedWhole)
{
    const struct
    {
        std::string text;
        std::string logged;
    } cases[] = {
        {std::string(128, 'p') + " a", "Project name of 128 characters is too long (at most 127)"},
        {std::string(200, 'p'), "Project name of 200 characters is too long (at most 127)"},
        {"timberfall " + std::string(1024, 'a'), "Arguments of 1024 characters are too long (at most 1023)"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.logged);
        g_UpdaterRun = TUpdaterRun();
        EXPECT_FALSE(__ParseCommandLine(test.text.c_str()));
        // Even the part that fits is dropped: the third case has a valid project name.
        EXPECT_STREQ(g_UpdaterRun.projectName, "");
        EXPECT_STREQ(g_UpdaterRun.arguments, "");
        EXPECT_TRUE(LogHas(90, test.logged)) << LogText();
    }
}

} // namespace
