#pragma once
// The damage tests' fixture: over the engine core, a fresh cluster registry
// with a prop manager, a damage manager and a particle manager that records
// its visibility calls, installed as the program's. The scene: a prop on the
// root node "crate"; below it "arm", below that "hinge", where actor 0 hangs
// (its prop two levels up); three stage nodes with second nodes, and an
// impact node. Actor 1 hangs on a root node of its own, without a prop. The
// content function builds both.
#include "EngineCoreFixture.h"
#include "PropTestParticles.h"
#include "core/cluster/TCluster.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "qgame/damage/TDamageActor.h"
#include "qgame/damage/TDamageManager.h"
#include "tools/content/DamageContent.h"

#include <gtest/gtest.h>

#include <vector>

class DamageTest : public EngineCoreTest
{
protected:
    enum NodeIndex
    {
        Crate,
        Arm,
        Hinge,
        Stage0,
        Stage1,
        Stage2,
        Second0,
        Second1,
        Second2,
        Impact,
        Loose,
        NodeCount
    };

    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousParticles = g_ParticleManager;
        particles = TrackedNew<TPropTestParticles>(events);
        g_ParticleManager = particles;
        previousProps = g_PropManager;
        propManager = TrackedNew<TPropManager>();
        g_PropManager = propManager;
        previousDamage = g_DamageManager;
        damage = TrackedNew<TDamageManager>();
        g_DamageManager = damage;
        g_Cluster->__BuildTypeTable();
        damage->InitializeManager();

        // Moves are told to the objects at once, without a node manager.
        for (TNode& node : nodes)
            node.flags &= ~TNode::FlagDeferred;
        nodes[Arm].SetParent(&nodes[Crate]);
        nodes[Hinge].SetParent(&nodes[Arm]);
        props[0].pNode = &nodes[Crate];
        nodes[Crate].AddObject(&props[0]);
        propManager->SetArray(TProp::TypeId, props, 2);

        TDamageActorSource source;
        source.prop = &props[0];
        source.node = &nodes[Hinge];
        source.response[TDamageActor::DirectFactorA] = 1.0f;
        source.response[TDamageActor::DirectFactorB] = 1.0f;
        source.response[TDamageActor::AreaFactorA] = 1.0f;
        source.response[TDamageActor::AreaReductionA] = 0.5f;
        source.stageNodes = {&nodes[Stage0], &nodes[Stage1], &nodes[Stage2]};
        source.secondNodes = {&nodes[Second0], &nodes[Second1], &nodes[Second2]};
        source.thresholds = {0.66f, 0.33f, 0.0f};
        source.impactNodes = {&nodes[Impact]};
        TDamageActorSource loose = source;
        loose.prop = nullptr;
        loose.node = &nodes[Loose];
        TContentError error;
        ASSERT_TRUE(BuildDamageActors("level.txt", {source, loose}, content, error)) << error.text;
        actors = content.actors.data();
    }
    void TearDown() override
    {
        g_Cluster->__Unload();
        if (nodeManager)
        {
            TrackedDelete(nodeManager);
            g_NodeManager = previousNodes;
        }
        damage->SetArray(TDamageActor::TypeId, nullptr, 0);
        propManager->SetArray(TProp::TypeId, nullptr, 0);
        TrackedDelete(damage);
        g_DamageManager = previousDamage;
        TrackedDelete(propManager);
        g_PropManager = previousProps;
        TrackedDelete(particles);
        g_ParticleManager = previousParticles;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // An event of direct amounts a and b at the position, on the node.
    void Post(float directA, float directB, const TVector& position, TNode* hit)
    {
        const float values[6] = {directA, 0.0f, 0.0f, directB, 0.0f, 0.0f};
        damage->AddDamage(position, values, hit);
    }
    // An area event of amount A within radius A at the position.
    void PostArea(float amount, float radius, const TVector& position)
    {
        const float values[6] = {0.0f, amount, radius, 0.0f, 0.0f, 0.0f};
        damage->AddDamage(position, values, nullptr);
    }
    // Which of the three stages' nodes are enabled, as "1.0" style digits:
    // stage nodes then second nodes.
    std::string Shown() const
    {
        std::string shown;
        for (int i = Stage0; i <= Second2; ++i)
            shown += nodes[i].IsEnabled() ? '1' : '0';
        return shown;
    }
    // The prop's "health", or -1 when it has none.
    float PropHealth(int index)
    {
        const float* value = props[index].FindValue(TDamageManager::HealthName);
        return value ? *value : -1.0f;
    }

    TEvents events;
    TPropTestParticles* particles = nullptr;
    TParticleManager* previousParticles = nullptr;
    TPropManager* propManager = nullptr;
    TPropManager* previousProps = nullptr;
    TDamageManager* damage = nullptr;
    TDamageManager* previousDamage = nullptr;
    TCluster* previousCluster = nullptr;
    // Made by the tests that save the scene into an image.
    TNodeManager* nodeManager = nullptr;
    TNodeManager* previousNodes = nullptr;
    TNode nodes[NodeCount];
    TProp props[2];
    TDamageContent content;
    TDamageActor* actors = nullptr;
};
