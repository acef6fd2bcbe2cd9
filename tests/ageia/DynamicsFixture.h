#pragma once
// Dynamics scenes built in memory: the scene fixture's cluster registry and
// node manager, and a dynamics manager of the test's own, initialised and
// installed as the program's one. Simulate calls are recorded; frames run
// the threaded step and then the update, as the manager system does.

#include "ageia/TNxDynamicsManager.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/render/SceneFixture.h"
#include "platform/physx/TRefusals.h"

#include <algorithm>
#include <deque>
#include <vector>

class TRecordingDynamicsManager : public TNxDynamicsManager
{
public:
    std::vector<float> simulated;

protected:
    void _Simulate(float dt) override
    {
        simulated.push_back(dt);
        TNxDynamicsManager::_Simulate(dt);
    }
};

class DynamicsTest : public SceneTest
{
protected:
    static constexpr float Frame = 1.0f / 60.0f;

    void SetUp() override
    {
        SceneTest::SetUp();
        previousDynamics = g_DynamicsManager;
        dynamics = TrackedNew<TRecordingDynamicsManager>();
        g_DynamicsManager = dynamics;
        ASSERT_EQ(dynamics->InitializeManager(), 0);
    }
    void TearDown() override
    {
        TrackedDelete(dynamics);
        g_DynamicsManager = previousDynamics;
        SceneTest::TearDown();
    }

    // An enabled root node at the point, told of its moves at once.
    TNode& MakeNode(float x, float y, float z)
    {
        TNode& node = nodes.emplace_back();
        node.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        node.SetLocalTransform(Translation(x, y, z), TName());
        return node;
    }

    // A body with one box of the half extent on its own node; groups-mask
    // bit 1 lets it meet the others.
    TNxDynamicsBody& MakeBox(float x, float y, float z, float half, bool dynamic = true)
    {
        TNode& node = MakeNode(x, y, z);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        box->SetSize(TVector(half, half, half, 1.0f));
        box->SetGroupsMask(1);
        if (!dynamic)
            body->SetDynamic(0);
        return *body;
    }

    // A flat ground box whose top lies at y = 0.5.
    TNxDynamicsBody& MakeGround()
    {
        TNode& node = MakeNode(0, 0, 0);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        box->SetSize(TVector(20.0f, 0.5f, 20.0f, 1.0f));
        box->SetGroupsMask(1);
        body->SetDynamic(0);
        return *body;
    }

    void RunFrames(int count, float dt = Frame)
    {
        for (int i = 0; i < count; ++i)
        {
            dynamics->ThreadUpdateManager(dt);
            dynamics->UpdateManager(dt);
        }
    }

    // The bodies of the awake list, in order.
    std::vector<TNxDynamicsBody*> Awake() const
    {
        std::vector<TNxDynamicsBody*> list;
        for (TNxDynamicsBody* body = dynamics->GetAwakeHead(); body; body = body->pNext)
            list.push_back(body);
        return list;
    }

    bool InAwakeList(TNxDynamicsBody& body) const
    {
        const std::vector<TNxDynamicsBody*> list = Awake();
        return std::find(list.begin(), list.end(), &body) != list.end();
    }

    TRecordingDynamicsManager* dynamics = nullptr;
    std::deque<TNode> nodes;

private:
    TDynamicsManager* previousDynamics = nullptr;
};

// A ray straight down from (x, 10, z) reaching 20 units.
inline TCollisionRay Down(float x, float z)
{
    return TCollisionRay{{x, 10.0f, z}, 0.0f, {0.0f, -1.0f, 0.0f}, 20.0f};
}
