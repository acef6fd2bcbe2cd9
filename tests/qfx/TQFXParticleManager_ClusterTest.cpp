#include "ClusterImage.h"
#include "ParticleFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A level image: node "fire" (enabled) and "cold" (disabled) with a node
// system each, node "placed" with the emitter of placed system 0, a placed
// system 1 without emitter, emitter data 0 that keeps emitting and emitter
// data 1 whose counts lie beyond what a record holds.
class TQFXParticleManager_ClusterTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        g_Cluster->AddMethods(particles);
    }

    // With foreign, node "placed" also lists emitter data 1 among its
    // objects.
    std::vector<uint8_t> SaveLevel(bool foreign = false)
    {
        std::vector<TNode> nodes(3);
        nodes[0].name = TName("fire", 1);
        nodes[1].name = TName("cold", 1);
        nodes[1].Enable(TNode::Off, TNode::Own);
        nodes[2].name = TName("placed", 1);
        std::vector<TQParticleEmitterData> data(2);
        data[0].name = TName("flame", 1);
        data[0].rate = {100.0f, 0.0f};
        data[0].lifetime = {10.0f, 0.0f};
        data[0].timeScale = {1.0f, 0.0f};
        data[0].particleCount = 16;
        data[1].name = TName("broken", 1);
        data[1].subEmitterCount = 12;
        data[1].areaCount = 9;
        std::vector<TQParticleEmitter> emitters(1);
        std::vector<TQParticleSystem> systems(2);
        std::vector<TQParticleNodeSystem> nodeSystems(2);
        emitters[0].pNode = &nodes[2];
        emitters[0].pEmitter = &data[0];
        emitters[0].pSystem = &systems[0];
        emitters[0].active = 1;
        systems[0].pEmitter = &emitters[0];
        systems[0].subSystemCount = 20;
        for (int i = 0; i < 2; ++i)
        {
            nodeSystems[i].pNode = &nodes[i];
            nodeSystems[i].pEmitterData = &data[0];
            nodes[i].aObject[0] = &nodeSystems[i];
            nodes[i].objectCount = 1;
        }
        nodes[2].aObject[0] = &emitters[0];
        nodes[2].objectCount = 1;
        if (foreign)
        {
            nodes[2].aObject[1] = reinterpret_cast<TNodeObject*>(&data[1]);
            nodes[2].objectCount = 2;
        }

        particles->SetArray(TParticleEmitter::TypeId, emitters.data(), 1);
        particles->SetArray(TParticleSystem::TypeId, systems.data(), 2);
        return SaveWith(nodes, data, nodeSystems);
    }

    // The image of the nodes, the emitter data, the node systems and what
    // the particle manager was given besides; the arrays are handed back.
    std::vector<uint8_t> SaveWith(std::vector<TNode>& nodes, std::vector<TQParticleEmitterData>& data,
                                  std::vector<TQParticleNodeSystem>& nodeSystems)
    {
        TClusterManager* linkArray = g_Cluster->GetType(TNodeLink::TypeId).manager;
        linkArray->SetArray(TNodeLink::TypeId, nullptr, 0);
        nodeManager->SetArray(TNode::TypeId, nodes.data(), static_cast<int32_t>(nodes.size()));
        particles->SetArray(TParticleEmitterData::TypeId, data.data(), static_cast<int32_t>(data.size()));
        particles->SetArray(TParticleNodeSystem::TypeId, nodeSystems.data(), static_cast<int32_t>(nodeSystems.size()));
        const std::vector<uint8_t> image = SaveClusterImage({nodeManager, linkArray, particles});
        nodeManager->SetArray(TNode::TypeId, nullptr, 0);
        for (uint32_t type = 85; type <= 90; ++type)
            particles->SetArray(type, nullptr, 0);
        return image;
    }
};

TEST_F(TQFXParticleManager_ClusterTest, LoadReleasesSpawnedAndStartsEnabledNodeSystems)
{
    std::vector<uint8_t> image = SaveLevel();
    TQParticleEmitterData* before = MakeData("before");
    before->rate = {10.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        particles->SpawnSystem(before, nullptr, TMatrix(1.0f), nullptr);
    particles->SetVisible(TParticleManager::Off, TParticleManager::Absolute);
    ASSERT_EQ(particles->GetLiveCount(), 3);

    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();
    EXPECT_TRUE(particles->IsLoaded());
    EXPECT_TRUE(particles->IsVisible());
    ASSERT_EQ(particles->GetNodeSystemCount(), 2);
    TParticleSystem* fire = particles->GetNodeSystem(0)->pParticleSystem;
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(particles->GetNodeSystem(1)->pParticleSystem, nullptr);
    ASSERT_EQ(particles->GetLiveCount(), 1);
    EXPECT_EQ(particles->GetLiveSystem(0), fire);
    EXPECT_EQ(fire->pEmitter->pNode->GetParent(), nodeManager->FindNode(TName("fire")));

    // The placed system of an active emitter has its particles; the counts
    // beyond the records are cut, the system without emitter skipped.
    EXPECT_EQ(particles->GetSystem(0)->particles.Count(), 16);
    EXPECT_EQ(particles->GetSystem(0)->subSystemCount, 8);
    EXPECT_EQ(particles->GetEmitterData(1)->GetSubEmitterCount(), 8);
    EXPECT_EQ(particles->GetEmitterData(1)->GetAreaCount(), 4);
    const char* const lines[] = {
        "TQFXParticleManager::OnClusterLoad(): error: emitter data 'broken': 12 sub-emitters cut to 8",
        "TQFXParticleManager::OnClusterLoad(): error: emitter data 'broken': 9 areas cut to 4",
        "TQFXParticleManager::OnClusterLoad(): error: particle system #0: 20 sub-systems cut to 8",
        "TQFXParticleManager::OnClusterLoad(): error: particle system #1 ('') has no emitter; it is skipped",
    };
    for (const char* line : lines)
        EXPECT_EQ(LogLines(line).size(), 1u) << line;

    particles->UpdateManager(0.1f);
    ASSERT_EQ(particles->GetDrawCount(), 2);
    EXPECT_EQ(particles->GetSystem(0)->liveCount, 10);
    EXPECT_EQ(fire->liveCount, 10);

    // Enabling the cold node spawns its system; the unload releases both.
    nodeManager->FindNode(TName("cold"))->Enable(TNode::On, TNode::Own);
    EXPECT_EQ(particles->GetLiveCount(), 2);
    g_Cluster->__Unload();
    EXPECT_FALSE(particles->IsLoaded());
    EXPECT_EQ(particles->GetLiveCount(), 0);
    EXPECT_EQ(particles->GetDrawCount(), 0);
}

// Emitter data has a virtual table too, but is no node object: a node that
// lists it keeps only its node objects.
TEST_F(TQFXParticleManager_ClusterTest, ANodeDropsAnEmitterDataListedAsItsObject)
{
    std::vector<uint8_t> image = SaveLevel(true);

    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();
    TNode* placed = nodeManager->FindNode(TName("placed"));
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->GetObjectCount(), 1);
    EXPECT_EQ(placed->GetObject(0), particles->GetSystem(0)->pEmitter);
    EXPECT_EQ(LogLines("TNodeManager::OnClusterLoad(): error: node #2 ('placed'): object 1 is no node object attached "
                       "to it; dropped")
                  .size(),
              1u);
    g_Cluster->__Unload();
}

// The node systems an image starts at its load pre-warm within one bound
// together: here the first takes all of it (25 steps of 1000 particles),
// the others are not pre-warmed, however many the image holds.
TEST_F(TQFXParticleManager_ClusterTest, NodeSystemsStartedByALoadPrewarmWithinOneBound)
{
    constexpr int Count = 3;
    std::vector<TNode> nodes(Count);
    std::vector<TQParticleEmitterData> data(1);
    data[0].name = TName("mist", 1);
    data[0].particleCount = 1000;
    data[0].preWarm = {1.0e9f, 0.0f};
    data[0].rate = {10.0f, 0.0f};
    data[0].lifetime = {10.0f, 0.0f};
    data[0].timeScale = {1.0f, 0.0f};
    std::vector<TQParticleNodeSystem> nodeSystems(Count);
    for (int i = 0; i < Count; ++i)
    {
        nodes[i].name = TName(("mist" + std::to_string(i)).c_str(), 1);
        nodeSystems[i].pNode = &nodes[i];
        nodeSystems[i].pEmitterData = &data[0];
        nodes[i].aObject[0] = &nodeSystems[i];
        nodes[i].objectCount = 1;
    }
    std::vector<uint8_t> image = SaveWith(nodes, data, nodeSystems);

    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();
    EXPECT_EQ(particles->GetLiveCount(), Count);
    EXPECT_EQ(LogLines("TQParticleEmitter::Presimulate(): error: 1e+09 seconds cut to 25 steps of 0.2").size(), 1u)
        << LogText();
    EXPECT_EQ(LogLines("TQParticleEmitter::Presimulate(): error: 1e+09 seconds not simulated: the systems started "
                       "with this one took the bound")
                  .size(),
              Count - 1u)
        << LogText();
    g_Cluster->__Unload();
}

// Sub-emitter links of an image that lead back into their own chain or make
// it deeper than a record may chain are dropped at load, each with its line,
// and the node system's spawn at load stays within what is left.
struct TChainCase
{
    const char* what;
    std::vector<const char*> names;
    // Each record's sub-emitter, by index into names; -1 none.
    std::vector<int> link;
    // The record the node system spawns.
    int spawned;
    std::vector<const char*> lines;
    // The records whose link is gone after the load.
    std::vector<int> dropped;
    int systems;
};

class TQFXParticleManager_ChainTest : public TQFXParticleManager_ClusterTest,
                                      public ::testing::WithParamInterface<TChainCase>
{
protected:
    std::vector<uint8_t> SaveChain(const TChainCase& chain)
    {
        std::vector<TNode> nodes(1);
        nodes[0].name = TName("fire", 1);
        const size_t count = chain.names.size();
        std::vector<TQParticleEmitterData> data(count);
        for (size_t i = 0; i < count; ++i)
        {
            data[i].name = TName(chain.names[i], 1);
            data[i].lifetime = {1.0f, 0.0f};
            data[i].timeScale = {1.0f, 0.0f};
            data[i].particleCount = 4;
            if (chain.link[i] >= 0)
            {
                data[i].subEmitterCount = 1;
                data[i].aSubEmitter[0] = &data[chain.link[i]];
            }
        }
        std::vector<TQParticleNodeSystem> nodeSystems(1);
        nodeSystems[0].pNode = &nodes[0];
        nodeSystems[0].pEmitterData = &data[chain.spawned];
        nodes[0].aObject[0] = &nodeSystems[0];
        nodes[0].objectCount = 1;

        return SaveWith(nodes, data, nodeSystems);
    }
};

TEST_P(TQFXParticleManager_ChainTest, LinksBeyondTheChainsBoundAreDroppedAtLoad)
{
    const TChainCase& chain = GetParam();
    std::vector<uint8_t> image = SaveChain(chain);

    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0) << LogText();
    for (const char* line : chain.lines)
        EXPECT_EQ(LogLines(std::string("TQFXParticleManager::OnClusterLoad(): error: ") + line).size(), 1u)
            << line << "\n" << LogText();
    EXPECT_EQ(LogLines("TQFXParticleManager::OnClusterLoad(): error: emitter data").size(), chain.lines.size())
        << LogText();
    for (size_t i = 0; i < chain.names.size(); ++i)
    {
        const bool dropped = std::find(chain.dropped.begin(), chain.dropped.end(), int(i)) != chain.dropped.end();
        TParticleEmitterData* sub = particles->GetEmitterData(int32_t(i))->GetSubEmitter(0);
        EXPECT_EQ(sub == nullptr, dropped || chain.link[i] < 0) << chain.names[i];
    }
    EXPECT_EQ(particles->GetLiveCount(), chain.systems);
    g_Cluster->__Unload();
}

static_assert(TQParticleEmitterData::MaxChainDepth == 4, "the cases chain up to a bound of 4");

INSTANTIATE_TEST_SUITE_P(
    Chains, TQFXParticleManager_ChainTest,
    ::testing::Values(
        TChainCase{"itself",
                   {"ring"},
                   {0},
                   0,
                   {"emitter data 'ring': sub-emitter 1 ('ring') leads back into its own chain; the link is dropped"},
                   {0},
                   1},
        TChainCase{"two_steps",
                   {"a", "b"},
                   {1, 0},
                   0,
                   {"emitter data 'b': sub-emitter 1 ('a') leads back into its own chain; the link is dropped"},
                   {1},
                   2},
        TChainCase{"at_the_bound", {"c1", "c2", "c3", "c4", "c5"}, {1, 2, 3, 4, -1}, 0, {}, {}, 5},
        TChainCase{"one_deeper",
                   {"c0", "c1", "c2", "c3", "c4", "c5"},
                   {1, 2, 3, 4, 5, -1},
                   0,
                   {"emitter data 'c0': sub-emitter 1 ('c1') makes a chain deeper than 4; the link is dropped"},
                   {0},
                   1}),
    [](const ::testing::TestParamInfo<TChainCase>& info) { return std::string(info.param.what); });

} // namespace
