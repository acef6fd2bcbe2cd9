#pragma once
// A localization manager of the test's own, installed as the program's, with
// the languages "English", "Deutsch", "Slovensko" and "Italiano" as a
// cluster would give them, and texts of "Deutsch".
#include "core/system/PlatformFixture.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/TLanguagePack.h"
#include "engine/system/TLocalizationManager.h"

#include <string>
#include <utility>
#include <vector>

class UXLocalizationTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        previousLocalization = g_LocalizationManager;
        localization = TrackedNew<TLocalizationManager>();
        g_LocalizationManager = localization;
        const TName names[] = {TName("English"), TName("Deutsch"), TName("Slovensko"), TName("Italiano")};
        ASSERT_EQ(localization->SetBlock(0, names, sizeof(names)), 0);
        const std::u16string shared = u"Abbrechen";
        ASSERT_EQ(localization->SetBlock(1, shared.c_str(), static_cast<int32_t>((shared.size() + 1) * 2)), 0);
        const TTextEntry entries[] = {{TName("Cancel"), 0}};
        ASSERT_EQ(localization->SetBlock(3, entries, sizeof(entries)), 0);
        ASSERT_EQ(localization->SetLanguage(TName("Deutsch")), 0);
    }
    void TearDown() override
    {
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        PlatformTest::TearDown();
    }

    TLocalizationManager* localization = nullptr;
    TLocalizationManager* previousLocalization = nullptr;
};
