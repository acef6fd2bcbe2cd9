/*
 * Checks the way of the terrain settings, one block of 48 vectors, into the manager and out to the
 * shaders. A block goes in through SetBlock, or through a cluster image saved from the manager and
 * loaded again; it is read back through the shader-parameter plug-in, which fills a capturing
 * parameter. The fixture puts its own cluster, terrain manager and plug-in registry into the
 * globals, so these must stand before a test looks up the plug-in or loads an image, and it
 * restores the earlier ones at the end.
 */
#include "ClusterImage.h"
#include "EngineCoreFixture.h"
#include "core/cluster/TCluster.h"
#include "tools/content/LensFlareContent.h"
#include "core/system/TPluginRegistry.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "qgame/terrain/TTerrainManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the vector array it is handed.
class TTerrainCaptureParameter : public TShaderParameter
{
public:
    // A vector is four floats, so 48 vectors leave 192 values; they are copied and outlive the
    // caller's array.
    void SetVectorArray(int count, const float* vectors) override { values.assign(vectors, vectors + 4 * count); }
    std::vector<float> values;
};

class TTerrainManagerTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        // PlatformTest's set-up is called directly, because the engine core is installed here with
        // arguments of its own; TearDown mirrors both calls.
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previous = g_TerrainManager;
        terrain = TrackedNew<TTerrainManager>();
        g_TerrainManager = terrain;
        previousPlugins = g_PluginRegistry;
        g_PluginRegistry = TrackedNew<TPluginRegistry>();
        g_Cluster->__BuildTypeTable();
    }
    // Undoes SetUp in reverse, each object being deleted before its global gets the earlier
    // pointer back.
    void TearDown() override
    {
        TrackedDelete(g_PluginRegistry);
        g_PluginRegistry = previousPlugins;
        TrackedDelete(terrain);
        g_TerrainManager = previous;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // Asks the plug-in for the current settings as a draw would. A missing plug-in fails the
    // expectation and gives an empty vector instead of a call through null.
    std::vector<float> Bound()
    {
        TPlugin* plugin = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName("TTerrainSettingsShd"));
        EXPECT_NE(plugin, nullptr);
        TTerrainCaptureParameter parameter;
        if (plugin)
            static_cast<TShaderParameterPlugin*>(plugin)->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
        return parameter.values;
    }

    // Vector i is (base + i, 1, 2, 3), so float 4 * i of the bound values tells both the block and
    // the position: 15 at 4 * 5 means vector 5 of Block(10).
    static std::vector<TVector> Block(float base)
    {
        std::vector<TVector> block(TTerrainManager::VectorCount);
        for (int i = 0; i < TTerrainManager::VectorCount; ++i)
            block[i] = TVector(base + i, 1.0f, 2.0f, 3.0f);
        return block;
    }

    TTerrainManager* terrain = nullptr;

private:
    TTerrainManager* previous = nullptr;
    TPluginRegistry* previousPlugins = nullptr;
    TCluster* previousCluster = nullptr;
};

TEST_F(TTerrainManagerTest, BeforeAnyLoadTheParameterGetsFortyEightZeroVectors)
{
    EXPECT_EQ(Bound(), std::vector<float>(192, 0.0f));
    EXPECT_EQ(terrain->GetDataSize(), 768);
    EXPECT_EQ(terrain->GetBlockCount(), 1);
}

TEST_F(TTerrainManagerTest, ALoadedBlockReachesTheParameterAndASecondReplacesIt)
{
    const std::vector<TVector> first = Block(10.0f);
    ASSERT_EQ(terrain->SetBlock(0, first.data(), 768), 0);
    std::vector<float> values = Bound();
    ASSERT_EQ(values.size(), 192u);
    EXPECT_FLOAT_EQ(values[4 * 5], 15.0f);
    EXPECT_FLOAT_EQ(values[4 * 47 + 3], 3.0f);

    const std::vector<TVector> second = Block(100.0f);
    ASSERT_EQ(terrain->SetBlock(0, second.data(), 768), 0);
    values = Bound();
    EXPECT_FLOAT_EQ(values[0], 100.0f);
    EXPECT_FLOAT_EQ(values[4 * 47], 147.0f);

    const void* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(terrain->GetBlock(0, &data, &size), 0);
    EXPECT_EQ(size, 768);
    EXPECT_FLOAT_EQ(static_cast<const TVector*>(data)[1].x, 101.0f);
}

TEST_F(TTerrainManagerTest, ABlockOfAnotherSizeIsRefusedAndTheOldOneStays)
{
    const std::vector<TVector> first = Block(10.0f);
    ASSERT_EQ(terrain->SetBlock(0, first.data(), 768), 0);
    const std::vector<TVector> shorter = Block(50.0f);
    // The array holds all 48 vectors; only the stated size, 512 bytes or 32 vectors, is wrong.
    EXPECT_NE(terrain->SetBlock(0, shorter.data(), 512), 0);
    EXPECT_FLOAT_EQ(Bound()[0], 10.0f);
    const std::vector<std::string> lines = LogLinesHolding("TTerrainManager::SetBlock(): error: block size 512 (768 expected)");
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TTerrainManagerTest, LevelImagesCarryTheBlockAndEachLoadReplacesIt)
{
    TContentError error;
    ASSERT_TRUE(BuildTerrainSettings("level.txt", Block(10.0f), error)) << error.Format();
    std::vector<uint8_t> first = SaveClusterImage({terrain});
    ASSERT_TRUE(BuildTerrainSettings("level.txt", Block(100.0f), error)) << error.Format();
    std::vector<uint8_t> second = SaveClusterImage({terrain});
    // The same values give the same bytes.
    EXPECT_EQ(SaveClusterImage({terrain}), second);

    // The manager was last built from Block(100), so the 15 below can only come from the first
    // image.
    ASSERT_EQ(g_Cluster->Load(first.data(), first.size(), 0), 0);
    EXPECT_FLOAT_EQ(Bound()[4 * 5], 15.0f);
    g_Cluster->__Unload();
    ASSERT_EQ(g_Cluster->Load(second.data(), second.size(), 0), 0);
    const std::vector<float> values = Bound();
    EXPECT_FLOAT_EQ(values[4 * 5], 105.0f);
    EXPECT_FLOAT_EQ(values[4 * 47], 147.0f);
    g_Cluster->__Unload();

    EXPECT_FALSE(BuildTerrainSettings("level.txt", std::vector<TVector>(47, TVector{}), error));
    EXPECT_EQ(error.Format(), "level.txt(0): error: the terrain settings hold 47 vectors (48 expected)");
}

} // namespace
