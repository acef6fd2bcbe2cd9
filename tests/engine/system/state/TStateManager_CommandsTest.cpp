/*
 * Drives saving and loading through the console commands and the save.directory variable. Command
 * strings go through the command manager to the state manager, and the results are read back from
 * the value object, the output lines and the disk. Success prints nothing, while a failure or a
 * wrong parameter count gives one error line.
 */
#include "engine/system/state/TStateManager.h"

#include "engine/system/StateFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class TStateManager_CommandsTest : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        state->AddMethod(&value);
        // The variable is looked up by name because the test needs the registered object itself,
        // both to change it and to restore it afterwards.
        const int index = manager->FindVariable(TName("save.directory"));
        ASSERT_GE(index, 0);
        saveDirectory = manager->GetVariable(index);
    }
    void TearDown() override
    {
        // The variable is the program's own; it goes back to its default.
        saveDirectory->value = TVariableValue::Name(TName("save"));
        // Assigning the value directly does not touch the flags, so the modified mark left by a
        // SetName in a test has to be cleared separately.
        saveDirectory->ClearModified();
        StateTest::TearDown();
    }

    TValueState value{0x1f, 100};
    TVariable* saveDirectory = nullptr;
};

TEST_F(TStateManager_CommandsTest, SaveAndLoadByName)
{
    manager->ExecuteString("state.save slot1");
    // Overwriting the values proves that the load brings them back: element 4 is 4 after Set(0)
    // and 104 once the save is restored.
    value.Set(0);
    manager->ExecuteString("state.load slot1");
    EXPECT_EQ(value.Values()[4], 104);
    value.Set(0);
    manager->ExecuteString("state.loadlast");
    EXPECT_EQ(value.Values()[4], 104);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TStateManager_CommandsTest, FailuresAndWrongCountsAreReported)
{
    manager->ExecuteString("state.loadlast");
    manager->ExecuteString("state.load missing");
    // The object fails in pass 0, so the command has the right parameter count and the error comes
    // from the save itself.
    value.failSaveAt = 0;
    manager->ExecuteString("state.save slot1");
    manager->ExecuteString("state.save");
    manager->ExecuteString("state.load a b");
    manager->ExecuteString("state.loadlast now");
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{
                           {"^Ierror: unable to load", 1},
                           {"^Ierror: unable to load", 1},
                           {"^Ierror: unable to save", 1},
                           {"^Ierror: command does not take 0 parameter (1 expected)", 1},
                           {"^Ierror: command does not take 2 parameter (1 expected)", 1},
                           {"^Ierror: command does not take 1 parameter (0 expected)", 1},
                       }));
}

TEST_F(TStateManager_CommandsTest, TheSaveDirectoryIsExpanded)
{
    EXPECT_EQ(saveDirectory->flags & TVariable::FlagNeverSaved, TVariable::FlagNeverSaved);
    EXPECT_STREQ(saveDirectory->GetValue().name.asChar(), "save");
    saveDirectory->SetName(TName("games/$(version)"));
    // The folder is given in its expanded form, with $(version) replaced. The save below also has
    // to create both folder levels, as nothing in the test does so.
    EXPECT_STREQ(state->GetSaveFolder(), "games/0.99.15");
    manager->ExecuteString("state.save slot1");
    EXPECT_TRUE(std::filesystem::exists("games/0.99.15/slot1.save"));
}

TEST_F(TStateManager_CommandsTest, CompletionOffersTheSavesThatContainTheTypedText)
{
    ASSERT_EQ(state->Save("slot1"), 0);
    ASSERT_EQ(state->Save("slot2"), 0);
    ASSERT_EQ(state->Save("autosave"), 0);
    TCompletionList completions;
    TCompletionList descriptions;
    // The text "sl" occurs in slot1 and slot2 but not in autosave. A completion is the whole
    // command line, not just the name of the save.
    manager->GetCompletion("state.load sl", completions, descriptions);
    ASSERT_EQ(completions.Count(), 2);
    EXPECT_STREQ(completions[0].c_str(), "state.load slot1");
    EXPECT_STREQ(completions[1].c_str(), "state.load slot2");
    EXPECT_STREQ(descriptions[0].c_str(), "");

    manager->GetCompletion("state.load ", completions, descriptions);
    // The same lists are passed again and hold 3 entries, not 2 + 3 = 5, so a call replaces what
    // was there. An empty text matches all three saves, and a second parameter matches none.
    EXPECT_EQ(completions.Count(), 3);
    manager->GetCompletion("state.load slot1 x", completions, descriptions);
    EXPECT_EQ(completions.Count(), 0);
}

} // namespace
