#include "engine/system/CommandLine.h"

#include "SystemCommandFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two of the variables the command line sets; sound_enabled stays missing,
// as in a program without sound.
TVariable s_Windowed("device_windowed", "windowed test variable", 4, TVariableValue::Int(0));
TVariable s_DetailLevel("device_detaillevel", "detail level test variable", 0, TVariableValue::Int(1));

class CommandLineTest : public SystemCommandTest
{
protected:
    void SetUp() override
    {
        SystemCommandTest::SetUp();
        s_Windowed.value = TVariableValue::Int(0);
        s_DetailLevel.value = TVariableValue::Int(1);
    }
    void TearDown() override
    {
        __SetProcessCommandLine(0, nullptr);
        SystemCommandTest::TearDown();
    }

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
TEST_F(CommandLineTest, JoinsTheArgumentsIntoOneLine)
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

TEST_F(CommandLineTest, ALineThatDoesNotFitIsRefused)
{
    SetArguments({"timberfall", "windowed"});
    // 19 characters and the terminator.
    EXPECT_EQ(Line(20), "timberfall windowed");
    EXPECT_EQ(Line(19), "<too long>");
}

// Each known name sets its variable (with its default when it has no
// value); unknown names, names with another case and names whose variable
// the program lacks are reported, and the other tokens still apply.
TEST_F(CommandLineTest, CommandLineCommandAppliesEachParameter)
{
    SetArguments({"./timberfall", "windowed", "Windowed", "detaillevel=abc", "sound_enabled=0", "bogus=1"});
    EXPECT_EQ(Run("commandline"), (std::vector<std::string>{
                                      "^Ierror: 'Windowed': undeclared command line parameter",
                                      "^Ierror: 'sound_enabled': undeclared command line parameter",
                                      "^Ierror: 'bogus': undeclared command line parameter",
                                  }));
    EXPECT_EQ(s_Windowed.value.ToInt(), 1);
    EXPECT_TRUE(s_Windowed.flags & TVariable::FlagModified);
    EXPECT_EQ(s_DetailLevel.value.ToInt(), 0);
}

TEST_F(CommandLineTest, ValuesAreDecimalAndDefaultsApplyWithoutOne)
{
    SetArguments({"./timberfall", "windowed=0", "detaillevel"});
    EXPECT_TRUE(Run("commandline").empty());
    EXPECT_EQ(s_Windowed.value.ToInt(), 0);
    EXPECT_EQ(s_DetailLevel.value.ToInt(), 5);
}

TEST_F(CommandLineTest, TheProgramsOwnPathChangesNothing)
{
    SetArguments({"windowed=7"});
    EXPECT_TRUE(Run("commandline").empty());
    EXPECT_EQ(s_Windowed.value.ToInt(), 0);
    EXPECT_FALSE(s_Windowed.flags & TVariable::FlagModified);
}

TEST_F(CommandLineTest, ALongCommandLineIsNotAppliedAtAll)
{
    const std::string padding(1020, 'x');
    SetArguments({"./timberfall", "windowed", padding.c_str()});
    EXPECT_EQ(Run("commandline"),
              std::vector<std::string>{"^Ierror: command line longer than 1023 characters, not applied"});
    EXPECT_EQ(s_Windowed.value.ToInt(), 0);
}

} // namespace
