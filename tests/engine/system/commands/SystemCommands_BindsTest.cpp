/*
 * Exercises the commands that tie console texts or variables to key combinations, from making a
 * bind to listing, completing and removing it. Binds are made by sending lines through Run, then
 * read back from the command manager by index or as the printed lines of "bind.list". A bind holds
 * either texts, which key presses run, or a pointer to a variable. The indexes in the checks
 * depend on the order in which the binds were made and on how removal reorders them.
 */
#include "engine/system/SystemCommandFixture.h"
#include "engine/input/TInputBind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TestCommands;
using SystemCommandsBindsTest = SystemCommandTest;

// Copies the first count texts of a bind into a vector, so that a check compares number, order and
// content at once.
std::vector<std::string> Texts(const TCommandManager::TBind& bind)
{
    std::vector<std::string> texts;
    for (int i = 0; i < bind.count; ++i)
        texts.push_back(bind.texts[i].c_str());
    return texts;
}

TEST_F(SystemCommandsBindsTest, CommandBindAppendsTheTextsForTheKeyCombination)
{
    // The quotes keep "test.echo hi" together as one text, so this bind gets two texts and not
    // three.
    EXPECT_TRUE(Run("command.bind shift+F5 quit \"test.echo hi\"").empty());
    EXPECT_TRUE(Run("command.bind shift+F5 help").empty());

    ASSERT_EQ(manager->GetBindCount(), 2);
    const TCommandManager::TBind& bind = manager->GetBind(0);
    EXPECT_EQ(bind.inputFlags, TInputBind::FlagShift);
    // The function keys have consecutive ids in these tests: F1 is 59, F3 is 61, F4 is 62 and F5
    // is 63. The shift part is kept apart in inputFlags.
    EXPECT_EQ(bind.inputId, 63);
    EXPECT_EQ(Texts(bind), (std::vector<std::string>{"quit", "test.echo hi"}));
    // A null pointer here tells a bind of texts from one made by "command.toggle".
    EXPECT_EQ(bind.toggled, nullptr);
    // An existing bind of the same input stays.
    EXPECT_EQ(Texts(manager->GetBind(1)), std::vector<std::string>{"help"});
}

TEST_F(SystemCommandsBindsTest, BindsOfUnknownInputsOrOverlongTextsAreRefused)
{
    EXPECT_EQ(Run("command.bind Nothing quit"),
              std::vector<std::string>{"^Ierror: 'Nothing': undeclared buffered input"});
    // At 64 characters the text is one over the limit of 63 that the message names.
    const std::string longText(64, 'x');
    EXPECT_EQ(Run("command.bind F1 \"" + longText + "\""),
              std::vector<std::string>{"^Ierror: 'F1': not bound, commands longer than 63 characters"});
    EXPECT_EQ(manager->GetBindCount(), 0);
}

// A bind made by the command runs its texts in turn when its key is pressed.
TEST_F(SystemCommandsBindsTest, BoundTextsRunWhenTheKeyIsPressed)
{
    Run("command.bind ctrl+a \"test.echo one\" \"test.echo two\"");
    Lines().clear();
    // With two texts and three presses the third press starts over at the first text, giving one,
    // two, one. UpdateManager follows each MarkPressed, so the presses are handled one at a time.
    for (int press = 0; press < 3; ++press)
    {
        manager->MarkPressed(TInputBind::FlagCtrl, 30);
        manager->UpdateManager(0.0f);
    }
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"echo one", 0}, {"echo two", 0}, {"echo one", 0}}));
}

TEST_F(SystemCommandsBindsTest, CommandToggleBindsAVariable)
{
    EXPECT_TRUE(Run("command.toggle F1 test.int").empty());
    ASSERT_EQ(manager->GetBindCount(), 1);
    // The address is compared: the bind refers to the variable itself and not to a copy of its
    // value.
    EXPECT_EQ(manager->GetBind(0).toggled, &intVariable);
    EXPECT_EQ(manager->GetBind(0).inputId, 59);

    EXPECT_EQ(Run("command.toggle F1 test.nothing"),
              std::vector<std::string>{"^Ierror: 'test.nothing': undeclared variable"});
    EXPECT_EQ(Run("command.toggle F1"),
              std::vector<std::string>{"^Ierror: command does not take 1 parameter (2 expected)"});
    // The count is still 1, so neither of the two failed commands left a bind behind.
    EXPECT_EQ(manager->GetBindCount(), 1);
}

// A toggle shows the variable and its value, a single text the text, and
// several texts one line each; the filter looks at what the bind does.
TEST_F(SystemCommandsBindsTest, BindListShowsEachKindOfBind)
{
    Run("command.toggle F1 test.int");
    Run("command.bind shift+F5 help");
    Run("command.bind ctrl+x \"test.echo one\" \"test.echo two\"");

    EXPECT_EQ(Run("bind.list"), (std::vector<std::string>{"   ^FF1|150^.test.int (5)", "   ^Fshift+F5|150^Dhelp",
                                                          "   ^Fctrl+x", "      [0] ^Dtest.echo one",
                                                          "      [1] ^Dtest.echo two"}));
    // One matching text is enough to list the bind with all its texts: "two" occurs only in the
    // second, yet "test.echo one" is printed too.
    EXPECT_EQ(Run("bind.list two"),
              (std::vector<std::string>{"   ^Fctrl+x", "      [0] ^Dtest.echo one", "      [1] ^Dtest.echo two"}));
    EXPECT_EQ(Run("bind.list test.int"), std::vector<std::string>{"   ^FF1|150^.test.int (5)"});
    EXPECT_TRUE(Run("bind.list nothing").empty());
}

// Every bind of the input goes, whatever the case it is typed in.
TEST_F(SystemCommandsBindsTest, CommandUnbindRemovesEveryBindOfTheInput)
{
    Run("command.bind F2 help");
    Run("command.bind F3 quit");
    Run("command.toggle F2 test.int");
    Run("command.bind F4 quit");

    EXPECT_TRUE(Run("command.unbind f2").empty());
    // Both F2 binds are gone, the text bind and the toggle. A gap is filled with the last bind
    // instead of moving the others up, so F4 now stands before F3 and the order of creation is not
    // kept.
    ASSERT_EQ(manager->GetBindCount(), 2);
    EXPECT_EQ(manager->GetBind(0).inputId, 62); // F4 moved into the first place
    EXPECT_EQ(manager->GetBind(1).inputId, 61);

    Run("command.unbind all");
    EXPECT_EQ(manager->GetBindCount(), 0);
}

TEST_F(SystemCommandsBindsTest, CompletionsOfTheBindCommands)
{
    Run("command.bind F2 help");
    Run("command.toggle shift+F3 test.int");
    TCompletionList completions;
    TCompletionList descriptions;

    manager->GetCompletion("command.unbind ", completions, descriptions);
    // Two binds and the extra word "all" make three entries, expected in character order with
    // upper case before lower. Completions and descriptions are parallel lists, matched by index.
    ASSERT_EQ(completions.Count(), 3);
    EXPECT_STREQ(completions[0].c_str(), "command.unbind F2 ");
    EXPECT_STREQ(descriptions[0].c_str(), "\"help\" ");
    EXPECT_STREQ(completions[1].c_str(), "command.unbind all ");
    EXPECT_STREQ(descriptions[1].c_str(), "delete all binds");
    EXPECT_STREQ(completions[2].c_str(), "command.unbind shift+F3 ");
    EXPECT_STREQ(descriptions[2].c_str(), "[var] test.int");

    manager->GetCompletion("command.toggle F1 test.in", completions, descriptions);
    // The same lists held three entries before, so a count of 1 also shows that GetCompletion
    // replaces what it finds in them.
    ASSERT_EQ(completions.Count(), 1);
    EXPECT_STREQ(completions[0].c_str(), "command.toggle F1 test.int ");
}

} // namespace
