// A second program that ends by itself is noticed as soon as it has ended,
// so that a test waiting on it stops there: here its start-up script asks
// to quit before the main loop, as a quit request pending at the loop's
// first pass would.
#include "SecondProgram.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SecondProgramTest, AProgramThatEndsByItselfIsNoticedWithItsExitStatusAndItsLogsEnd)
{
    TSecondProgram program;
    program.Start("quit\n");
    ASSERT_TRUE(WaitUntil([&] { return program.Ended(); }, ProgramStateBound)) << program.Log();
    const std::string ending = program.Ending();
    EXPECT_EQ(ending.rfind("exit status 0; its log ends:\n", 0), 0u) << ending;
    EXPECT_NE(ending.find("TCommandquit::Execute(): quit"), std::string::npos) << ending;
    EXPECT_NE(ending.find("\"WinMain(): the end\" );\n"), std::string::npos) << ending;
    EXPECT_EQ(program.End(), 0);
}

TEST(SecondProgramTest, AProgramEndedByTheTestIsNotOneThatEndedByItself)
{
    TSecondProgram program;
    program.Start("");
    program.Kill();
    EXPECT_FALSE(program.Ended());
    EXPECT_EQ(program.End(), -1);
}

} // namespace
