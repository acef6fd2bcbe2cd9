/*
 * Checks how the localization manager finds a language by name, first among those it knows and
 * then as a pack file in the data folder, and how it looks up texts in the chosen one. Most tests
 * set cluster languages through the fixture, call SetLanguage and compare what Text returns. They
 * also pin what callers see on failure: a status of 1 with the current language kept, the id in
 * place of a missing text, and null for an index out of range. The last test uses another fixture
 * and covers the listeners added by BeginManager.
 */
#include "engine/system/localization/TLocalizationManager.h"

#include "engine/system/LocalizationFixture.h"
#include "engine/system/ResourceFixture.h"
#include "engine/input/TInputManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using TLocalizationManagerTest = LocalizationTest;

// With no language chosen a lookup gives an empty text, not the id that a chosen language shows
// for a missing text.
TEST_F(TLocalizationManagerTest, WithoutALanguageEveryTextIsEmpty)
{
    EXPECT_EQ(localization->GetCurrentLanguage(), -1);
    EXPECT_TRUE(localization->GetCurrentLanguageName().IsEmpty());
    EXPECT_EQ(Text("menu.hello"), u"");
    EXPECT_EQ(localization->GetTextByIndex(0), nullptr);
    EXPECT_EQ(localization->FindText(TName("menu.hello")), -1);
}

TEST_F(TLocalizationManagerTest, ClusterLanguagesAreChosenIgnoringCaseWithoutReadingAFile)
{
    // Known languages are searched before the data folder. If the pack were read, the text would
    // be Howdy and the count would rise to 3.
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}, {"German", GermanTexts}}), 0);
    // A pack of the same name would give other texts.
    WritePack("english", "english", {{"menu.hello", u"Howdy"}});

    EXPECT_EQ(localization->SetLanguage(TName("english")), 0);
    // The name reported is the one stored with the language, not the spelling of the request.
    EXPECT_STREQ(localization->GetCurrentLanguageName().asChar(), "English");
    EXPECT_EQ(Text("menu.hello"), u"Hello");
    EXPECT_EQ(localization->SetLanguage(TName("GERMAN")), 0);
    EXPECT_EQ(Text("menu.hello"), u"Hallo");
    EXPECT_EQ(Text("menu.quit"), u"Beenden");
    EXPECT_EQ(localization->GetLanguageCount(), 2);
}

TEST_F(TLocalizationManagerTest, ChoosingALanguageTellsTheInputManager)
{
    ASSERT_NE(g_InputManager, nullptr);
    // The input manager is global, so its layout language is saved here and put back at the end.
    const TName previous = g_InputManager->GetLayoutLanguage();
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}, {"Francais", GermanTexts}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("francais")), 0);
    EXPECT_STREQ(g_InputManager->GetLayoutLanguage().asChar(), "Francais");
    // A new cluster without a request names its first language.
    localization->SetLanguage(TName());
    // The empty request does not take the current language away, so the layout language is still
    // Francais after the load.
    localization->OnClusterLoad();
    EXPECT_STREQ(g_InputManager->GetLayoutLanguage().asChar(), "Francais");
    // Zero bytes of names leave no languages, and the next load then passes an empty name on to
    // the input manager.
    ASSERT_EQ(localization->SetBlock(0, nullptr, 0), 0);
    localization->OnClusterLoad();
    EXPECT_TRUE(g_InputManager->GetLayoutLanguage().IsEmpty());
    g_InputManager->SetLayoutLanguage(previous);
}

TEST_F(TLocalizationManagerTest, AMissingTextShowsItsId)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}, {"German", GermanTexts}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("German")), 0);
    // The English texts of the same cluster do have this id, so there is no fallback to another
    // language. FindText still returns -1, which lets a caller tell a missing text from one that
    // equals its id.
    EXPECT_EQ(Text("menu.version"), u"menu.version");
    EXPECT_EQ(localization->FindText(TName("menu.version")), -1);
}

TEST_F(TLocalizationManagerTest, APackIsReadOnceWhenItsLanguageIsFirstChosen)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}}), 0);
    WritePack("french", "French", FrenchTexts);

    EXPECT_EQ(localization->SetLanguage(TName("french")), 0);
    EXPECT_EQ(localization->GetLanguageCount(), 2);
    // The pack's language is added behind the cluster's, so English keeps index 0.
    EXPECT_EQ(localization->GetCurrentLanguage(), 1);
    EXPECT_EQ(Text("menu.quit"), u"Quitter \u00e0 la carte");

    // With the file gone, the second choice of French can succeed only from the texts already in
    // memory.
    std::filesystem::remove("data/french.language");
    EXPECT_EQ(localization->SetLanguage(TName("English")), 0);
    EXPECT_EQ(Text("menu.quit"), u"Quit");
    EXPECT_EQ(localization->SetLanguage(TName("French")), 0);
    EXPECT_EQ(Text("menu.hello"), u"Bonjour");
    EXPECT_EQ(localization->GetLanguageCount(), 2);
}

TEST_F(TLocalizationManagerTest, ALanguageThatIsNeitherKnownNorLoadableFails)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    // A pack that brings another language than its file's name.
    WritePack("italian", "Italiano", {{"menu.hello", u"Ciao"}});
    // The text has 51 characters, more than the 48 of a header, so it is the magic that fails and
    // not the length.
    std::ofstream("data/broken.language") << "not a pack at all, but long enough to hold a header";

    // Packs are looked for in the data folder only.
    WritePack("../outside", "../outside", {{"menu.hello", u"Hi"}});
    // The file exists and its name matches the request, so the path in the name is the only reason
    // left to fail.
    EXPECT_EQ(localization->SetLanguage(TName("../outside")), 1);
    EXPECT_EQ(localization->GetLanguageCount(), 1);
    EXPECT_EQ(localization->SetLanguage(TName("Klingon")), 1);
    EXPECT_EQ(localization->SetLanguage(TName("broken")), 1);
    // The file is found by its name, but the language inside is Italiano, so the request is still
    // not met.
    EXPECT_EQ(localization->SetLanguage(TName("italian")), 1);
    // A failed request is remembered while the current language stays. A later cluster load can
    // then satisfy it.
    EXPECT_STREQ(localization->GetRequestedLanguage().asChar(), "italian");
    EXPECT_EQ(localization->GetCurrentLanguage(), 0);
    EXPECT_TRUE(LogHas("TLanguagePack::Read(): error: 'data/broken.language': not a language pack"));
}

TEST_F(TLocalizationManagerTest, PacksAreRefusedWithTheirReasons)
{
    WritePack("french", "French", FrenchTexts);
    std::string bytes = ReadWholeFile("data/french.language");
    // The version is stored low byte first from byte 4. Replacing the low byte of 1000 (0x3e8)
    // gives 0x311, which is 785, while the magic before it stays valid.
    bytes[4] = 0x11; // version 1041
    std::ofstream("data/newer.language", std::ios::binary) << bytes;

    EXPECT_EQ(localization->LoadLanguagePack("data/newer.language"), LanguagePackBadVersion);
    EXPECT_EQ(localization->LoadLanguagePack("data/missing.language"), LanguagePackRefused);
    // Neither failed load may use up a place in the list.
    EXPECT_EQ(localization->GetLanguageCount(), 0);
    // LoadLanguagePack does not compare names, so the same file takes a new place on each call
    // until all eight are filled.
    for (int i = 0; i < TLocalizationManager::MaxLanguages; ++i)
        ASSERT_EQ(localization->LoadLanguagePack("data/french.language"), LanguagePackRead);
    EXPECT_EQ(localization->LoadLanguagePack("data/french.language"), LanguagePackRefused);
    EXPECT_TRUE(LogHas("TLocalizationManager::LoadLanguagePack(): error: 'data/french.language': "
                       "8 languages are known already"));
    EXPECT_EQ(localization->GetLanguageCount(), 8);
}

TEST_F(TLocalizationManagerTest, ReferencesAreExpandedOnlyWhenAsked)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    // The last argument decides: 0 returns the text as stored, 1 replaces $(version). The expected
    // number has to follow the engine's version.
    EXPECT_EQ(Text("menu.version", 0), u"Version $(version)");
    EXPECT_EQ(Text("menu.version", 1), u"Version 0.99.15");
}

TEST_F(TLocalizationManagerTest, TextsAreCutToTheCallersBuffer)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    // The size counts the terminating zero, so four units hold three characters. The cut applies
    // equally to a stored text, an expanded one and an id shown for a missing text.
    char16_t buffer[4];
    EXPECT_EQ(std::u16string(localization->GetTextInto(buffer, 4, TName("menu.hello"), 0)), u"Hel");
    EXPECT_EQ(std::u16string(localization->GetTextInto(buffer, 4, TName("menu.version"), 1)), u"Ver");
    EXPECT_EQ(std::u16string(localization->GetTextInto(buffer, 4, TName("menu.missing"), 0)), u"men");
}

TEST_F(TLocalizationManagerTest, WithShowIdsEveryTextIsItsIdsName)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    TVariable* showIds = manager->GetVariable(manager->FindVariable(TName("localization.showid")));
    showIds->SetInt(1);

    EXPECT_EQ(Text("menu.hello"), u"menu.hello");
    EXPECT_EQ(Text("menu.missing"), u"menu.missing");
    // Showing ids changes only what is returned; the search still finds the entry, and the index
    // stays valid after the variable is reset.
    const int index = localization->FindText(TName("menu.quit"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(std::u16string(localization->GetTextByIndex(index)), u"menu.quit");

    showIds->SetInt(0);
    EXPECT_EQ(std::u16string(localization->GetTextByIndex(index)), u"Quit");
    // Valid indexes end at the count minus one, so the count itself gives null.
    EXPECT_EQ(localization->GetTextByIndex(localization->GetTextCount()), nullptr);
}

TEST_F(TLocalizationManagerTest, ShownIdsLongerThan127CharactersAreEmptyByIndex)
{
    // At 128 characters the id is one longer than access by index can show. That gives an empty
    // string rather than null, while access by name returns the id whole.
    const std::string longId(128, 'i');
    ASSERT_EQ(SetClusterLanguages({{"English", {{longId.c_str(), u"long"}}}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    g_ShowTextIds = 1;
    EXPECT_EQ(std::u16string(localization->GetTextByIndex(0)), u"");
    EXPECT_EQ(localization->GetText(TName(longId.c_str()), 0), std::u16string(longId.begin(), longId.end()));
}

using TLocalizationManagerBeginTest = ResourceTest;

TEST_F(TLocalizationManagerBeginTest, BeginListensToResourcesAndTheCluster)
{
    TLocalizationManager localization;
    // The manager is found under its key before BeginManager runs, so construction is what
    // registers it; the listeners come only with the call below.
    EXPECT_EQ(g_Cluster->FindMemoryManager(TLocalizationManager::ClusterKey), &localization);
    // The cluster may have listeners already, so only the increase is checked.
    const int before = g_Cluster->GetListenerCount();
    localization.BeginManager();
    EXPECT_EQ(manager->GetListenerCount(), 1);
    EXPECT_EQ(g_Cluster->GetListenerCount(), before + 1);
}

} // namespace
