// The shader-parameter plug-ins: the vegetation vectors and the ground
// height map under a drawn object, with its cache.
#include "VegetationFixture.h"

#include "core/system/TPluginRegistry.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "qgame/vegetation/TVegetationHeightCache.h"

#include <vector>

namespace {

// Keeps the vectors of the last SetVectorArray.
class TVegetationTestParameter : public TShaderParameter
{
public:
    void SetVectorArray(int count, const float* vectors) override
    {
        values.assign(vectors, vectors + 4 * count);
        ++calls;
    }
    std::vector<float> values;
    int calls = 0;
};

TShaderParameterPlugin* FindVegetationPlugin(const char* name)
{
    TPluginRegistry* previous = g_PluginRegistry;
    g_PluginRegistry = TrackedNew<TPluginRegistry>();
    TPlugin* found = g_PluginRegistry->Find(TName("TShaderParameterPlugin"), TName(name));
    TrackedDelete(g_PluginRegistry);
    g_PluginRegistry = previous;
    return dynamic_cast<TShaderParameterPlugin*>(found);
}

// A box-shaped object of size 8 x 2 x 8 whose box's bottom is its node's
// origin.
class TVegetationTestObject : public TRenderObject
{
public:
    TVegetationTestObject() : TRenderObject(TName())
    {
        box.centre = TVector(0.0f, 1.0f, 0.0f, 0.0f);
        box.size = TVector(8.0f, 2.0f, 8.0f, 0.0f);
    }
    void Render(TShader*) override {}
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return &box; }
    TBox box{};
};

TEST_F(VegetationTest, TheParameterVectorsFollowTheRangeAndTheBlock)
{
    TShaderParameterPlugin* plugin = FindVegetationPlugin("TVegetationParam");
    ASSERT_NE(plugin, nullptr);
    TVegetationTestParameter parameter;
    plugin->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.values, std::vector<float>({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

    TVegetationBlock block;
    block.vectorZ = 3.0f;
    for (int i = 0; i < 8; ++i)
    {
        block.vector1[i] = float(i + 1);
        block.vector2[i] = float(-i - 1);
    }
    vegetation->SetBlock(0, &block, TVegetationBlock::Size);
    MakeAreas(49);
    vegetation->ApplyRange(45.0f);
    plugin->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.values, std::vector<float>({20, 40, 3, 1, 1, 3, 5, 7, -1, -3, -5, -7}));
}

// The ground of the fixture tilted: a slope rising 0.5 along x.
class VegetationHeightMapTest : public VegetationGroundTest
{
protected:
    void SetUp() override
    {
        VegetationGroundTest::SetUp();
        plugin = FindVegetationPlugin("TVegetationHeightMap");
        ASSERT_NE(plugin, nullptr);
        objectNode.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        object.pNode = &objectNode;
    }
    void Place(float x, float y, float z)
    {
        TMatrix world(1.0f);
        world.SetRow(3, TVector(x, y, z, 1.0f));
        objectNode.localMatrix = objectNode.worldMatrix = world;
    }

    TShaderParameterPlugin* plugin = nullptr;
    TNode objectNode;
    TVegetationTestObject object;
    TVegetationTestParameter parameter;
};

TEST_F(VegetationHeightMapTest, SixtyFourOffsetsBelowATiltedBoxAreMeasuredAndReusedAtACachedPosition)
{
    // The box's bottom 10 above the ground at 3.7, tilted by 30 degrees
    // about z: a cell's bottom rises by half its local x.
    Place(0.0f, 13.7f, 0.0f);
    objectNode.worldMatrix.SetRow(0, TVector(0.8660254f, 0.5f, 0.0f, 0.0f));
    objectNode.worldMatrix.SetRow(1, TVector(-0.5f, 0.8660254f, 0.0f, 0.0f));
    plugin->SetParameter(&object, nullptr, &parameter, nullptr, nullptr);
    ASSERT_EQ(parameter.values.size(), 64u);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(parameter.values[i * 8 + j], 10.0f + 0.5f * (j + 0.5f - 4.0f), 1e-3f) << i << " " << j;
    // The ground goes; the cached position keeps its values.
    collision->EndManager();
    parameter.values.clear();
    plugin->SetParameter(&object, nullptr, &parameter, nullptr, nullptr);
    ASSERT_EQ(parameter.values.size(), 64u);
    EXPECT_NEAR(parameter.values[0], 8.25f, 1e-3f);
    // A new position finds no ground now.
    Place(0.0f, 20.0f, 0.0f);
    plugin->SetParameter(&object, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.values, std::vector<float>(64, 0.0f));
}

TEST_F(VegetationHeightMapTest, NothingIsPassedWithoutAnObject)
{
    plugin->SetParameter(nullptr, nullptr, &parameter, nullptr, nullptr);
    EXPECT_EQ(parameter.calls, 0);
}

TEST(VegetationHeightCacheTest, TheEntryUsedLongestAgoGoesWhenTheCacheIsFull)
{
    auto cache = std::make_unique<TVegetationHeightCache>();
    float values[TVegetationHeightCache::ValueCount] = {};
    for (int i = 0; i < TVegetationHeightCache::Capacity; ++i)
    {
        values[0] = float(i);
        cache->Insert(TVector(float(i), 0.0f, 0.0f, 1.0f), float(i), values);
    }
    EXPECT_EQ(cache->GetCount(), 256);
    // Position 0 is used again: position 1 is now the oldest.
    ASSERT_NE(cache->Find(TVector(0.0f, 0.0f, 0.0f, 1.0f), 300.0f), nullptr);
    values[0] = 999.0f;
    cache->Insert(TVector(-1.0f, 0.0f, 0.0f, 1.0f), 301.0f, values);
    EXPECT_EQ(cache->GetCount(), 256);
    EXPECT_EQ(cache->Find(TVector(1.0f, 0.0f, 0.0f, 1.0f), 302.0f), nullptr);
    const float* kept = cache->Find(TVector(0.0f, 0.0f, 0.0f, 1.0f), 302.0f);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept[0], 0.0f);
    const float* added = cache->Find(TVector(-1.0f, 0.0f, 0.0f, 1.0f), 302.0f);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added[0], 999.0f);
    // The entries stand in the order of their keys' bytes.
    for (int i = 1; i < cache->GetCount(); ++i)
        EXPECT_LT(memcmp(&cache->GetEntry(i - 1).key, &cache->GetEntry(i).key, 16), 0);
}

} // namespace
