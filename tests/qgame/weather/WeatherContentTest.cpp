// The rain of the content library: the drop texture from the shipped
// picture, the settings block with the level's weather and the roofed areas
// on their nodes; faulty values are refused.
#include "EngineCoreFixture.h"
#include "TemporaryFolder.h"
#include "core/cluster/TCluster.h"
#include "core/system/TNameManager.h"
#include "directx/render/materials/TDxTextureManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/weather/TDynamicWeatherManager.h"
#include "tools/content/WeatherContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// EngineCoreTest offers no SetUp of its own, so the fixture has to call the platform's SetUp and
// InstallEngineCore itself, and undo them in the opposite order in TearDown.
class WeatherContentTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        g_Cluster->AddMemoryManager(g_NameManager, TNameManager::ClusterKey);
        previousTextures = g_TextureManager;
        textures = TrackedNew<TDxTextureManager>();
        g_TextureManager = textures;
        // The program's own manager is kept aside, so that TearDown can put it back whatever the
        // test did with this one.
        previousWeather = g_DynamicWeatherManager;
        weather = TrackedNew<TDynamicWeatherManager>();
        g_DynamicWeatherManager = weather;
        // The type table is built once the texture and weather managers both exist.
        g_Cluster->__BuildTypeTable();
    }
    void TearDown() override
    {
        // By now the test's local TWeatherContent is gone, while the roof node, a fixture member,
        // still lives; the box array is emptied before any manager is deleted.
        weather->SetArray(TWeatherOcclusionBox::TypeId, nullptr, 0);
        g_Cluster->__ClearStaticArrays();
        // Each of these two globals is switched back before its manager is deleted, so it never
        // names a dead object.
        g_DynamicWeatherManager = previousWeather;
        TrackedDelete(weather);
        g_TextureManager = previousTextures;
        TrackedDelete(textures);
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    static std::string Drops() { return std::string(QUELLARY_WEATHER_CONTENT) + "/drops.txt"; }

    // The level's rain: ten layers, a roof over the node of half sizes 8,
    // 3, 6.
    bool BuildRain(TWeatherContent& content)
    {
        TWeatherSettings rain = TWeatherSettings::Defaults();
        rain.intensity = 10.0f;
        // The 4 is the source line of the roofed area: the refusal test gives 7 and 9 in this
        // place and gets them back as error.line.
        return BuildWeather(Drops(), "level.txt", rain, {{&roof, 8.0f, 3.0f, 6.0f, 4}}, repository, content,
                            error);
    }

    RepositoryBuilder repository{77};
    TDynamicWeatherManager* weather = nullptr;
    TDxTextureManager* textures = nullptr;
    TNode roof;
    TContentError error;

private:
    TCluster* previousCluster = nullptr;
    TTextureManager* previousTextures = nullptr;
    TDynamicWeatherManager* previousWeather = nullptr;
};

TEST_F(WeatherContentTest, TheLevelGetsTheDropTextureItsWeatherAndItsRoofs)
{
    TWeatherContent content;
    ASSERT_TRUE(BuildRain(content)) << error.Format();
    TTexture* drops = textures->FindTexture(TName("Texture_raindrop"));
    ASSERT_NE(drops, nullptr);
    EXPECT_EQ(drops->width, 8);
    EXPECT_EQ(drops->height, 32);
    EXPECT_EQ(g_Cluster->FindUserIdObject(TName("Texture_raindrop")).TypeId(), TTexture::TypeId);

    const TWeatherSettings& current = weather->block.current;
    EXPECT_EQ(current.intensity, 10.0f);
    // BuildRain changes only the intensity, so the fall speed has to come through as
    // TWeatherSettings::Defaults() gave it.
    EXPECT_EQ(current.fallSpeed, 1.5f);
    // The settings hold the name as its plain value, not as a pointer to the texture.
    EXPECT_EQ(current.textureName, TName("Texture_raindrop").Value());
    EXPECT_EQ(weather->block.duration, 0.0f);

    ASSERT_EQ(weather->GetBoxCount(), 1);
    const TWeatherOcclusionBox* box = weather->GetBox(0);
    EXPECT_EQ(box->pNode, &roof);
    EXPECT_EQ(box->sizeX, 8.0f);
    EXPECT_EQ(box->sizeY, 3.0f);
    EXPECT_EQ(box->sizeZ, 6.0f);
    // The pointers are compared, not the contents: the node must lead to the very box the manager
    // holds.
    EXPECT_EQ(roof.FindObject(TName("TWeatherOcclusionBox")), box);
}

TEST_F(WeatherContentTest, FaultyValuesAreRefused)
{
    TemporaryFolder folder;
    const std::string other = (folder.Path() / "other.txt").string();
    // A picture with another name, so that the third case fails on the missing drop texture.
    std::ofstream(other) << "texture SomethingElse 2 2\nrect 0 0 2 2 0xFFFFFFFF\n";
    const TWeatherSettings rain = TWeatherSettings::Defaults();
    const struct
    {
        std::string pictures;
        std::vector<TWeatherBoxSource> boxes;
        std::string file;
        int line;
        const char* text;
    } cases[] = {
        {Drops(), {{nullptr, 1.0f, 1.0f, 1.0f, 7}}, "level.txt", 7, "a roofed area has no node"},
        {Drops(), {{&roof, 1.0f, 0.0f, 1.0f, 9}}, "level.txt", 9, "a roofed area's sizes are numbers above 0"},
        {other, {}, other, 0, "the pictures hold no 'Texture_raindrop'"},
    };
    for (const auto& c : cases)
    {
        TWeatherContent content;
        EXPECT_FALSE(BuildWeather(c.pictures, "level.txt", rain, c.boxes, repository, content, error)) << c.text;
        EXPECT_EQ(error.file, c.file) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.text, c.text);
    }
    // After all three refusals the manager must be untouched: no box installed and no texture
    // named.
    EXPECT_EQ(weather->GetBoxCount(), 0);
    EXPECT_EQ(weather->block.current.textureName, 0u);
}

} // namespace
