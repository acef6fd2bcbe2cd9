// A cluster's instances: copied out of its repository at load, so that the
// opacities written while drawing never touch the repository's bytes, cut
// to what the resource holds, and freed at unload.
#include "VegetationFixture.h"

namespace {

TEST_F(VegetationLoadTest, TheInstancesAreACopyThatDrawingWritesAndUnloadingFrees)
{
    TVegetationCluster& cluster = clusters.emplace_back();
    const std::vector<TImposterQuad> instances = {Instance(TVector(0.0f, 0.0f, 0.0f), 0),
                                                  Instance(TVector(5.0f, 0.0f, 0.0f), 0)};
    ASSERT_EQ(Load(cluster, instances, 2), 0);
    ASSERT_EQ(cluster.GetImposterCount(), 2);
    const TImposterQuad* copy = cluster.GetImposterQuads();
    const uint8_t* stored = cluster.ReadData(0, 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(static_cast<const void*>(copy), static_cast<const void*>(stored));
    EXPECT_EQ(memcmp(copy, stored, bytes.size()), 0);

    // Near the camera every quad fades out: the copy's alpha is written.
    vegetation->DrawCluster(&cluster, &queue, true, nullptr);
    EXPECT_EQ(cluster.GetImposterQuads()[0].vertices[0].color[3], 0);
    EXPECT_EQ(memcmp(cluster.ReadData(0, 0), bytes.data(), bytes.size()), 0);

    cluster.Release();
    loaded.clear();
    EXPECT_EQ(cluster.GetImposterCount(), 0);
    EXPECT_EQ(cluster.GetImposterQuads(), nullptr);
}

TEST_F(VegetationLoadTest, AnInstanceCountBeyondTheDataIsCutToIt)
{
    TVegetationCluster& cluster = clusters.emplace_back();
    const std::vector<TImposterQuad> instances(3, Instance(TVector(0.0f, 0.0f, 0.0f), 0));
    ASSERT_EQ(Load(cluster, instances, 5), 0);
    EXPECT_EQ(cluster.GetImposterCount(), 3);
    EXPECT_EQ(LogLinesHolding("TVegetationCluster::OnResourceLoad(): error: 'Field': 5 instances, the resource holds 3")
                  .size(),
              1u);
}

TEST_F(VegetationTest, AnImageClustersRunTimeFieldsAreTheirOwn)
{
    // The instance array, the frame state and the resource's run-time
    // fields are never taken from an image.
    const TImageRules* rules = TVegetationCluster::GetDescription().GetRules();
    ASSERT_NE(rules, nullptr);
    std::vector<std::string> names;
    for (const TRunTimeField& field : rules->runTime)
        names.push_back(field.name);
    for (const char* name : {"TVegetationCluster::instances", "TVegetationCluster::frameStamp",
                             "TVegetationCluster::firstEntry", "TResource::state"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(rules->arrays.size(), 2u);
}

} // namespace
