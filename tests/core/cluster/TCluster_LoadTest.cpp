/*
 * Checks what TCluster::Load and LoadFromStream leave behind. A typical test saves the fixture's
 * arrays to an image in memory, changes the image or the living objects so that stale data cannot
 * pass for loaded data, loads, and then inspects the managers' arrays, handles, references and
 * log. Load gives the managers the image's own arrays, so their base pointers change, while
 * LoadFromStream copies into the arrays they already have. The tests share their state through the
 * fixture and g_Cluster, and a second plain load first unloads what the one before it brought. The
 * death tests expect the load to end the program with a fatal message.
 */
#include "core/cluster/TCluster.h"

#include "ClusterWorld.h"
#include "FatalMatcher.h"
#include "core/cluster/TClusterReference.h"
#include "core/cluster/TLazyReference.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using TClusterLoadTest = ClusterWorldTest;
using TClusterLoadDeath = ClusterWorldTest;

// A record bound to a node while the program runs (pBound, a run-time
// field) beside a node pointer that images carry.
struct TTestBound
{
    TTestNode* pNode;
    TTestNode* pBound;
    int32_t value;
};

constexpr uint16_t TestBoundType = 24;
// Marks the bytes of pBound, by offset and size, as belonging to the running program: a copying
// load leaves them as they are in the living object.
const TRunTimeField s_BoundRunTime[] = {{"TTestBound::pBound", offsetof(TTestBound, pBound), sizeof(TTestNode*)}};
const TImageRules s_BoundRules{s_BoundRunTime, {}, nullptr};

// Made on first use, so that only the test that uses it registers it.
TClassDescription& TestBoundDescription()
{
    // Both pointers are described as node pointers, and the rules passed last single out pBound.
    // Without them a copying load would have no reason to treat the two fields differently.
    static TClassDescription description(
        "TTestBound", TestBoundType, sizeof(TTestBound), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TTestBound::pNode", offsetof(TTestBound, pNode),
                              TestNodeType),
            TFieldDescription(TFieldDescription::Pointer, "TTestBound::pBound", offsetof(TTestBound, pBound),
                              TestNodeType),
        },
        &s_BoundRules);
    return description;
}

// Saves, damages the image, loads it in place and then follows each pointer to see that it leads
// into the new arrays and not back to the fixture's.
TEST_F(TClusterLoadTest, ARoundTripRelocatesEveryKindOfPointer)
{
    std::vector<uint8_t> image = Save();
    // Spoil the saved virtual-table words: a load must restore them.
    const TLayout layout = Layout(image);
    // The arrays lie in registration order (nodes, leaves, holders, twins), so index 1 is the
    // leaves and index 3 the twins. A leaf's virtual-table word is its first.
    for (int i = 0; i < LeafCount; ++i)
        WriteWord(image, layout.arrays[1] + i * sizeof(TTestLeaf), 0);
    for (int i = 0; i < TwinCount; ++i)
    {
        // A twin has two bases with virtual functions, so it holds a second table word 8 bytes in;
        // both are cleared to show that both come back.
        WriteWord(image, layout.arrays[3] + i * sizeof(TTestTwin), 0);
        WriteWord(image, layout.arrays[3] + i * sizeof(TTestTwin) + 8, 0);
    }
    // Managers adopt objects whose virtual tables already work.
    std::vector<int> adoptedKinds;
    // The hook makes virtual calls during adoption itself, which would fail if the tables were
    // restored only afterwards.
    leafManager.onAdopt = [&](TTestLeaf* items, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            adoptedKinds.push_back(items[i].Kind());
    };
    // Each twin contributes First() plus Second(), 11 + 22 = 33; the cast makes the second call go
    // through the second base's table.
    twinManager.onAdopt = [&](TTestTwin* items, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            adoptedKinds.push_back(items[i].First() + static_cast<const TTestSecond&>(items[i]).Second());
    };

    ASSERT_EQ(Load(image), 0);
    // Three leaves give 20 each and two twins 33 each, with the leaves adopted first.
    EXPECT_EQ(adoptedKinds, (std::vector<int>{20, 20, 20, 33, 33}));
    TTestNode* n = nodeManager.base;
    TTestLeaf* l = leafManager.base;
    TTestHolder* h = holderManager.base;
    TTestTwin* t = twinManager.base;
    // The managers took the image's arrays in place.
    ASSERT_NE(n, nodes);
    EXPECT_EQ(nodeManager.count, NodeCount);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % TCluster::ArrayAlignment, 0u);

    EXPECT_EQ(n[0].pParent, nullptr);
    EXPECT_EQ(n[1].pParent, &n[0]);
    EXPECT_EQ(n[2].pParent, &n[3]);
    EXPECT_EQ(n[3].pParent, nullptr); // the fill value
    // pAny has no fixed target type, so these three checks cover untyped pointers into leaves,
    // nodes and holders.
    EXPECT_EQ(n[0].pAny, &l[1]);
    EXPECT_EQ(n[1].pAny, &n[2]);
    EXPECT_EQ(n[2].pAny, &h[1]);
    EXPECT_EQ(n[0].pLeaves[0], &l[0]);
    EXPECT_EQ(n[0].pLeaves[1], &l[2]);
    EXPECT_EQ(n[3].value, 103);
    for (int i = 0; i < LeafCount; ++i)
    {
        EXPECT_EQ(l[i].pOwner, &n[i]);
        EXPECT_EQ(l[i].Kind(), 20);
        EXPECT_EQ(l[i].data, 200 + i);
    }
    for (int i = 0; i < HolderCount; ++i)
    {
        // The leaf inside a holder has a virtual table of its own, away from the start of the
        // element, and it must work after the load too.
        EXPECT_EQ(h[i].leaf.Kind(), 20);
        EXPECT_EQ(h[i].leaf.pOwner, &n[3]);
    }
    for (int i = 0; i < TwinCount; ++i)
    {
        const TTestFirst& first = t[i];
        const TTestSecond& second = t[i];
        EXPECT_EQ(first.First(), 11);
        EXPECT_EQ(second.Second(), 22);
        EXPECT_EQ(t[i].value, 400 + i);
    }
    EXPECT_NE(LogText().find("Add( 0 , "), std::string::npos);
    EXPECT_NE(LogText().find("\"TCluster::Load(): load\""), std::string::npos);
    EXPECT_NE(LogText().find("\"TCluster::Load(): cluster data "), std::string::npos);
}

// Saves three plain records through a dynamic manager, then checks that the loaded array can be
// reached by handle and that an object leads back to its handle.
TEST_F(TClusterLoadTest, ADynamicManagerUsesItsArrayInPlace)
{
    TClusterDynManager* dyn = g_Cluster->AddDynManager(&g_TestPlainDescription, 4);
    alignas(16) TTestPlain plains[3] = {{1, 1.5f}, {2, 2.5f}, {3, 3.5f}};
    dyn->SetArray(TestPlainType, plains, 3);
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {dyn}), 0);
    const std::vector<uint8_t> image(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
    // With the local array withdrawn, the handle below can resolve only to an array that the load
    // supplied.
    dyn->SetArray(TestPlainType, nullptr, 0);

    ASSERT_EQ(Load(image), 0);
    // Index 2 is the third record, {3, 3.5f}, hence the expected a of 3.
    const TClusterHandle handle = TClusterHandle::Make(TestPlainType, 2);
    const auto* loaded = static_cast<TTestPlain*>(handle.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, &plains[2]);
    EXPECT_EQ(loaded->a, 3);
    EXPECT_EQ(g_Cluster->GetHandle(loaded).Value(), handle.Value());
}

TEST_F(TClusterLoadTest, CopyingLoadsFillTheExistingArrays)
{
    const std::vector<uint8_t> image = Save();
    // Reset the living nodes and one leaf's owner, so that the values checked below can come only
    // from the image.
    for (TTestNode& node : nodes)
        node = TTestNode{};
    leaves[2].pOwner = nullptr;

    TMemoryStream stream;
    stream.Write(image.data(), static_cast<int>(image.size()));
    // Writing left the position at the end; the load reads from the current position and must stop
    // exactly at the image's end.
    stream.Seek(0, StreamOriginStart);
    ASSERT_EQ(g_Cluster->LoadFromStream(&stream), 0);
    EXPECT_EQ(stream.GetPosition(), static_cast<int>(image.size()));
    // The array stayed where it was and SetArray was not called, so the loaded pointers must lead
    // into the fixture's own arrays.
    EXPECT_EQ(nodeManager.base, nodes);
    EXPECT_EQ(nodeManager.setArrayCalls, 0);
    EXPECT_EQ(nodes[1].pParent, &nodes[0]);
    EXPECT_EQ(nodes[0].pAny, &leaves[1]);
    EXPECT_EQ(nodes[2].value, 102);
    EXPECT_EQ(leaves[2].pOwner, &nodes[2]);
    EXPECT_EQ(holders[0].leaf.Kind(), 20);
}

// Three loads show the three event patterns: a first load announces only itself, a silent one lets
// just the unload be heard, and an additive one unloads nothing.
TEST_F(TClusterLoadTest, ListenersHearLoadsAndUnloadsInOrderAndPointersAreNulled)
{
    const std::vector<uint8_t> image = Save();
    std::vector<std::string> events;
    TRecordingListener first(&events, "first"), second(&events, "second");
    g_Cluster->AddMethods(&first);
    g_Cluster->AddMethods(&second);

    ASSERT_EQ(Load(image), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"first load", "second load"}));
    TTestNode* cached = &nodeManager.base[1];
    // Registers the address of the variable, not the node, so that the unload can write null into
    // it.
    g_Cluster->AddPointer(&cached);

    events.clear();
    ASSERT_EQ(Load(image, TCluster::LoadSilent), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"first unload", "second unload"}));
    EXPECT_EQ(cached, nullptr);

    events.clear();
    ASSERT_EQ(Load(image, TCluster::LoadAdditive), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"first load", "second load"}));
}

TEST_F(TClusterLoadTest, UserIdsAndReferencesResolveInTheLoadedCluster)
{
    g_Cluster->AddUserId(TName("Leaf_second"), g_Cluster->GetHandle(&leaves[1]));
    const std::vector<uint8_t> image = Save();
    ASSERT_EQ(Load(image), 0);

    const TClusterHandle handle = g_Cluster->__GetUserIdObject(TName("Leaf_second"));
    // A handle holds the type in its upper 16 bits and the element's index in the lower ones, here
    // index 1 for the second leaf.
    EXPECT_EQ(handle.Value(), (uint32_t(TestLeafType) << 16) | 1);
    EXPECT_EQ(handle.Get(), &leafManager.base[1]);

    TClusterReference reference(TName("Leaf_second"));
    TClusterReference missing(TName("Leaf_missing"));
    EXPECT_EQ(reference.Get(), &leafManager.base[1]);
    EXPECT_EQ(missing.Get(), nullptr);
    TTestLeaf* firstCluster = leafManager.base;

    // The next load unloads the first: the reference resolves again.
    ASSERT_EQ(Load(image), 0);
    EXPECT_NE(leafManager.base, firstCluster);
    EXPECT_EQ(reference.GetAs<TTestLeaf>(), &leafManager.base[1]);
    reference.Release();
    // Releasing one reference is enough to reach zero, because the missing one found no object and
    // left no pointer registered.
    EXPECT_EQ(g_Cluster->GetPointerCount(), 0);
}

TEST_F(TClusterLoadTest, LazyReferencesResolveByHandleAndAgainAfterAnUnload)
{
    const std::vector<uint8_t> image = Save();
    ASSERT_EQ(Load(image), 0);

    TLazyReference reference(TClusterHandle::Make(TestLeafType, 1));
    TLazyReference empty;
    // Index 0x7FFF lies far beyond the leaves, so the handle is well formed but leads to no
    // element.
    TLazyReference outside(TClusterHandle::Make(TestLeafType, 0x7FFF));
    EXPECT_EQ(reference.Get(), &leafManager.base[1]);
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_EQ(outside.Get(), nullptr);
    // Only the reference that resolved has registered its pointer; the empty and the outside one
    // have not.
    EXPECT_EQ(g_Cluster->GetPointerCount(), 1);

    // A copy takes the handle and resolves on its own.
    TLazyReference copy(reference);
    EXPECT_EQ(copy.GetAs<TTestLeaf>(), &leafManager.base[1]);
    EXPECT_EQ(g_Cluster->GetPointerCount(), 2);

    TTestLeaf* firstCluster = leafManager.base;
    ASSERT_EQ(Load(image), 0);
    EXPECT_NE(leafManager.base, firstCluster);
    // The unload invalidated the pointer kept from the first cluster, so Get must look the handle
    // up again in the new array.
    EXPECT_EQ(reference.Get(), &leafManager.base[1]);

    // Setting another handle must also drop the leaf resolved before, or Get would still return
    // element 1.
    reference.Set(TClusterHandle::Make(TestLeafType, 0));
    EXPECT_EQ(reference.Get(), &leafManager.base[0]);
    reference.Release();
    copy.Release();
    EXPECT_EQ(g_Cluster->GetPointerCount(), 0);
}

TEST_F(TClusterLoadTest, TheNamesTravelAndKeptNamesSurvive)
{
    TName("terrain_block");
    const std::vector<uint8_t> image = Save({g_NameManager});

    // A fresh name manager knows nothing of the saved names, so "terrain_block" can return only
    // through the image.
    TrackedDelete(g_NameManager);
    g_NameManager = TrackedNew<TNameManager>();
    TName::Keep(TName("action_forward"));
    TName("transient");
    ASSERT_EQ(Load(image), 0);

    // The second argument of 0 looks a name up without adding it; otherwise the check on
    // "transient" would create the very name it expects to be gone.
    EXPECT_STREQ(TName("terrain_block", 0).asChar(), "terrain_block");
    EXPECT_STREQ(TName("action_forward", 0).asChar(), "action_forward");
    EXPECT_STREQ(TName("transient", 0).asChar(), "");
}

TEST_F(TClusterLoadTest, PointersIntoArraysTheUnloadTookBecomeNull)
{
    // Only nodes and leaves travel; a node points at a holder, whose array
    // the unload before the load takes away.
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {&nodeManager, &leafManager}), 0);
    const std::vector<uint8_t> image(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
    ASSERT_EQ(Load(image), 0);
    // Nothing was loaded before, so the holders are still the fixture's and the pointer resolves
    // into them.
    EXPECT_EQ(nodeManager.base[2].pAny, &holders[1]);
    ASSERT_EQ(Load(image), 0);
    EXPECT_EQ(holderManager.base, nullptr);
    // The second load unloaded the holders first, so node 2's pointer has no array to lead into;
    // node 0's goes into the leaves, which came with the image, and stays valid.
    EXPECT_EQ(nodeManager.base[2].pAny, nullptr);
    EXPECT_EQ(nodeManager.base[0].pAny, &leafManager.base[1]);
    EXPECT_NE(LogText().find("TCluster::Load(): error: 1 pointers lead outside the arrays their managers took; now null"),
              std::string::npos);
}

TEST_F(TClusterLoadDeath, ATypeWhoseDescriptionCarriesAnotherIdIsFatal)
{
    // Answers for the leaves with the twins' description.
    class TMismatchedManager : public TTestArrayManager<TTestLeaf>
    {
    public:
        using TTestArrayManager::TTestArrayManager;
        int GetArray(uint32_t typeId, void** array, int32_t* arrayCount, TClassDescription** description) override
        {
            // The array and count stay those of the leaves; only the description is exchanged, so
            // the type id is the sole thing that disagrees.
            const int result = TTestArrayManager::GetArray(typeId, array, arrayCount, description);
            *description = &g_TestTwinDescription;
            return result;
        }
    } mismatched(&g_TestLeafDescription);
    // Saved before the mismatched manager is registered, so the image itself is sound and the
    // failure belongs to the load.
    const std::vector<uint8_t> image = Save();
    g_Cluster->AddManager(&mismatched, &g_TestLeafDescription);
    EXPECT_FATAL(Load(image), "TCluster::Load", "array manager #1 type mismatch (type 0x14 instead of type 0x17)");
}

TEST_F(TClusterLoadDeath, AManagerThatRefusesItsArrayIsFatal)
{
    class TRefusingManager : public TTestArrayManager<TTestPlain>
    {
    public:
        using TTestArrayManager::TTestArrayManager;
        // A nonzero result means the manager did not take the array, and an in-place load cannot
        // go on without it.
        int SetArray(uint32_t, void*, int32_t) override { return 1; }
    } refusing(&g_TestPlainDescription);
    TTestPlain plains[1] = {};
    Own(refusing, plains, 1);
    g_Cluster->AddManager(&refusing, &g_TestPlainDescription);
    const std::vector<uint8_t> image = Save({&refusing});
    EXPECT_FATAL(Load(image), "TCluster::Load", "unable to set manager");
}

TEST_F(TClusterLoadTest, CopyingLoadsKeepTheLivingObjectsRunTimePointers)
{
    TTestArrayManager<TTestBound> boundManager{&TestBoundDescription()};
    TTestBound bounds[2] = {{&nodes[1], &nodes[2], 5}, {&nodes[3], nullptr, 6}};
    g_Cluster->AddClassDescription(&TestBoundDescription());
    g_Cluster->AddManager(&boundManager, &TestBoundDescription());
    // The new type's description and manager are registered first, then the type table is built
    // over them, before anything is saved.
    g_Cluster->__BuildTypeTable();
    Own(boundManager, bounds, 2);
    const std::vector<uint8_t> image = Save({&boundManager});

    // Each living pBound now differs from the saved one (node 0 against node 2, node 2 against
    // null), so the checks can tell which side won.
    bounds[0] = {nullptr, &nodes[0], 0};
    bounds[1] = {nullptr, &nodes[2], 0};
    TMemoryStream stream;
    stream.Write(image.data(), static_cast<int>(image.size()));
    stream.Seek(0, StreamOriginStart);
    ASSERT_EQ(g_Cluster->LoadFromStream(&stream), 0);
    EXPECT_EQ(bounds[0].pNode, &nodes[1]);
    EXPECT_EQ(bounds[0].value, 5);
    EXPECT_EQ(bounds[1].pNode, &nodes[3]);
    // The bindings are the living ones, not the image's.
    EXPECT_EQ(bounds[0].pBound, &nodes[0]);
    EXPECT_EQ(bounds[1].pBound, &nodes[2]);
    // Keeping the living bindings must not count them as pointers that lead nowhere.
    EXPECT_EQ(LogText().find("pointers lead outside"), std::string::npos);
}

} // namespace
