#include "engine/system/commands/ProcessCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProcessCommandLineTest : public ::testing::Test
{
protected:
    void TearDown() override { __SetProcessCommandLine(0, nullptr); }

    void SetArguments(const std::vector<const char*>& arguments)
    {
        kept = arguments;
        __SetProcessCommandLine(static_cast<int>(kept.size()), kept.data());
    }

    static std::string Line(int size = 1024)
    {
        std::vector<char> buffer(size);
        const int length = GetProcessCommandLine(buffer.data(), size);
        return length < 0 ? "<too long>" : std::string(buffer.data(), length);
    }

    std::vector<const char*> kept;
};

struct TLineCase
{
    std::vector<const char*> arguments;
    const char* line;
};

// Arguments with a blank keep it inside quotes, around the value where there
// is one.
TEST_F(ProcessCommandLineTest, JoinsTheArgumentsIntoOneLine)
{
    const TLineCase cases[] = {
        {{"./timberfall"}, "./timberfall"},
        {{"./timberfall", "windowed", "detaillevel=2"}, "./timberfall windowed detaillevel=2"},
        {{"/games/my timberfall", "name=a b"}, "\"/games/my timberfall\" name=\"a b\""},
        {{"timberfall", "name=\"a b\""}, "timberfall name=\"a b\""},
        {{"timberfall", ""}, "timberfall "},
    };
    for (const TLineCase& test : cases)
    {
        SetArguments(test.arguments);
        EXPECT_EQ(Line(), test.line);
    }
}

TEST_F(ProcessCommandLineTest, ALineThatDoesNotFitIsRefused)
{
    SetArguments({"timberfall", "windowed"});
    // 19 characters and the terminator.
    EXPECT_EQ(Line(20), "timberfall windowed");
    EXPECT_EQ(Line(19), "<too long>");
}

} // namespace
