/*
 * Exercises the set and reset commands against the fixture's test variables: how text becomes a
 * typed value, when a variable counts as modified, and what is reported for unknown names. Most
 * tests pass a whole line to Run, which gives back the error lines. The position test instead
 * drives a TCommandProgram by hand, so that it can look at the cached position between the resolve
 * pass and the execution.
 */
#include "engine/system/SystemCommandFixture.h"
#include "engine/system/commands/TCommandProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TestCommands;
using SystemCommandsVariablesTest = SystemCommandTest;

// One line to run, the fixture variable it should change, and the complete value, type included,
// that the variable should then hold.
struct TSetCase
{
    const char* line;
    TVariable* variable;
    TVariableValue expected;
};

// Each value is read by the variable's type and stored as modified.
TEST_F(SystemCommandsVariablesTest, SetReadsTheValueByTheVariablesType)
{
    // The edge cases fix the parsing rules: 0xFFFFFFFF wraps to -1, "0x" without digits and the
    // word "twelve" both read as 0, and components left out of a vector become 0.
    const TSetCase cases[] = {
        {"set test.int 0x1F", &intVariable, TVariableValue::Int(31)},
        {"set test.int 0x", &intVariable, TVariableValue::Int(0)},
        {"set test.int -12", &intVariable, TVariableValue::Int(-12)},
        {"set test.int 0xFFFFFFFF", &intVariable, TVariableValue::Int(-1)},
        {"set test.int twelve", &intVariable, TVariableValue::Int(0)},
        {"set test.float 2.5", &floatVariable, TVariableValue::Float(2.5f)},
        {"set test.vector 4 5", &vectorVariable, TVariableValue::Float4(4, 5, 0, 0)},
        {"set test.vector 1 2 3 4", &vectorVariable, TVariableValue::Float4(1, 2, 3, 4)},
        {"set test.name device", &nameVariable, TVariableValue::Name(TName("device"))},
    };
    for (const TSetCase& test : cases)
    {
        // Several cases share one variable, so each begins with a reset; a modified flag left by
        // an earlier line could otherwise satisfy the last check.
        Reset();
        EXPECT_TRUE(Run(test.line).empty()) << test.line;
        // All fields are compared whatever the type, so the ones a type does not use must match
        // the expected value as well.
        const TVariableValue& value = test.variable->value;
        EXPECT_EQ(value.type, test.expected.type) << test.line;
        EXPECT_EQ(value.scalar.integer, test.expected.scalar.integer) << test.line;
        EXPECT_EQ(value.x, test.expected.x) << test.line;
        EXPECT_EQ(value.y, test.expected.y) << test.line;
        EXPECT_EQ(value.z, test.expected.z) << test.line;
        EXPECT_EQ(value.w, test.expected.w) << test.line;
        EXPECT_EQ(value.name, test.expected.name) << test.line;
        EXPECT_TRUE(test.variable->flags & TVariable::FlagModified) << test.line;
    }
}

TEST_F(SystemCommandsVariablesTest, SetRunsTheChangeHandler)
{
    Run("set test.handled 1");
    Run("set test.handled 1");
    // The second line sets the value the variable already has, and the handler still runs: it
    // counts sets, not differences.
    EXPECT_EQ(handledChanges, 2);
}

// Hexadecimal (and 64-bit) variables are not set by scripts.
TEST_F(SystemCommandsVariablesTest, SetLeavesAHexadecimalVariableAlone)
{
    // The refusal is silent: no error line comes back, and the value stays 255 instead of becoming
    // 16.
    EXPECT_TRUE(Run("set test.hex 0x10").empty());
    EXPECT_EQ(hexVariable.value.scalar.integer, 255);
    EXPECT_FALSE(hexVariable.flags & TVariable::FlagModified);
}

TEST_F(SystemCommandsVariablesTest, UndeclaredVariablesAreReported)
{
    EXPECT_EQ(Run("set test.nothing 1"), std::vector<std::string>{"^Ierror: 'test.nothing': undeclared variable"});
    EXPECT_EQ(Run("reset test.nothing"), std::vector<std::string>{"^Ierror: 'test.nothing': undeclared variable"});
}

TEST_F(SystemCommandsVariablesTest, ResetKeepsTheValueButNoLongerMarksIt)
{
    Run("set test.int 7");
    EXPECT_TRUE(Run("reset test.int").empty());
    // Only the flag is cleared; the 7 stays and no default value is put back.
    EXPECT_EQ(intVariable.value.ToInt(), 7);
    EXPECT_FALSE(intVariable.flags & TVariable::FlagModified);
}

// The resolve pass keeps the variable's position; a position that does not
// name the variable (a damaged compiled script) is looked up again.
TEST_F(SystemCommandsVariablesTest, SetUsesThePositionFoundByTheResolvePass)
{
    TCommandProgram program;
    program.Parse("set test.int 9");
    program.Resolve();
    const int position = manager->FindVariable(TName("test.int"));
    // Nothing has been executed yet, so the position checked next can only come from Resolve.
    ASSERT_EQ(program.Instructions().Count(), 1);
    EXPECT_EQ(program.Instructions()[0].cache[0], position);

    // A copy, so that the program's own instruction keeps its good position.
    TCommandInstruction damaged = program.Instructions()[0];
    // Three kinds of wrong position: a valid one that belongs to another variable, one below the
    // range, and one just past its end.
    for (int wrong : {position == 0 ? 1 : 0, -1, manager->GetVariableCount()})
    {
        Reset();
        damaged.cache[0] = wrong;
        // Calling the command directly leaves out Resolve, which would write the right position
        // back and hide the damage.
        manager->GetCommand(damaged.index)->Execute(damaged, 0);
        EXPECT_EQ(intVariable.value.ToInt(), 9) << wrong;
    }
}

TEST_F(SystemCommandsVariablesTest, SetCompletesVariableNamesWithTheirValues)
{
    // Makes test.int a modified variable, so that it is described as ^A7, while the untouched
    // test.handled shows its value as [0].
    Run("set test.int 7");
    TCompletionList completions;
    TCompletionList descriptions;
    manager->GetCompletion("set test.h", completions, descriptions);
    ASSERT_EQ(completions.Count(), 2);
    EXPECT_STREQ(completions[0].c_str(), "set test.handled ");
    EXPECT_STREQ(descriptions[0].c_str(), "[0]");
    EXPECT_STREQ(completions[1].c_str(), "set test.hex ");
    EXPECT_STREQ(descriptions[1].c_str(), "^l");

    manager->GetCompletion("set test.in", completions, descriptions);
    // The lists still held two entries from the call before, so a count of 1 shows that
    // GetCompletion replaces their contents.
    ASSERT_EQ(completions.Count(), 1);
    EXPECT_STREQ(descriptions[0].c_str(), "^A7");
    // Only the first parameter is a variable.
    manager->GetCompletion("set test.int ", completions, descriptions);
    // The trailing space ends the name and starts a second parameter, for which nothing is
    // offered.
    EXPECT_EQ(completions.Count(), 0);
}

} // namespace
