/*
 * Checks the console side of localization: the commands language and language.list, the completion
 * of language names and the variable localization.showid. Commands run through the manager's
 * ExecuteString, and their effect is seen in the texts, the global flags and the captured output
 * lines. Once the language is locked, the commands and the completion do nothing and print
 * nothing.
 */
#include "engine/system/localization/TLocalizationManager.h"

#include "engine/system/LocalizationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TLocalizationManager_CommandsTest : public LocalizationTest
{
protected:
    void SetUp() override
    {
        LocalizationTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // languages, with English current.
        ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}, {"German", GermanTexts}}), 0);
    }
};

TEST_F(TLocalizationManager_CommandsTest, LanguageSetsTheLanguageAndASecondParameterLocksIt)
{
    manager->ExecuteString("language German 1");
    EXPECT_EQ(Text("menu.hello"), u"Hallo");
    EXPECT_EQ(g_LanguageLocked, 1);

    // After the lock even a call without its parameter is silent, though unlocked it reports an
    // error.
    manager->ExecuteString("language French");
    manager->ExecuteString("language");
    manager->ExecuteString("language.list");
    EXPECT_EQ(Text("menu.hello"), u"Hallo");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TLocalizationManager_CommandsTest, LanguageReportsWhatItCannotDo)
{
    manager->ExecuteString("language Klingon");
    manager->ExecuteString("language");
    // The second field is 1 for these errors and 0 for the ordinary lines that language.list
    // prints.
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{
                           {"^Ierror: 'Klingon': undeclared language", 1},
                           {"^Ierror: command does not take 0 parameters (at least 1 expected)", 1},
                       }));
    EXPECT_EQ(g_LanguageLocked, 0);
}

TEST_F(TLocalizationManager_CommandsTest, LanguageListPrintsTheKnownLanguagesThatMatch)
{
    manager->ExecuteString("language.list");
    // The parameter matches inside a name, so man selects German and leaves English out.
    manager->ExecuteString("language.list man");
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"   English", 0}, {"   German", 0}, {"   German", 0}}));
}

TEST_F(TLocalizationManager_CommandsTest, CompletionOffersTheKnownLanguagesAndThePacks)
{
    WritePack("french", "French", FrenchTexts);
    TCompletionList completions;
    TCompletionList descriptions;
    manager->GetCompletion("language ", completions, descriptions);
    std::vector<std::string> lines;
    for (int i = 0; i < completions.Count(); ++i)
        lines.push_back(std::string(completions[i].c_str()) + "|" + descriptions[i].c_str());
    // Known languages come first under their own names; the pack follows under its file name,
    // french, not the name French stored in it.
    EXPECT_EQ(lines, (std::vector<std::string>{"language English |Official language",
                                               "language German |Official language",
                                               "language french |External language pack"}));

    g_LanguageLocked = 1;
    manager->GetCompletion("language ", completions, descriptions);
    // The lists still held three items from the first call, so a locked language must also clear
    // them.
    EXPECT_EQ(completions.Count(), 0);
}

TEST_F(TLocalizationManager_CommandsTest, TheShowIdVariableSetsTheFlag)
{
    const int index = manager->FindVariable(TName("localization.showid"));
    ASSERT_GE(index, 0);
    TVariable* variable = manager->GetVariable(index);
    EXPECT_EQ(variable->GetValue().ToInt(), 0);
    // The flag is not set, so the variable is not excluded from saving.
    EXPECT_EQ(variable->flags & TVariable::FlagNeverSaved, 0);
    // The variable and the global flag share one value, so the change shows in the next text at
    // once.
    variable->SetInt(1);
    EXPECT_EQ(g_ShowTextIds, 1);
    EXPECT_EQ(Text("menu.hello"), u"menu.hello");
}

} // namespace
