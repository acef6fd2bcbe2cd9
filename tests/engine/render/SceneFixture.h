#pragma once
// The render fixture with a scene: a fresh cluster registry, node manager and
// light manager of the test's own, installed as the program's ones. Saves and
// loads cluster images of nodes, child links and lights as a repository
// holds them.
#include "ClusterImage.h"
#include "NodeChildLinks.h"
#include "RenderFixture.h"
#include "core/cluster/TCluster.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/system/nodes/TNodeManager.h"

#include <cstring>
#include <vector>

class SceneTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousNodes = g_NodeManager;
        nodeManager = TrackedNew<TNodeManager>();
        g_NodeManager = nodeManager;
        previousLights = g_LightManager;
        lightManager = TrackedNew<TLightManager>();
        g_LightManager = lightManager;
        g_Cluster->__BuildTypeTable();
        g_Cluster->AddMethods(nodeManager);
    }
    void TearDown() override
    {
        TrackedDelete(lightManager);
        g_LightManager = previousLights;
        TrackedDelete(nodeManager);
        g_NodeManager = previousNodes;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RenderTest::TearDown();
    }

    // Saves the nodes (their children moved into one link array), the light
    // sets and the lights as an image; the managers let go of the arrays.
    std::vector<uint8_t> SaveScene(std::vector<TNode>& nodes, std::vector<TLightSet>& sets,
                                   std::vector<TLight>& lights)
    {
        MoveChildrenIntoLinks(nodes, links);
        TClusterManager* linkArray = g_Cluster->GetType(TNodeLink::TypeId).manager;
        linkArray->SetArray(TNodeLink::TypeId, links.data(), static_cast<int32_t>(links.size()));
        nodeManager->SetArray(TNode::TypeId, nodes.data(), static_cast<int32_t>(nodes.size()));
        lightManager->SetArray(TLightSet::TypeId, sets.data(), static_cast<int32_t>(sets.size()));
        lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));
        const std::vector<uint8_t> image = SaveClusterImage({nodeManager, linkArray, lightManager});
        for (uint32_t type : {TNode::TypeId, TNodeLink::TypeId, TLightSet::TypeId, TLight::TypeId})
            g_Cluster->GetType(type).manager->SetArray(type, nullptr, 0);
        for (TNode& node : nodes)
            node.children.Clear();
        return image;
    }

    int Load(std::vector<uint8_t>& image) { return g_Cluster->Load(image.data(), image.size(), 0); }

    TNodeManager* nodeManager = nullptr;
    TLightManager* lightManager = nullptr;
    std::vector<TNodeLink> links;

private:
    TCluster* previousCluster = nullptr;
    TNodeManager* previousNodes = nullptr;
    TLightManager* previousLights = nullptr;
};

// A translation as a matrix.
inline TMatrix Translation(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}
