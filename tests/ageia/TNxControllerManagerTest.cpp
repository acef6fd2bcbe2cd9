/*
 * Tests a store of controller records, each attached to a node and found by that node's name.
 * Records come in by two routes: CreateController() grows the store's own array, which can move
 * the records already there, while SetArray() makes the store use the caller's array. Lookup goes
 * by index order and passes over records whose node is disabled. The fixture installs a manager
 * system of its own for each test and puts the earlier one back afterwards.
 */
#include "ageia/TNxControllerManager.h"

#include "core/system/NameManagerFixture.h"
#include "core/cluster/ClassNames.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Nodes take objects only while the manager system is unlocked.
class TNxControllerManagerTest : public NameManagerTest
{
protected:
    void SetUp() override
    {
        NameManagerTest::SetUp();
        previousSystem = g_ManagerManager;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        system->CreateSystem(TName("Normal"));
        system->Initialize();
    }
    // The nodes go first, while the manager system and the names are still there. The global
    // pointer is put back before the system is deleted, so it does not point to a deleted object.
    void TearDown() override
    {
        nodes.clear();
        g_ManagerManager = previousSystem;
        TrackedDelete(system);
        NameManagerTest::TearDown();
    }

    // The returned pointer stays valid as more nodes are made, because the vector holds
    // unique_ptrs and moves those, not the nodes.
    TNode* Node(const char* name, TNode* parent = nullptr)
    {
        nodes.push_back(std::make_unique<TNode>());
        TNode* node = nodes.back().get();
        node->name = TName(name);
        if (parent)
            node->SetParent(parent);
        return node;
    }

    std::vector<std::unique_ptr<TNode>> nodes;
    TManagerManager* previousSystem = nullptr;
    TManagerManager* system = nullptr;
};

TEST_F(TNxControllerManagerTest, TheStoreIsRegisteredAndEmptyAtFirst)
{
    EXPECT_EQ(__ControllerManagerLinkAnchor(), 0);
    ASSERT_NE(g_ControllerManager, nullptr);
    EXPECT_EQ(g_ControllerManager->GetControllerCount(), 0);
    TNxControllerManager store;
    // The wrong starting values show that the store writes null and 0 itself.
    void* base = &store;
    int32_t count = -1;
    TClassDescription* description = nullptr;
    EXPECT_EQ(store.GetArray(TController::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(description, &TController::GetDescription());
    EXPECT_EQ(store.GetArray(TController::TypeId + 1, &base, &count, &description), 1);
    EXPECT_EQ(store.SetArray(TController::TypeId + 1, nullptr, 0), 1);
}

TEST_F(TNxControllerManagerTest, FindingSkipsDisabledNodesAndTakesTheEarliest)
{
    TNxControllerManager store;
    TName gate("gate");
    EXPECT_EQ(store.FindController(&gate), nullptr) << "empty store";

    TNode* hidden = Node("gate");
    TNode* parent = Node("yard");
    TNode* below = Node("gate", parent);
    TNode* first = Node("gate");
    TNode* second = Node("gate");
    hidden->Enable(TNode::Off, TNode::Own);
    // Two ways of being disabled: hidden is off itself, while below is on but has a parent that is
    // off. Both must be skipped, so the first match is index 2.
    parent->Enable(TNode::Off, TNode::Own);
    TNode* owners[4] = {hidden, below, first, second};
    for (TNode* owner : owners)
        EXPECT_EQ(store.CreateController(owner)->pNode, owner);
    ASSERT_EQ(store.GetControllerCount(), 4);

    // The records moved while the store grew: every node holds its own.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(store.GetController(i)->pNode, owners[i]);
        EXPECT_EQ(owners[i]->FindObject(ClassNames::TController), store.GetController(i));
    }
    EXPECT_EQ(store.FindController(&gate), store.GetController(2));
    TName yard("yard");
    EXPECT_EQ(store.FindController(&yard), nullptr) << "no controller on that node";
}

TEST_F(TNxControllerManagerTest, ALoadedImagesRecordsAreUsedInPlace)
{
    TNxControllerManager store;
    TNode* node = Node("crane");
    TNxController records[2];
    // The first record is given no node, so the lookup has to step over it.
    records[1].pNode = node;
    EXPECT_EQ(store.SetArray(TController::TypeId, records, 2), 0);
    EXPECT_EQ(store.GetControllerCount(), 2);
    EXPECT_EQ(store.GetController(1), &records[1]);
    TName crane("crane");
    EXPECT_EQ(store.FindController(&crane), &records[1]);
    // A null array counts as empty whatever count comes with it, so the 5 is ignored.
    EXPECT_EQ(store.SetArray(TController::TypeId, nullptr, 5), 0);
    EXPECT_EQ(store.GetControllerCount(), 0);
}

}  // namespace
