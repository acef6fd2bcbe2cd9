/*
 * Lets a test feed a localization manager in two ways and read the result: SetClusterLanguages
 * passes languages as memory blocks, WritePack puts them into a file. Text then asks the manager
 * for one id, and LogHas searches what was logged. The language lock and the show-ids switch are
 * globals, so both are cleared before and after each test.
 */
#pragma once
// A localization manager of its own for each test (cluster memory manager 3
// of a fresh cluster registry), over the command fixture; helpers that give
// it cluster languages and write language packs into "data".
#include "CommandFixture.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TFileStream.h"
#include "engine/system/localization/TLanguagePack.h"
#include "engine/system/localization/TLocalizationManager.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using TTexts = std::vector<std::pair<const char*, std::u16string>>;

class LocalizationTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        g_Cluster = TrackedNew<TCluster>();
        previousLocalization = g_LocalizationManager;
        localization = TrackedNew<TLocalizationManager>();
        g_LocalizationManager = localization;
        g_LanguageLocked = 0;
        g_ShowTextIds = 0;
    }
    void TearDown() override
    {
        // The variable is the program's own; it goes back to its default.
        const int showIds = manager->FindVariable(TName("localization.showid"));
        // This has to happen before CommandTest::TearDown deletes the command manager used for the
        // lookup. The modified mark is cleared as well, since the variable outlives this manager
        // and would carry it into the next test.
        if (showIds >= 0)
        {
            manager->GetVariable(showIds)->value = TVariableValue::Int(0);
            manager->GetVariable(showIds)->ClearModified();
        }
        g_LanguageLocked = 0;
        g_ShowTextIds = 0;
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
        CommandTest::TearDown();
    }

    // Gives the manager the languages a cluster image would carry, through
    // its memory blocks; the results of SetBlock 0 to 2 + n - 1, summed.
    int SetClusterLanguages(const std::vector<std::pair<const char*, TTexts>>& languages)
    {
        // Everything is collected first and handed over afterwards, because shared may move in
        // memory while it grows.
        std::vector<TName> names;
        std::u16string shared;
        std::vector<std::vector<TTextEntry>> entries;
        for (const auto& [language, texts] : languages)
        {
            names.push_back(TName(language));
            std::vector<TTextEntry> table;
            for (const auto& [id, text] : texts)
            {
                // The offset counts UTF-16 units from the start of the text shared by all
                // languages, terminators included. For EnglishTexts the offsets are 0, 6 and 11,
                // and a language after it starts at 30.
                table.push_back(TTextEntry{TName(id), static_cast<uint32_t>(shared.size())});
                shared += text;
                shared.push_back(0);
            }
            // Sorts by TName's own comparison, which need not be alphabetical. Each entry carries
            // its offset along, so the shared text keeps its order.
            std::sort(table.begin(), table.end(), [](const TTextEntry& a, const TTextEntry& b) { return a.id < b.id; });
            entries.push_back(table);
        }
        int result = localization->SetBlock(0, names.data(), static_cast<int32_t>(names.size() * sizeof(TName)));
        // Block sizes are in bytes, hence two for each UTF-16 unit.
        result += localization->SetBlock(1, shared.data(), static_cast<int32_t>(shared.size() * 2));
        for (size_t i = 0; i < entries.size(); ++i)
            result += localization->SetBlock(static_cast<int>(2 + i), entries[i].data(),
                                             static_cast<int32_t>(entries[i].size() * sizeof(TTextEntry)));
        return result;
    }

    // Writes "data/<file>.language" for a language of that name.
    static void WritePack(const char* file, const char* language, const TTexts& texts)
    {
        std::filesystem::create_directories("data");
        TLanguagePack pack;
        pack.SetName(language);
        for (const auto& [id, text] : texts)
            pack.AddText(TName(id), text.c_str());
        TFileStream stream;
        const std::string path = std::string("data/") + file + ".language";
        ASSERT_EQ(stream.Open(TName(path.c_str()), FileStreamWrite), FileStreamOpened);
        ASSERT_EQ(pack.Write(&stream), 0);
    }

    std::u16string Text(const char* id, int expand = 0)
    {
        return localization->GetText(TName(id), expand);
    }

    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    TLocalizationManager* localization = nullptr;
    TLocalizationManager* previousLocalization = nullptr;
};

inline const TTexts EnglishTexts = {{"menu.hello", u"Hello"}, {"menu.quit", u"Quit"},
                                    {"menu.version", u"Version $(version)"}};
// German and French leave out menu.version, so there is an id that only English has.
inline const TTexts GermanTexts = {{"menu.hello", u"Hallo"}, {"menu.quit", u"Beenden"}};
inline const TTexts FrenchTexts = {{"menu.hello", u"Bonjour"}, {"menu.quit", u"Quitter \u00e0 la carte"}};
