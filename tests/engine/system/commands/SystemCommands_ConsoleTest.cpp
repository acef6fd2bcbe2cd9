/*
 * Checks the commands that print or change console state: the lists of commands, variables and
 * environment variables, the help texts and "environment.set". The tests send a line through Run
 * and compare the complete printed output, including column marks such as "|200" and colour codes
 * such as "^k". Output that follows the command manager's sets has its expected order worked out
 * by InSetOrder. Help completion goes through GetCompletion and has its order written out.
 */
#include "engine/system/SystemCommandFixture.h"
#include "core/system/TNameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TestCommands;
using SystemCommandsConsoleTest = SystemCommandTest;

// Lines keyed by the name they list, in the order of the names' values (the
// order of the command manager's sets).
std::vector<std::string> InSetOrder(std::vector<std::pair<const char*, std::string>> lines)
{
    // The names' values need not follow the alphabet, so sorting the texts themselves could give
    // another order than the command prints.
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return TName(a.first, 0) < TName(b.first, 0); });
    std::vector<std::string> texts;
    for (const auto& line : lines)
        texts.push_back(line.second);
    return texts;
}

TEST_F(SystemCommandsConsoleTest, CommandListFiltersVisibleCommandsByName)
{
    // The filter "test.e" occurs in both names, and the rows are passed through InSetOrder because
    // the order of the two is not fixed by their spelling.
    EXPECT_EQ(Run("command.list test.e"), InSetOrder({{"test.echo", "   test.echo|200^kecho parameters"},
                                                      {"test.exec", "   test.exec|200^kexec through the cache"}}));
    // Hidden commands are never listed.
    EXPECT_TRUE(Run("command.list test.hidden").empty());
    EXPECT_TRUE(Run("command.list manager.system").empty());
}

// With any count other than one, every visible command is listed.
TEST_F(SystemCommandsConsoleTest, CommandListWithTwoParametersListsEveryVisibleCommand)
{
    // The visible commands are counted at run time, so the test needs no change when a command is
    // added.
    int visible = 0;
    for (int i = 0; i < manager->GetCommandCount(); ++i)
        visible += manager->GetCommand(i)->flags == 0 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(Run("command.list test zzz").size()), visible);
    EXPECT_EQ(Run("command.list"), Run("command.list test zzz"));
}

// The colour tells never saved (l), modified (F) or default (k); the value
// is in script form, empty for a hexadecimal one.
TEST_F(SystemCommandsConsoleTest, VariablesListShowsStateAndScriptValue)
{
    EXPECT_EQ(Run("variables.list test.int"), std::vector<std::string>{"   test.int|320^k5"});
    // "set" changes two things at once, the value from 5 to 7 and the state from default to
    // modified, and the colour letter turns from k to F.
    Run("set test.int 7");
    EXPECT_EQ(Run("variables.list test.int"), std::vector<std::string>{"   test.int|320^F7"});
    EXPECT_EQ(Run("variables.list test.hex"), std::vector<std::string>{"   test.hex|320^l"});
    // A name is printed in quotes and a vector as four numbers with blanks between them, the same
    // form in which "command.save" writes them.
    EXPECT_EQ(Run("variables.list test.name"), std::vector<std::string>{"   test.name|320^k\"settings\""});
    EXPECT_EQ(Run("variables.list test.vector"), std::vector<std::string>{"   test.vector|320^k1 2 3 1"});
}

TEST_F(SystemCommandsConsoleTest, VariablesHelpShowsTheHelpText)
{
    EXPECT_EQ(Run("variables.help test.fl"), std::vector<std::string>{"   test.float|320^kfloat test variable"});
}

// The filter looks at the values.
TEST_F(SystemCommandsConsoleTest, EnvironmentListFiltersByValue)
{
    // Searching for "version" finds nothing although a variable has that name, because the filter
    // is compared with its value, "0.99.15".
    EXPECT_TRUE(Run("environment.list version").empty());
    EXPECT_EQ(Run("environment.list 0.99"), std::vector<std::string>{"   version|200^k0.99.15"});
}

TEST_F(SystemCommandsConsoleTest, EnvironmentSetEntersAKeptVariable)
{
    EXPECT_TRUE(Run("environment.set greeting hello").empty());
    EXPECT_EQ(Run("environment.list hello"), std::vector<std::string>{"   greeting|200^khello"});
    // The reference $(greeting) is replaced before the command runs, so "test.echo" receives
    // "hello" as its parameter.
    EXPECT_EQ(Run("test.echo $(greeting)"), std::vector<std::string>{"echo hello"});
    // Both the variable's name and its value must be in the kept store of the name manager; a
    // negative result from Find would mean that the entry is absent.
    EXPECT_GE(g_NameManager->KeptStore().Find(static_cast<int32_t>(TName("greeting").Value())), 0);
    EXPECT_GE(g_NameManager->KeptStore().Find(static_cast<int32_t>(TName("hello").Value())), 0);

    // Setting an existing variable again replaces its value, and the next expansion already uses
    // the new one.
    Run("environment.set greeting bye");
    EXPECT_EQ(Run("test.echo $(greeting)"), std::vector<std::string>{"echo bye"});
}

TEST_F(SystemCommandsConsoleTest, HelpPrintsTheLongHelpOrThatTheCommandIsUndeclared)
{
    EXPECT_EQ(Run("help command.list"), std::vector<std::string>{"List all console commands."});
    EXPECT_EQ(Run("help nothing.here"), std::vector<std::string>{"^Ierror: 'nothing.here': undeclared command"});
}

TEST_F(SystemCommandsConsoleTest, HelpCompletesVisibleCommandNames)
{
    TCompletionList completions;
    TCompletionList descriptions;
    manager->GetCompletion("help test.e", completions, descriptions);
    ASSERT_EQ(completions.Count(), 2);
    // A completion is the whole new line and not just the missing part, and the two blanks after
    // "help" belong to the expected text.
    EXPECT_STREQ(completions[0].c_str(), "help  test.echo");
    EXPECT_STREQ(descriptions[0].c_str(), "echo parameters");
    EXPECT_STREQ(completions[1].c_str(), "help  test.exec");
    EXPECT_STREQ(descriptions[1].c_str(), "exec through the cache");

    // A word that already names a command, and hidden commands, complete
    // nothing.
    manager->GetCompletion("help test.echo", completions, descriptions);
    // The lists still held two entries from the call above, so 0 also proves that GetCompletion
    // empties them when nothing fits.
    EXPECT_EQ(completions.Count(), 0);
    manager->GetCompletion("help test.hid", completions, descriptions);
    EXPECT_EQ(completions.Count(), 0);
}

} // namespace
