/*
 * Checks the built-in console commands and the "command.save" variables against tables of expected
 * names, flags, values and help texts, then the handling of wrong parameter counts and the text
 * filter. The table tests look an entry up by name in the fixture's command manager and compare
 * the stored record with its row. The count test takes the other path: it sends whole lines
 * through Run and compares the printed lines. A command whose name, help or parameter count
 * changes needs the matching row changed too.
 */
#include "engine/system/commands/SystemCommands.h"

#include "engine/system/SystemCommandFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Expected registration of one command. Flags of 0 mark a command that "command.list" shows and 1
// a hidden one; the rows with 1 have empty help texts.
struct TCommandCase
{
    const char* name;
    int flags;
    const char* shortHelp;
    // This is the text "help" prints for the command, so "help command.list" answers "List all
    // console commands."
    const char* longHelp;
};

// Every built-in command, so that a unit dropped from the program is caught.
const TCommandCase BuiltInCommands[] = {
    {"manager.system.create", 1, "", ""},
    {"manager.system.activate", 1, "", ""},
    {"manager.initialize.add", 1, "", ""},
    {"manager.finalize.add", 1, "", ""},
    {"manager.update.add", 1, "", ""},
    {"manager.render.add", 1, "", ""},
    {"manager.render.inherit", 1, "", ""},
    {"manager.initialize", 1, "", ""},
    {"manager.begin", 1, "", ""},
    {"manager.end", 1, "", ""},
    {"manager.finalize", 1, "", ""},
    {"manager.list", 0, "list managers", "List engine managers."},
    {"command.list", 0, "list commands", "List all console commands."},
    {"variables.list", 0, "list variables", "List console variables."},
    {"variables.help", 0, "variables description", "Diaply description for console variables."},
    {"environment.list", 0, "list environment variables", "List all environment variables."},
    {"environment.set", 0, "set environment variable", "Set environment variable."},
    {"exec", 0, "execute file", "Execute command file."},
    {"terminate", 0, "terminate application immediately", "Terminate the application immediately."},
    {"set", 0, "set variable", "Set variable value."},
    {"reset", 0, "reset variable", "Reset variable value as default value."},
    {"help", 0, "help for commands", "Displays help for specific command."},
    {"command.save", 0, "save command volatiles", "Save command variables, command bindings and input actions."},
    {"system.directory", 1, "", ""},
    {"system.driver", 1, "", ""},
    {"compress", 0, "compress file", "Compress file."},
    {"script.rebuild", 0, "rebuild scripts", "Recompile scripts."},
    {"script.save", 0, "save script", "Save scripts."},
    {"script.load", 0, "load script", "Load scripts."},
    {"script.run", 0, "run script", "Run script function."},
    {"script.list", 0, "list script functions", "List script functions."},
    {"script.status", 0, "script status", "Script status."},
};

// Expected registration of one variable; the value is written as text and compared with the text
// of the stored name.
struct TVariableCase
{
    const char* name;
    const char* value;
    const char* help;
};

// Variables and command binds share the script "settings", so by default "command.save" puts both
// sections into one file, while start-up variables and input actions have scripts of their own.
const TVariableCase BuiltInVariables[] = {
    {"command.save.variables", "settings", "Filename used for variables for 'command.save' command."},
    {"command.save.startupvariables", "device", "Filename used for startup variables for 'command.save' command."},
    {"command.save.commandbinds", "settings", "Filename used for command bindings for 'command.save' command."},
    {"command.save.inputaction", "actions", "Filename used for input actions for 'command.save' command."},
};

using SystemCommandsTest = SystemCommandTest;

TEST_F(SystemCommandsTest, RegistersEveryBuiltInCommand)
{
    for (const TCommandCase& expected : BuiltInCommands)
    {
        const int index = manager->FindCommand(TName(expected.name));
        // The assertion ends the test at the first missing command, because a negative index must
        // not reach GetCommand. The mismatches below are only recorded, so the loop goes on to the
        // next row.
        ASSERT_GE(index, 0) << expected.name;
        const TCommand* command = manager->GetCommand(index);
        EXPECT_EQ(command->flags, expected.flags) << expected.name;
        EXPECT_STREQ(command->shortHelp, expected.shortHelp) << expected.name;
        // Help texts are compared character by character, so even a corrected spelling has to be
        // made in the table and in the command together.
        EXPECT_STREQ(command->longHelp, expected.longHelp) << expected.name;
    }
}

TEST_F(SystemCommandsTest, RegistersTheSaveVariables)
{
    for (const TVariableCase& expected : BuiltInVariables)
    {
        const int index = manager->FindVariable(TName(expected.name));
        ASSERT_GE(index, 0) << expected.name;
        const TVariable* variable = manager->GetVariable(index);
        EXPECT_EQ(variable->flags, 0) << expected.name;
        // The type is checked too, since the next line reads the name member, which holds the
        // value of a variable of this type.
        EXPECT_EQ(variable->value.type, TVariableValue::TypeName) << expected.name;
        EXPECT_STREQ(variable->value.name.asChar(), expected.value) << expected.name;
        EXPECT_STREQ(variable->help.asChar(), expected.help) << expected.name;
    }
}

// One console line and the message it must cause. The first word of the line is the command and
// the rest are counted: "environment.set name" has 1 parameter where 2 are expected.
struct TCountCase
{
    const char* line;
    const char* error;
};

// A wrong count prints one of the two messages and does nothing else.
TEST_F(SystemCommandsTest, WrongParameterCountsPrintTheExpectedCount)
{
    // A fixed count is reported as "parameter (N expected)" and a minimum as "parameters (at least
    // N expected)". The noun follows the kind of check and not the number, hence "2 parameter (1
    // expected)" but "1 parameters (at least 2 expected)".
    const TCountCase cases[] = {
        {"manager.system.create", "command does not take 0 parameter (1 expected)"},
        {"manager.system.activate a b", "command does not take 2 parameter (1 expected)"},
        {"manager.initialize.add", "command does not take 0 parameters (at least 1 expected)"},
        {"manager.render.inherit", "command does not take 0 parameter (1 expected)"},
        {"manager.initialize now", "command does not take 1 parameter (0 expected)"},
        {"manager.list all", "command does not take 1 parameter (0 expected)"},
        {"environment.set name", "command does not take 1 parameter (2 expected)"},
        {"exec", "command does not take 0 parameter (1 expected)"},
        {"terminate now", "command does not take 1 parameter (0 expected)"},
        {"set test.int", "command does not take 1 parameters (at least 2 expected)"},
        {"reset", "command does not take 0 parameters (at least 1 expected)"},
        {"help", "command does not take 0 parameter (1 expected)"},
        {"system.directory", "command does not take 0 parameter (1 expected)"},
        {"system.driver a", "command does not take 1 parameter (2 expected)"},
        {"compress a", "command does not take 1 parameter (2 expected)"},
        {"script.save", "command does not take 0 parameter (1 expected)"},
        {"script.load a b", "command does not take 2 parameter (1 expected)"},
        {"script.run", "command does not take 0 parameters (at least 1 expected)"},
    };
    for (const TCountCase& test : cases)
    {
        // The whole output is compared, so a second line, such as one from a command that ran
        // after its error, fails the case as well.
        const std::vector<std::string> expected = {std::string("^Ierror: ") + test.error};
        EXPECT_EQ(Run(test.line), expected) << test.line;
    }
    // The refused "manager.system.create" must not have made a system, and the refused "set
    // test.int" must have left the variable at its 5.
    EXPECT_EQ(system->SystemCount(), 0);
    EXPECT_EQ(TestCommands::intVariable.value.ToInt(), 5);
}

// The filter is a plain substring search that respects case: "d.l" is found across the dot of
// "command.list", while "List" is not found in it.
TEST(SystemCommandsFilterTest, EmptyFilterMatchesEverything)
{
    EXPECT_TRUE(SystemCommands::Contains("command.list", ""));
    EXPECT_TRUE(SystemCommands::Contains("command.list", "d.l"));
    EXPECT_FALSE(SystemCommands::Contains("command.list", "List"));
    EXPECT_FALSE(SystemCommands::Contains("", "a"));
}

} // namespace
