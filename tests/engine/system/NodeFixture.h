#pragma once
// A node manager of its own for each test, installed as the program's one,
// over a fresh cluster registry and a manager system in its initialised
// state (so objects may be attached); node objects that write what they hear
// into a journal, and a small scene:
//
//     root ─┬─ a ── a1
//           └─ b          (b's own flag is clear)
//
// whose nodes each carry one recording object and tell it at once (no
// deferred notification) unless a test sets the flag.
#include "core/cluster/TCluster.h"
#include "core/system/PlatformFixture.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/nodes/TNodeObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TRecordingObject : public TNodeObject
{
public:
    TRecordingObject(std::string label, std::vector<std::string>* journal, TName type = TName("TRecording"))
        : TNodeObject(type), label(std::move(label)), journal(journal)
    {
    }
    void OnEnable(int flag) override { journal->push_back(label + ".enable " + std::to_string(flag)); }
    void OnTransform(TName cause) override
    {
        journal->push_back(label + ".transform" + (cause.IsEmpty() ? "" : std::string(" ") + cause.asChar()));
    }

    std::string label;
    std::vector<std::string>* journal;
};

class NodeTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        previousSystem = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        system->CreateSystem(TName("Normal"));
        system->Initialize();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousManager = g_NodeManager;
        manager = TrackedNew<TNodeManager>();
        g_NodeManager = manager;
        g_Cluster->__BuildTypeTable();
    }
    void TearDown() override
    {
        objects.clear();
        TrackedDelete(manager);
        g_NodeManager = previousManager;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        g_ManagerManager = previousSystem;
        TrackedDelete(system);
        PlatformTest::TearDown();
    }

public:
    // A recording object attached to the node.
    TRecordingObject* Attach(TNode& node, const std::string& label)
    {
        objects.push_back(std::make_unique<TRecordingObject>(label, &journal));
        node.AddObject(objects.back().get());
        return objects.back().get();
    }

    // Builds the scene above with immediate notifications and an empty
    // journal.
    void BuildScene()
    {
        for (TNode* node : {&root, &a, &a1, &b})
            node->flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        root.name = TName("root");
        a.name = TName("a");
        a1.name = TName("a1");
        b.name = TName("b");
        a.SetParent(&root);
        a1.SetParent(&a);
        b.SetParent(&root);
        b.Enable(TNode::Off, TNode::Own);
        for (auto [node, label] : {std::pair{&root, "root"}, {&a, "a"}, {&a1, "a1"}, {&b, "b"}})
            Attach(*node, label);
        journal.clear();
    }

    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    // The program's own manager system, which the test's one stands in for.
    TManagerManager* ProgramManagerSystem() const { return previousSystem; }

    TManagerManager* system = nullptr;
    TNodeManager* manager = nullptr;
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<TRecordingObject>> objects;
    TNode root;
    TNode a;
    TNode a1;
    TNode b;

private:
    TManagerManager* previousSystem = nullptr;
    TCluster* previousCluster = nullptr;
    TNodeManager* previousManager = nullptr;
};

// A translation as a matrix.
inline TMatrix Translation(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}
