/*
 * Checks the node manager in two ways: with arrays handed to it directly, and with arrays saved
 * into a cluster image and loaded back. The image tests build nodes, move their child lists into
 * one link array, save both arrays and then look at the loaded copies, after the built ones are
 * gone. Through both runs the moved list, a chain over pNextMoved whose head and tail the manager
 * holds; deferred nodes enter it when they move, and the update, the state passes and an unload
 * empty it. A test that loads an image keeps its buffer until it has called __Unload.
 */
#include "engine/system/nodes/TNodeManager.h"

#include "ClusterImage.h"
#include "FatalMatcher.h"
#include "NodeChildLinks.h"
#include "engine/system/NodeFixture.h"
#include "core/math/MathReference.h"
#include "core/stream/TMemoryStream.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using TNodeManagerTest = NodeTest;
using TNodeManagerDeath = NodeTest;

// Nodes described by name and parent index (-1 for a root), built in memory
// and saved as a cluster image with their child links in one link array, as
// a repository holds them.
class NodeImageTest : public NodeTest
{
protected:
    struct TNodeSpec
    {
        const char* name;
        // Index into the same list; a negative value leaves the node a root. In {"root", -1},
        // {"left", 0}, {"right", 0}, {"leaf", 1} the leaf hangs under left.
        int parent;
    };

    // The base set-up has to run first, since it provides the manager. Adding the manager to the
    // cluster's listeners lets Load and __Unload reach it.
    void SetUp() override
    {
        NodeTest::SetUp();
        g_Cluster->AddMethods(manager);
    }

    void Build(const std::vector<TNodeSpec>& specs)
    {
        // The vector gets its full size before the first SetParent, because nodes keep the
        // addresses of their parents and children, and a growing vector would move them.
        built.assign(specs.size(), TNode());
        for (size_t i = 0; i < specs.size(); ++i)
        {
            built[i].name = TName(specs[i].name);
            if (specs[i].parent >= 0)
                built[i].SetParent(&built[specs[i].parent]);
        }
        // New nodes are deferred: the moves of building wait in the list.
        manager->UpdateManager(0.0f);
    }

    // Saves the built nodes; their children move into the link array.
    std::vector<uint8_t> Save()
    {
        // The children have to be in the link array before either array is handed over, since the
        // image stores a node's children as a range of that array.
        MoveChildrenIntoLinks(built, links);
        TClusterManager* linkArray = g_Cluster->GetType(TNodeLink::TypeId).manager;
        linkArray->SetArray(TNodeLink::TypeId, links.data(), static_cast<int32_t>(links.size()));
        manager->SetArray(TNode::TypeId, built.data(), static_cast<int32_t>(built.size()));
        const std::vector<uint8_t> image = SaveClusterImage({manager, linkArray});
        // The built nodes are no longer the manager's.
        manager->SetArray(TNode::TypeId, nullptr, 0);
        linkArray->SetArray(TNodeLink::TypeId, nullptr, 0);
        return image;
    }

    // Returns the cluster's result, 0 on success. The buffer is passed as writable memory, so each
    // load needs an image of its own.
    int Load(std::vector<uint8_t>& image) { return g_Cluster->Load(image.data(), image.size(), 0); }

    // The tests clear this after saving, so a check that passes afterwards cannot be reading the
    // nodes that were built.
    std::vector<TNode> built;
    std::vector<TNodeLink> links;
};

TEST_F(TNodeManagerTest, TheProgramsManagerIsRegisteredAsNode)
{
    // Asks the program's own manager system instead of the fixture's, so the test depends on the
    // registration in the program and not on the set-up above.
    TManager* registered = ProgramManagerSystem()->FindManager(TName("Node"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->name, TName("Node"));
    EXPECT_EQ(registered->implementationName, TName("Node"));
    EXPECT_EQ(registered->tier, TManager::TierEveryFrame);
}

TEST_F(TNodeManagerTest, BeginRegistersTheClusterStateAndResourceListeners)
{
    TStateManager* previousState = g_StateManager;
    TResourceManager* previousResources = g_ResourceManager;
    // Fresh managers start without listeners, so the counts below can be absolute. The cluster is
    // shared with the fixture and is compared with its count from before the call.
    g_StateManager = TrackedNew<TStateManager>();
    g_ResourceManager = TrackedNew<TResourceManager>();
    const int clusterListeners = g_Cluster->GetListenerCount();

    manager->BeginManager();

    EXPECT_EQ(g_Cluster->GetListenerCount(), clusterListeners + 1);
    ASSERT_EQ(g_StateManager->GetMethodCount(), 1);
    // The state manager keeps pointers to the TStateMethods base; the cast selects that part of
    // the manager for the comparison.
    EXPECT_EQ(g_StateManager->GetMethod(0), static_cast<TStateMethods*>(manager));
    EXPECT_EQ(g_ResourceManager->GetListenerCount(), 1);
    // The new managers are deleted before the old pointers return, because the globals are the
    // only handles to them.
    TrackedDelete(g_ResourceManager);
    TrackedDelete(g_StateManager);
    g_ResourceManager = previousResources;
    g_StateManager = previousState;
}

TEST_F(TNodeManagerDeath, BeginWhileLockedIsFatalInTheResourceManagersName)
{
    // Finalize locks the manager system. The message names TResourceManager::AddMethod because the
    // lock is noticed during the registration that BeginManager makes there, not in BeginManager
    // itself.
    EXPECT_FATAL(
        {
            g_ResourceManager = TrackedNew<TResourceManager>();
            system->Finalize();
            manager->BeginManager();
        },
        "TResourceManager::AddMethod", "manager system 'initialize' is locked");
}

TEST_F(TNodeManagerTest, TheUpdateTellsEachMovedNodeOnceInOrderAndEmptiesTheList)
{
    BuildScene();
    // Only a and b become deferred. a1 keeps telling its objects at once, which shows both
    // behaviours in one walk: moving a updates a1 and reports it with the cause "second".
    for (TNode* node : {&a, &b})
        node->flags |= TNode::FlagDeferred;
    b.SetLocalTransform(Translation(1.0f, 0.0f, 0.0f), TName("first"));
    a.SetLocalTransform(Translation(2.0f, 0.0f, 0.0f), TName("second"));
    b.SetLocalTransform(Translation(3.0f, 0.0f, 0.0f), TName("third"));
    // a1 is told at once; the deferred nodes wait.
    EXPECT_EQ(journal, std::vector<std::string>{"a1.transform second"});
    // b moved first, then a, then b again. The third move finds b already queued and neither adds
    // an entry nor shifts it, so the list stays b, a.
    EXPECT_EQ(manager->GetMovedHead(), &b);
    EXPECT_EQ(b.pNextMoved, &a);
    EXPECT_EQ(manager->GetMovedTail(), &a);
    journal.clear();

    manager->UpdateManager(0.0f);

    // The causes "first", "second" and "third" are not kept: a deferred node is told once, with an
    // empty cause, however often it moved.
    EXPECT_EQ(journal, (std::vector<std::string>{"b.transform", "a.transform"}));
    EXPECT_EQ(manager->GetMovedHead(), nullptr);
    EXPECT_EQ(manager->GetMovedTail(), nullptr);
    // The links are reset along with head and tail, so no node still points at a neighbour from
    // the finished list.
    EXPECT_EQ(b.pNextMoved, nullptr);
    EXPECT_EQ(a.pNextMoved, nullptr);
}

TEST_F(TNodeManagerTest, OnlyTheNodeArrayIsHandedOver)
{
    std::vector<TNode> nodes(3);
    nodes[1].name = TName("twin");
    nodes[2].name = TName("twin");
    void* base = nullptr;
    int32_t count = -1;
    TClassDescription* description = nullptr;

    // The result is 1 for a type the manager does not hold and 0 for its own. A refused call must
    // leave the manager without an array.
    EXPECT_EQ(manager->SetArray(TNodeLink::TypeId, nodes.data(), 3), 1);
    EXPECT_EQ(manager->GetArray(TUserData::TypeId, &base, &count, &description), 1);
    ASSERT_EQ(manager->SetArray(TNode::TypeId, nodes.data(), 3), 0);
    EXPECT_EQ(manager->GetFirstNode(), &nodes[0]);
    ASSERT_EQ(manager->GetArray(TNode::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, nodes.data());
    EXPECT_EQ(count, 3);
    EXPECT_EQ(description, &TNode::GetDescription());
    // Names need not be unique; of two nodes with the same name the lookup returns the one with
    // the lower index.
    EXPECT_EQ(manager->FindNode(TName("twin")), &nodes[1]);
    EXPECT_EQ(manager->FindNode(TName("nobody")), nullptr);

    // A null array with count 0 is a valid handover. It detaches the manager from the local vector
    // before that is destroyed.
    ASSERT_EQ(manager->SetArray(TNode::TypeId, nullptr, 0), 0);
    EXPECT_EQ(manager->GetFirstNode(), nullptr);
    EXPECT_EQ(manager->FindNode(TName("twin")), nullptr);
}

TEST_F(TNodeManagerTest, AnObjectCountAboveSevenIsCutAtTheHandover)
{
    std::vector<TNode> nodes(2);
    nodes[1].name = TName("crowded");
    // The counts are written past AddObject, as an image might carry them. The handover clamps
    // them to 0 through 7, so 9 becomes 7 and -2 becomes 0, each with its own log line.
    nodes[1].objectCount = 9;
    nodes[0].objectCount = -2;

    ASSERT_EQ(manager->SetArray(TNode::TypeId, nodes.data(), 2), 0);

    EXPECT_EQ(nodes[1].objectCount, TNode::MaxObjects);
    EXPECT_EQ(nodes[0].objectCount, 0);
    EXPECT_TRUE(LogHas("TNodeManager::SetArray(): error: node #1 ('crowded') has 9 objects; cut to 7"));
    EXPECT_TRUE(LogHas("TNodeManager::SetArray(): error: node #0 ('') has -2 objects; cut to 0"));
    manager->SetArray(TNode::TypeId, nullptr, 0);
}

using TNodeImage = NodeImageTest;

TEST_F(TNodeImage, NodesTravelInAnImageAndTheMovedListEmptiesAtUnload)
{
    Build({{"root", -1}, {"left", 0}, {"right", 0}, {"leaf", 1}});
    // Written straight into the field, so no update runs and the world matrix stays as it was; the
    // local matrix alone is checked after the load.
    built[3].localMatrix = Translation(1.0f, 2.0f, 3.0f);
    std::vector<uint8_t> image = Save();
    built.clear();
    ASSERT_EQ(Load(image), 0);

    ASSERT_EQ(manager->GetNodeCount(), 4);
    TNode* root = manager->FindNode(TName("root"));
    TNode* left = manager->FindNode(TName("left"));
    TNode* leaf = manager->FindNode(TName("leaf"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(root, manager->GetFirstNode());
    EXPECT_EQ(leaf->pParent, left);
    EXPECT_EQ(left->pParent, root);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(1), manager->FindNode(TName("right")));
    EXPECT_STREQ(leaf->GetPath(), "root/left/leaf");
    // A loaded child list refers to entries of the link array and does not own them. That is why
    // adding a child below must first give the leaf memory of its own.
    EXPECT_TRUE(root->children.IsAttached());
    ExpectVectorNear(leaf->localMatrix.GetRow(3), TVector(1.0f, 2.0f, 3.0f), 0.0f);

    // A loaded node grows its children into memory of its own.
    TNode extra;
    // FlagDeferred is left out, so this stack node is updated at once and does not enter the moved
    // list, where it would come before the leaf.
    extra.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    extra.SetParent(leaf);
    EXPECT_FALSE(leaf->children.IsAttached());
    extra.SetParent(nullptr);

    // The leaf kept its deferred flag through the image, so the move queues it. The unload then
    // happens with a node still in the list, which must not be left pointing into the departed
    // array.
    leaf->SetLocalTransform(Translation(0.0f, 0.0f, 1.0f), TName());
    EXPECT_EQ(manager->GetMovedHead(), leaf);
    g_Cluster->__Unload();
    EXPECT_EQ(manager->GetMovedHead(), nullptr);
    EXPECT_EQ(manager->GetMovedTail(), nullptr);
    EXPECT_EQ(manager->GetNodeCount(), 0);
}

TEST_F(TNodeImage, StatePassesZeroAndFourWriteNothingAndDeliverTheMovedList)
{
    Build({{"root", -1}, {"child", 0}});
    std::vector<uint8_t> image = Save();
    built.clear();
    ASSERT_EQ(Load(image), 0);
    TNode* child = manager->FindNode(TName("child"));
    Attach(*child, "child");
    TMemoryStream stream;

    for (const bool load : {false, true})
    {
        SCOPED_TRACE(load ? "load" : "save");
        child->SetLocalTransform(Translation(1.0f, 0.0f, 0.0f), TName());
        ASSERT_EQ(manager->GetMovedHead(), child);
        // A lone entry may have a null link anyway. Pointing it at itself gives the pass something
        // to clear, so the check of pNextMoved means something.
        child->pNextMoved = child;
        EXPECT_EQ(load ? manager->OnLoadState(0, &stream) : manager->OnSaveState(0, &stream), 0);
        EXPECT_EQ(manager->GetMovedHead(), nullptr);
        EXPECT_EQ(child->pNextMoved, nullptr);
    }
    for (int pass = 1; pass < TStateManager::PassCount; ++pass)
        EXPECT_EQ(manager->OnSaveState(pass, &stream), 0);
    // Covers the load pass 0 as well as the save passes, since they share the stream.
    EXPECT_EQ(stream.GetSize(), 0);

    child->SetLocalTransform(Translation(2.0f, 0.0f, 0.0f), TName());
    // Also shows that pass 0 dropped the two earlier moves without telling anyone; the new one is
    // still waiting. Pass 4 of a load then delivers it.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager->OnLoadState(4, &stream), 0);
    EXPECT_EQ(journal, std::vector<std::string>{"child.transform"});
    EXPECT_EQ(manager->GetMovedHead(), nullptr);

    // The resource listener's fourth further hook clears the links only.
    child->pNextMoved = child;
    manager->OnResourceReserved4(nullptr);
    EXPECT_EQ(child->pNextMoved, nullptr);
    g_Cluster->__Unload();
}

// References an image could carry that lead outside the arrays or round in
// a circle are cut when the load completes, each with its line.
TEST_F(TNodeImage, ABrokenNodeArrayIsCutWhenItsLoadCompletes)
{
    // spoil changes the finished arrays just before they are saved, and check looks at the
    // repaired nodes after the load.
    struct TCase
    {
        const char* name;
        std::function<void(std::vector<TNode>&, std::vector<TNodeLink>&)> spoil;
        const char* logged;
        std::function<void(TNodeManager&)> check;
    };
    const TCase cases[] = {
        {"children running past the link array",
         [](std::vector<TNode>& nodes, std::vector<TNodeLink>&) {
             // The link array has three entries and root's range starts at the first, so a count
             // of 5 runs two past the end. The whole list is dropped, not shortened to what fits.
             nodes[0].children.Attach(nodes[0].children.Data(), 5);
         },
         "TNodeManager::OnClusterLoad(): error: node #0 ('root'): 5 children lie outside the link array; now none",
         [](TNodeManager& m) { EXPECT_EQ(m.FindNode(TName("root"))->GetChildCount(), 0); }},
        {"a parent chain that comes back to itself",
         [](std::vector<TNode>& nodes, std::vector<TNodeLink>&) { nodes[0].pParent = &nodes[2]; },
         "TNodeManager::OnClusterLoad(): error: node #0 ('root'): its parent chain comes back to it; now a root",
         [](TNodeManager& m) {
             // With root under leaf the chain is root, leaf, mid, root. Cutting it at root leaves
             // the other parents alone, so the leaf's path is complete.
             EXPECT_EQ(m.FindNode(TName("root"))->pParent, nullptr);
             EXPECT_STREQ(m.FindNode(TName("leaf"))->GetPath(), "root/mid/leaf");
         }},
        {"a child link back into its own subtree",
         [](std::vector<TNode>&, std::vector<TNodeLink>& links) { links[2].pNode = links[0].pNode; },
         "TNodeManager::OnClusterLoad(): error: node #2 ('leaf'): child node #1 leads back into its own subtree; "
         "now empty",
         [](TNodeManager& m) {
             // links[2] is the leaf's empty entry and links[0] leads to mid, so the spoiled links
             // run mid, leaf, mid. The repair empties the entry but keeps it in the count, so
             // users of GetChild must expect null.
             TNode* leaf = m.FindNode(TName("leaf"));
             ASSERT_EQ(leaf->GetChildCount(), 1);
             EXPECT_EQ(leaf->GetChild(0), nullptr);
             // The walk goes down the child links. It would not come back if the circle were still
             // there, and it has to step over the empty entry.
             m.FindNode(TName("root"))->UpdateTransform(TName());
         }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // root -> mid -> leaf, and leaf holds one empty child link.
        Build({{"root", -1}, {"mid", 0}, {"leaf", 1}});
        built[2].children.Add(TNodeLink{nullptr});
        // Attaching happens in Save; spoil the links and pointers after it.
        links.clear();
        for (const TNode& node : built)
            for (int k = 0; k < node.GetChildCount(); ++k)
                links.push_back(node.children[k]);
        // Addresses are taken in a second pass, because push_back may still move the storage in
        // the first. The ranges start at 0 for root, 1 for mid and 2 for leaf.
        size_t next = 0;
        for (TNode& node : built)
        {
            const int count = node.GetChildCount();
            if (count > 0)
                node.children.Attach(&links[next], count);
            next += count;
        }
        c.spoil(built, links);
        TClusterManager* linkArray = g_Cluster->GetType(TNodeLink::TypeId).manager;
        linkArray->SetArray(TNodeLink::TypeId, links.data(), static_cast<int32_t>(links.size()));
        manager->SetArray(TNode::TypeId, built.data(), static_cast<int32_t>(built.size()));
        TMemoryStream stream;
        // Save() is not used, because it builds the link array itself, while here the spoiled one
        // has to be written.
        ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {manager, linkArray}), 0);
        std::vector<uint8_t> image(stream.GetSize());
        memcpy(image.data(), stream.GetBuffer(0), image.size());
        manager->SetArray(TNode::TypeId, nullptr, 0);
        linkArray->SetArray(TNodeLink::TypeId, nullptr, 0);
        for (TNode& node : built)
            node.children.Clear();
        built.clear();

        // Broken references do not fail the load; it returns 0, and the log tells what was cut.
        ASSERT_EQ(Load(image), 0);
        EXPECT_TRUE(LogHas(c.logged)) << LogText();
        c.check(*manager);
        g_Cluster->__Unload();
    }
}

// The transform and enable walks recurse along child links: a loaded chain
// deeper than the limit is cut there.
TEST_F(TNodeImage, ALoadedChainIsCutBelowTheDepthLimit)
{
    std::vector<TNodeSpec> specs;
    // With a limit of 1024 this makes nodes #0 to #1025, each the child of the one before; i - 1
    // is -1 for the first, which makes it the root.
    for (int i = 0; i < TNodeManager::MaxDepth + 2; ++i)
        specs.push_back({"", i - 1});
    Build(specs);
    std::vector<uint8_t> image = Save();
    built.clear();

    ASSERT_EQ(Load(image), 0);

    EXPECT_TRUE(LogHas("TNodeManager::OnClusterLoad(): error: node #1023 (''): child node #1024 lies deeper than "
                       "1024 levels; now empty"));
    // Node #1023 is on level 1024, the last one allowed, so its link to #1024 is emptied. The link
    // from #1024 to #1025 stays: one cut is enough, and the lower part remains a short chain of
    // its own.
    ASSERT_EQ(manager->GetNode(1023)->GetChildCount(), 1);
    EXPECT_EQ(manager->GetNode(1023)->GetChild(0), nullptr);
    EXPECT_EQ(manager->GetNode(1024)->GetChild(0), manager->GetNode(1025));
    g_Cluster->__Unload();
}

} // namespace
