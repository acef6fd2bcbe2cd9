/*
 * Checks the blocks through which the languages are stored in a cluster image and taken back.
 * Block 0 holds the names, block 1 the text shared by the cluster languages, and blocks 2 to 9 one
 * table of entries for each possible language. Each block is checked when it is set, a table
 * against the shared text already there, so names and text have to come before the tables.
 * OnClusterLoad then applies the language requested earlier.
 */
#include "engine/system/localization/TLocalizationManager.h"

#include "FatalMatcher.h"
#include "engine/system/LocalizationFixture.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TLocalizationManager_ClusterTest = LocalizationTest;

TEST_F(TLocalizationManager_ClusterTest, TheLanguagesTravelInAClusterImage)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}, {"German", GermanTexts}}), 0);
    WritePack("french", "French", FrenchTexts);
    ASSERT_EQ(localization->SetLanguage(TName("French")), 0);
    EXPECT_EQ(g_Cluster->FindMemoryManager(TLocalizationManager::ClusterKey), localization);

    // Names, shared text and two tables; the pack's table stays out.
    const int sharedUnits = 6 + 5 + 19 + 6 + 8;
    // The units are those of Hello, Quit, Version $(version), Hallo and Beenden, each with its
    // zero, 44 in all. Three names of 4 bytes, 88 bytes of text, three English entries and two
    // German ones of 8 bytes give 12 + 88 + 24 + 16 = 140.
    EXPECT_EQ(localization->GetDataSize(), 3 * 4 + sharedUnits * 2 + 3 * 8 + 2 * 8);
    const void* data;
    int32_t size;
    // Block 4 is the table of language 2, the French pack. Its name is saved, but its table is
    // given as empty.
    ASSERT_EQ(localization->GetBlock(4, &data, &size), 0);
    EXPECT_EQ(size, 0);

    TMemoryStream image;
    image.Open(TName(), 3);
    ASSERT_EQ(g_Cluster->__SaveManagers(&image, {localization}), 0);
    // Forget everything, then take the image back.
    ASSERT_EQ(localization->SetBlock(0, nullptr, 0), 0);
    EXPECT_EQ(localization->GetCurrentLanguage(), -1);
    // Removing the English table as well means that the texts found below must come from the
    // image.
    ASSERT_EQ(localization->SetBlock(2, nullptr, 0), 0);
    image.Seek(0, StreamOriginStart);
    ASSERT_EQ(g_Cluster->LoadFromStream(&image), 0);

    // French still counts, because its name travelled with the others.
    EXPECT_EQ(localization->GetLanguageCount(), 3);
    ASSERT_EQ(localization->SetLanguage(TName("German")), 0);
    EXPECT_EQ(Text("menu.quit"), u"Beenden");
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    EXPECT_EQ(Text("menu.hello"), u"Hello");
}

TEST_F(TLocalizationManager_ClusterTest, NewNamesKeepACurrentIndexInRangeOrMakeTheFirstCurrent)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}, {"German", GermanTexts}}), 0);
    // Setting names while no language is current makes the first one current without a call to
    // SetLanguage.
    EXPECT_EQ(localization->GetCurrentLanguage(), 0);
    ASSERT_EQ(localization->SetLanguage(TName("German")), 0);
    TName one[] = {TName("English")};
    // Block sizes are in bytes. With one name left, index 1 is out of range and falls back to 0;
    // the text and table blocks are untouched, so Hello is still found.
    ASSERT_EQ(localization->SetBlock(0, one, sizeof(one)), 0);
    EXPECT_EQ(localization->GetCurrentLanguage(), 0);
    EXPECT_EQ(Text("menu.hello"), u"Hello");
}

TEST_F(TLocalizationManager_ClusterTest, ALoadedClusterTakesTheRequestedLanguage)
{
    // The call fails because nothing is known yet, but the request is kept. Setting the blocks
    // does not apply it; only OnClusterLoad does.
    EXPECT_EQ(localization->SetLanguage(TName("German")), 1);
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}, {"German", GermanTexts}}), 0);
    EXPECT_EQ(localization->GetCurrentLanguage(), 0);
    localization->OnClusterLoad();
    EXPECT_EQ(localization->GetCurrentLanguage(), 1);
    EXPECT_EQ(Text("menu.hello"), u"Hallo");
}

TEST_F(TLocalizationManager_ClusterTest, BlocksThatDoNotHoldTogetherAreRefused)
{
    ASSERT_EQ(SetClusterLanguages({{"English", EnglishTexts}}), 0);
    ASSERT_EQ(localization->SetLanguage(TName("English")), 0);
    const TName hello("menu.hello");
    const TName quit("menu.quit");
    // A table must be sorted by id, so the order is derived here; otherwise a case could fail for
    // its order instead of the defect it is meant to show.
    const TName first = hello < quit ? hello : quit;
    const TName second = hello < quit ? quit : hello;
    // The shared text is "Hello", "Quit", "Version $(version)"; 30 units.
    struct TCase
    {
        const char* what;
        int index;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    auto entries = [](std::vector<TTextEntry> list) {
        std::vector<uint8_t> bytes(list.size() * sizeof(TTextEntry));
        memcpy(bytes.data(), list.data(), bytes.size());
        return bytes;
    };
    // Offsets in these tables count UTF-16 units, unlike the byte offsets of a pack file, so 30
    // lies just past the 30 units of shared text. Twelve bytes are one and a half entries, and
    // block 10 comes after the last of the eight tables.
    const TCase cases[] = {
        {"an odd text block", 1, std::vector<uint8_t>(7, 'a'), "a text block of 7 bytes is no UTF-16 text"},
        {"a part of an entry", 2, std::vector<uint8_t>(12, 0), "language 0: 12 bytes are no whole entries"},
        {"unsorted entries", 2, entries({{second, 0}, {first, 6}}), "language 0: entry 1 is not sorted by id"},
        {"a text past the block", 2, entries({{first, 0}, {second, 30}}),
         "language 0: the text of entry 1 does not end inside the shared text"},
        {"no block 10", 10, entries({{first, 0}}), "there is no block 10"},
    };
    for (const TCase& c : cases)
    {
        EXPECT_EQ(localization->SetBlock(c.index, c.bytes.data(), static_cast<int32_t>(c.bytes.size())), 1) << c.what;
        EXPECT_TRUE(LogHas(std::string("TLocalizationManager::SetBlock(): error: ") + c.logged)) << c.what;
    }
    // The refused blocks have left the earlier text and table in use.
    EXPECT_EQ(Text("menu.hello"), u"Hello");

    // A shared text whose last text has no end: a table naming it is refused.
    const char16_t open[] = {u'a', 0, u'b', u'c'};
    // This block is accepted because its size is even; whether a text ends is checked only when a
    // table points at it. Offset 2 is the b, and no zero follows it.
    ASSERT_EQ(localization->SetBlock(1, open, sizeof(open)), 0);
    const std::vector<uint8_t> intoOpen = entries({{first, 2}});
    EXPECT_EQ(localization->SetBlock(2, intoOpen.data(), static_cast<int32_t>(intoOpen.size())), 1);
    // The table that named the old text finds nothing in the new one.
    EXPECT_EQ(Text("menu.version"), u"menu.version");
}

TEST_F(TLocalizationManager_ClusterTest, MoreThanEightNamesAreFatal)
{
    // Nine names exceed the fixed capacity of eight, which is a fatal error and not a status of 1
    // like the refusals above.
    std::vector<TName> names(9, TName("English"));
    EXPECT_FATAL(localization->SetBlock(0, names.data(), static_cast<int32_t>(names.size() * sizeof(TName))),
                 "SArray<class TName,8,0>::SetCount", "count too big");
}

} // namespace
