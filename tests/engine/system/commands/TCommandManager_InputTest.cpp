/*
 * Drives the command manager through binds, toggles and text completion. A bind test adds entries,
 * marks an input and its modifier mask as pressed, and then calls UpdateManager, because marking
 * alone runs nothing; the effect is read from Lines() or from the value of a variable. The
 * completion tests hand over a text and read back two lists that run in parallel, together with
 * the prefix, word count and partial word recorded by the fixture's completer.
 */
#include "engine/system/commands/TCommandManager.h"

#include "engine/system/CommandFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using TCommandManagerInputTest = CommandTest;
using namespace TestCommands;

// Modifier masks in the form AddBind and MarkPressed take them. They are separate bits, so a press
// can carry both at once.
constexpr uint32_t Shift = 1;
constexpr uint32_t Ctrl = 4;
constexpr int32_t KeyF = 33;

// Removes every bind while the binds run.
class TCommandtest_unbind : public TCommand
{
public:
    // Registered with an underscore, while the bind text further down calls it as test.unbind.
    TCommandtest_unbind() : TCommand("test_unbind", "unbind all", "", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        // Commands are also called in a preparing pass with resolve set. Acting there would empty
        // the table before the command is really run.
        if (!resolve)
            g_CommandManager->RemoveAllBinds();
    }
} s_Unbind;

std::vector<std::string> Texts(const TCompletionList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(list[i].c_str());
    return texts;
}

TEST_F(TCommandManagerInputTest, ABindRunsItsTextsInTurnOnePerPress)
{
    const char* texts[] = {"test.echo first", "test.echo second"};
    // Three presses of a bind with two texts run text 0, text 1 and text 0 again, so the position
    // wraps and is kept between updates.
    ASSERT_EQ(manager->AddBind(Shift, KeyF, 0, texts, 2), TCommandManager::BindAdded);
    for (int press = 0; press < 3; ++press)
    {
        // The extra bit 0x40 is not in the bind's mask and must not stop the match, unlike an
        // additional Ctrl, which does.
        manager->MarkPressed(Shift | 0x40, KeyF);
        manager->UpdateManager(0.0f);
        manager->UpdateManager(0.0f); // nothing pressed: nothing runs
    }
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"echo first", 0}, {"echo second", 0}, {"echo first", 0}}));
}

TEST_F(TCommandManagerInputTest, OnlyTheSameInputWithTheSameModifiersPressesABind)
{
    const char* texts[] = {"test.echo pressed"};
    manager->AddBind(Shift, KeyF, 0, texts, 1);
    // Three near misses: the modifier is absent, a second modifier is held, and the input id is
    // one too high.
    manager->MarkPressed(0, KeyF);
    manager->MarkPressed(Shift | Ctrl, KeyF);
    manager->MarkPressed(Shift, KeyF + 1);
    manager->UpdateManager(0.0f);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TCommandManagerInputTest, AToggleSwitchesBetweenZeroAndOne)
{
    manager->AddToggle(0, KeyF, 0, &handledVariable);
    // Starts from a value that is neither 0 nor 1: the first press turns the nonzero 5 into 0, and
    // later presses alternate. This direct assignment does not count as a change, so three presses
    // give exactly three.
    handledVariable.value = TVariableValue::Int(5);
    std::vector<int> values;
    for (int press = 0; press < 3; ++press)
    {
        manager->MarkPressed(0, KeyF);
        manager->UpdateManager(0.0f);
        values.push_back(handledVariable.value.ToInt());
    }
    EXPECT_EQ(values, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(handledChanges, 3);
    EXPECT_EQ(handledVariable.flags & TVariable::FlagModified, TVariable::FlagModified);
}

TEST_F(TCommandManagerInputTest, BindsBeyondTheLimitsAreRefused)
{
    // A text of 64 characters is already refused, not shortened.
    const std::string tooLong(64, 'x');
    const char* longText[] = {tooLong.c_str()};
    EXPECT_EQ(manager->AddBind(0, KeyF, 0, longText, 1), TCommandManager::BindTextTooLong);
    const char* nine[9] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    EXPECT_EQ(manager->AddBind(0, KeyF, 0, nine, 9), TCommandManager::BindTooManyTexts);
    // A count of zero gets the same answer as a count above the limit of eight.
    EXPECT_EQ(manager->AddBind(0, KeyF, 0, nine, 0), TCommandManager::BindTooManyTexts);
    // Every slot can still be filled, which shows that the refused binds above took none. Each
    // bind here carries eight texts, the highest accepted count.
    for (int i = 0; i < TCommandManager::MaxBinds; ++i)
        ASSERT_EQ(manager->AddBind(0, i, 0, nine, 8), TCommandManager::BindAdded);
    EXPECT_EQ(manager->AddBind(0, KeyF, 0, nine, 1), TCommandManager::BindTableFull);
    // Toggles share the table with ordinary binds, so a full table refuses them too.
    EXPECT_EQ(manager->AddToggle(0, KeyF, 0, &intVariable), TCommandManager::BindTableFull);
}

TEST_F(TCommandManagerInputTest, RemovingABindMovesTheLastIntoItsPlace)
{
    const char* texts[] = {"test.echo"};
    for (int32_t id : {10, 11, 12})
        manager->AddBind(0, id, 0, texts, 1);
    // Removing index 0 from 10, 11, 12 leaves 12, 11. Indices held by a caller are therefore not
    // stable across a removal.
    manager->RemoveBind(0);
    ASSERT_EQ(manager->GetBindCount(), 2);
    EXPECT_EQ(manager->GetBind(0).inputId, 12);
    EXPECT_EQ(manager->GetBind(1).inputId, 11);
    manager->RemoveAllBinds();
    EXPECT_EQ(manager->GetBindCount(), 0);
}

TEST_F(TCommandManagerInputTest, ABindThatRemovesBindsStopsSafely)
{
    const char* first[] = {"test.unbind"};
    const char* second[] = {"test.echo never"};
    // Both binds match the same press. The first empties the table while UpdateManager is still
    // working through it, so the second must neither run nor be read.
    manager->AddBind(0, KeyF, 0, first, 1);
    manager->AddBind(0, KeyF, 0, second, 1);
    manager->MarkPressed(0, KeyF);
    manager->UpdateManager(0.0f);
    EXPECT_EQ(manager->GetBindCount(), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TCommandManagerInputTest, OneWordCompletesToEveryVisibleCommandThatContainsIt)
{
    TCompletionList completions, descriptions;
    manager->GetCompletion("test.c", completions, descriptions);
    // The completion ends in a blank, so its text can be continued directly with a parameter.
    EXPECT_EQ(Texts(completions), (std::vector<std::string>{"test.complete "}));
    manager->GetCompletion("e", completions, descriptions);
    // Sorted byte-wise; test.hidden is hidden.
    const std::vector<std::string> all = Texts(completions);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_NE(std::find(all.begin(), all.end(), "test.echo "), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), "test.hidden "), all.end());
    // The position found in the completions indexes the descriptions, so sorting must keep both
    // lists in step.
    const auto echo = std::find(all.begin(), all.end(), "test.echo ") - all.begin();
    EXPECT_STREQ(descriptions[static_cast<int>(echo)].c_str(), "echo parameters");
}

TEST_F(TCommandManagerInputTest, ACommandFollowedByABlankCompletesItsParameter)
{
    TCompletionList completions, descriptions;
    manager->GetCompletion("test.complete ", completions, descriptions);
    EXPECT_EQ(completionPrefix, "test.complete ");
    EXPECT_EQ(completionWords, 1);
    EXPECT_EQ(completionPartial, "");
    EXPECT_EQ(Texts(completions), (std::vector<std::string>{"test.complete alpha ", "test.complete beta "}));
    EXPECT_EQ(Texts(descriptions), (std::vector<std::string>{"alpha", "beta"}));

    // The two blanks before "be" become one in the prefix, and the count of 2 covers the command
    // and x. The lists are reused, so the single result also shows that earlier entries are
    // dropped.
    manager->GetCompletion("test.complete x  be", completions, descriptions);
    EXPECT_EQ(completionPrefix, "test.complete x ");
    EXPECT_EQ(completionWords, 2);
    EXPECT_EQ(completionPartial, "be");
    EXPECT_EQ(Texts(completions), (std::vector<std::string>{"test.complete x beta "}));
}

TEST_F(TCommandManagerInputTest, NothingCompletesAnEmptyOrUnknownText)
{
    TCompletionList completions, descriptions;
    // Covers no word, blanks only, an undeclared command before a blank, and a first word that is
    // no command.
    for (const char* text : {"", "   ", "unknown.command ", "two words"})
    {
        manager->GetCompletion(text, completions, descriptions);
        EXPECT_EQ(completions.Count(), 0) << text;
        EXPECT_EQ(descriptions.Count(), 0) << text;
    }
}

} // namespace
