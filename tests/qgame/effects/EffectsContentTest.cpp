/*
 * Checks how a text table of effect presets becomes settings in the effects manager, and how
 * faulty tables are refused. BuildEffects reads a table file and reports through a bool and a
 * TContentError, and the tests then look at the installed manager by preset name, by its starting
 * block or by its saved cluster image. Textures have to be built before any table, since a preset
 * names them by user id. The manager is shared by all builds within one test, so its preset array
 * is emptied after each successful one.
 */
#include "tools/content/EffectsContent.h"

#include "ClusterImage.h"
#include "TemporaryFolder.h"
#include "directx/render/materials/TDxTextureManager.h"
#include "engine/render/materials/TTexture.h"
#include "qgame/atmosphere/AtmosphereFixture.h"
#include "qgame/effects/TEffectsManager.h"
#include "tools/content/TextureContent.h"

#include <cstring>
#include <fstream>

namespace {

// A fresh effects manager installed as the program's, filled by the content
// function, and the engine's pictures made textures, as a level has them
// before its presets.
class EffectsContentTest : public AtmosphereTest
{
protected:
    // Both managers are installed before the type table is built, and the textures come last,
    // since BuildTextures runs against that set-up cluster.
    void SetUp() override
    {
        AtmosphereTest::SetUp();
        previousEffects = g_EffectsManager;
        effects = TrackedNew<TEffectsManager>();
        g_EffectsManager = effects;
        previousTextures = g_TextureManager;
        textures = TrackedNew<TDxTextureManager>();
        g_TextureManager = textures;
        g_Cluster->__BuildTypeTable();
        ASSERT_TRUE(BuildTextures(std::string(QUELLARY_ENGINE_CONTENT) + "/textures.txt", repository, error))
            << error.Format();
    }
    // Undoes SetUp in reverse. Each global pointer gets its former value before the manager it
    // named is deleted, so it never points at freed memory.
    void TearDown() override
    {
        g_TextureManager = previousTextures;
        TrackedDelete(textures);
        g_EffectsManager = previousEffects;
        TrackedDelete(effects);
        AtmosphereTest::TearDown();
    }

    // The image of the shipped table's presets; the manager lets go of them.
    std::vector<uint8_t> SaveShipped()
    {
        TEffectsContent content;
        EXPECT_TRUE(BuildEffects(Shipped(), content, error)) << error.Format();
        // The image has to be taken while the presets are still in the manager; the next line
        // empties the array before content goes out of scope.
        const std::vector<uint8_t> image = SaveClusterImage({effects});
        effects->SetArray(TEffectSettings::TypeId, nullptr, 0);
        return image;
    }

    static std::string Shipped() { return std::string(QUELLARY_EFFECTS_CONTENT) + "/presets.txt"; }

    TEffectsManager* effects = nullptr;
    TDxTextureManager* textures = nullptr;
    RepositoryBuilder repository{77};
    // Shared by SetUp and the tests, so a failing build has to overwrite what an earlier one left
    // here.
    TContentError error;

private:
    TEffectsManager* previousEffects = nullptr;
    TTextureManager* previousTextures = nullptr;
};

TEST_F(EffectsContentTest, TheShippedTableGivesThePresetsAndTheStart)
{
    TEffectsContent content;
    ASSERT_TRUE(BuildEffects(Shipped(), content, error)) << error.Format();
    for (const char* name : {"Effects", "Effects_Cloud", "Effects_Rain"})
        EXPECT_NE(effects->FindSettings(TName(name)), nullptr) << name;
    const TEffectSettings* rain = effects->FindSettings(TName("Effects_Rain"));
    // Stops the test here on a missing preset, because the lines below dereference the pointer.
    ASSERT_NE(rain, nullptr);
    EXPECT_FLOAT_EQ(rain->atmosphere.x, 0.9f);
    EXPECT_FLOAT_EQ(rain->duration, 20.0f);
    EXPECT_EQ(rain->flags, TEffectSettings::FlagHaze);
    // Every preset's haze is drawn with the engine's haze texture.
    for (const char* name : {"Effects", "Effects_Cloud", "Effects_Rain"})
    {
        TTexture* haze = effects->FindSettings(TName(name))->GetHazeTexture();
        ASSERT_NE(haze, nullptr) << name;
        EXPECT_EQ(haze->name, TName("Texture_haze")) << name;
    }
    // Twelve layers of rain with the drop texture; overcast has the look
    // without drops.
    EXPECT_FLOAT_EQ(rain->weather[1], 12.0f);
    // The word holds the texture's name as a TName value, not a cluster handle; a preset without a
    // drop texture has 0 here.
    EXPECT_EQ(rain->weatherWords[0], TName("Texture_raindrop").Value());
    const TEffectSettings* cloud = effects->FindSettings(TName("Effects_Cloud"));
    ASSERT_NE(cloud, nullptr);
    EXPECT_FLOAT_EQ(cloud->weather[1], 0.0f);
    EXPECT_FLOAT_EQ(cloud->weather[0], 12.0f);
    EXPECT_EQ(cloud->weatherWords[0], TName("Texture_raindrop").Value());
    EXPECT_EQ(effects->FindSettings(TName("Effects"))->weatherWords[0], 0u);
    // Fields the table leaves out keep their defaults.
    EXPECT_FLOAT_EQ(effects->FindSettings(TName("Effects"))->weather[6], 30.0f);
    const void* block = nullptr;
    int32_t size = 0;
    effects->GetBlock(0, &block, &size);
    // The starting block must match the preset "Effects" byte for byte, so a difference in any
    // field fails, including those not checked above.
    EXPECT_EQ(memcmp(block, effects->FindSettings(TName("Effects")), sizeof(TEffectSettings)), 0);
    effects->SetArray(TEffectSettings::TypeId, nullptr, 0);
}

TEST_F(EffectsContentTest, TheSameTableGivesTheSameImage)
{
    const std::vector<uint8_t> first = SaveShipped();
    const std::vector<uint8_t> second = SaveShipped();
    // Two empty images would compare equal, so the first must hold something for the comparison to
    // mean anything.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(EffectsContentTest, ATableWithFaultsIsRefused)
{
    const char* const complete = "preset Effects\npreset Effects_Cloud\npreset Effects_Rain\n";
    const struct
    {
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"haze0 1 2 3 4\n", 1, "'haze0' stands before any preset"},
        {std::string(complete) + "haze9 1 2 3 4\n", 4, "'haze9' is no field of a preset with its numbers"},
        {std::string(complete) + "haze0 1 2 3\n", 4, "'haze0' is no field of a preset with its numbers"},
        {std::string(complete) + "weather 1 2 3 4 5 6 7 Texture\n", 4,
         "'weather' is no field of a preset with its numbers"},
        {std::string(complete) + "preset Effects\n", 4, "preset 'Effects' is made twice"},
        {std::string(complete) + "hazetexture Texture_none\n", 4, "no texture has the user id 'Texture_none'"},
        {std::string(complete) + "hazetexture\n", 4, "'hazetexture' is no field of a preset with its numbers"},
        {"preset Effects flags 16\n", 1, "a preset is 'preset NAME [duration SECONDS] [flags 0..15]'"},
        {"preset Effects\npreset Effects_Rain\nstart Effects\n", 0, "the preset 'Effects_Cloud' is missing"},
        {std::string(complete) + "start Nothing\n", 4, "the start names no preset"},
    };
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "presets.txt").string();
    for (const auto& c : cases)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // BuildEffects opens the file. Opening it again truncates the previous case's text.
        std::ofstream(path) << c.text;
        TEffectsContent content;
        EXPECT_FALSE(BuildEffects(path, content, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.text, c.message) << c.text;
    }
    // Several cases hold three valid presets before the fault; after the refusals none of those
    // may remain in the manager either.
    EXPECT_EQ(effects->settings.Count(), 0);
}

} // namespace
