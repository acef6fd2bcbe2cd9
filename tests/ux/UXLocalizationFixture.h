/*
 * Gives a test one working translation: "Cancel" reads "Abbrechen". SetUp saves the program's
 * localization manager, installs a new one, fills its name, text and entry blocks and then selects
 * the language; TearDown puts the saved one back. TNamedTextures stands apart: the fixture neither
 * creates nor installs one, so a test that wants it does both.
 */
#pragma once
// A localization manager of the test's own, installed as the program's, with
// the languages "English", "Deutsch", "Slovensko" and "Italiano" as a
// cluster would give them, and texts of "Deutsch"; and a texture manager
// that finds textures by name.
#include "core/system/PlatformFixture.h"
#include "core/system/TrackedMemory.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/localization/TLanguagePack.h"
#include "engine/system/localization/TLocalizationManager.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Textures by name.
class TNamedTextures : public TTextureManager
{
public:
    TTexture* FindTexture(TName name) override
    {
        auto found = textures.find(name.Value());
        return found == textures.end() ? nullptr : found->second.get();
    }
    TTexture* Add(const char* name, int width, int height)
    {
        // A second Add with the same name destroys the earlier texture, so pointers to it no
        // longer hold. The map owns what is returned.
        auto& texture = textures[TName(name).Value()];
        texture = std::make_unique<TTexture>();
        texture->name = TName(name);
        texture->width = width;
        texture->height = height;
        return texture.get();
    }

    std::map<uint32_t, std::unique_ptr<TTexture>> textures;
};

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
        // The size is in bytes and includes the closing zero: (9 + 1) * 2 = 20 for "Abbrechen".
        ASSERT_EQ(localization->SetBlock(1, shared.c_str(), static_cast<int32_t>((shared.size() + 1) * 2)), 0);
        const TTextEntry entries[] = {{TName("Cancel"), 0}};
        ASSERT_EQ(localization->SetBlock(3, entries, sizeof(entries)), 0);
        ASSERT_EQ(localization->SetLanguage(TName("Deutsch")), 0);
    }
    void TearDown() override
    {
        // The global is put back before the manager it pointed to is deleted.
        g_LocalizationManager = previousLocalization;
        TrackedDelete(localization);
        PlatformTest::TearDown();
    }

    TLocalizationManager* localization = nullptr;
    TLocalizationManager* previousLocalization = nullptr;
};
