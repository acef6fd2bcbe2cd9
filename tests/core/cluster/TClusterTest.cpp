/*
 * Checks the bookkeeping of the global cluster: the type table that joins descriptions with
 * managers, the pointer slots and listeners that take part in unloading, handles, user ids and
 * memory managers. The tests register small managers over local arrays and look at what the
 * cluster reports or changes. One that reads managers from the type table has to call
 * __BuildTypeTable after adding them. The last test overfills the fixed tables and expects a fatal
 * error that names the container.
 */
#include "core/cluster/TCluster.h"

#include "ClusterFixture.h"
#include "ClusterTestClasses.h"
#include "FatalMatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TClusterTest = ClusterTest;
using TClusterDeath = ClusterTest;

TEST_F(TClusterTest, TakesTheDescriptionsRegisteredBeforeIt)
{
    // The template is in this list although it has no array. A type id finds its description here
    // without this test building the table.
    std::vector<std::string> names;
    for (int i = 0; i < g_Cluster->GetDescriptionCount(); ++i)
        names.push_back(g_Cluster->GetDescription(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"TTestNode", "TTestLeaf", "TTestHolder", "TTestPlain", "TTestTwin",
                                               "TTestTemplate"}));
    EXPECT_EQ(g_Cluster->GetType(TestLeafType).description, &g_TestLeafDescription);
}

TEST_F(TClusterTest, TheTypeTableJoinsDescriptionsAndManagers)
{
    TTestArrayManager<TTestPlain> plains(&g_TestPlainDescription);
    g_Cluster->AddManager(&plains, &g_TestPlainDescription);
    TClusterDynManager* twins = g_Cluster->AddDynManager(&g_TestTwinDescription, 8);
    // Built once both managers are in. The node type was given none, so its entry has a
    // description and a null manager.
    g_Cluster->__BuildTypeTable();

    EXPECT_EQ(g_Cluster->GetType(TestPlainType).manager, &plains);
    EXPECT_EQ(g_Cluster->GetType(TestPlainType).kind, TCluster::StaticArray);
    EXPECT_EQ(g_Cluster->GetType(TestTwinType).manager, twins);
    EXPECT_EQ(g_Cluster->GetType(TestTwinType).kind, TCluster::DynamicArray);
    EXPECT_EQ(g_Cluster->GetType(TestNodeType).description, &g_TestNodeDescription);
    EXPECT_EQ(g_Cluster->GetType(TestNodeType).manager, nullptr);
    EXPECT_EQ(twins->GetInitialCapacity(), 8);
    // The template has no table entry: no type's description is it.
    for (uint32_t typeId = 0; typeId < TCluster::MaxTypes; ++typeId)
        EXPECT_NE(g_Cluster->GetType(typeId).description, &g_TestTemplateDescription);
}

// AddPointer returns the new number of slots, or 0 for an address already held. RemovePointer
// returns the index it removed, so 0 is a success there, and the number of slots when the address
// is not found. Removing the first of three moves the third to index 0; asking for the first again
// then gives 2, the count.
TEST_F(TClusterTest, PointerSlotsHoldNoDuplicatesAndRemoveBySwapping)
{
    void* first = nullptr;
    void* second = nullptr;
    void* third = nullptr;
    EXPECT_EQ(g_Cluster->AddPointer(&first), 1);
    EXPECT_EQ(g_Cluster->AddPointer(&second), 2);
    EXPECT_EQ(g_Cluster->AddPointer(&first), 0);
    EXPECT_EQ(g_Cluster->AddPointer(&third), 3);
    EXPECT_EQ(g_Cluster->RemovePointer(&first), 0);
    EXPECT_EQ(g_Cluster->GetPointerCount(), 2);
    EXPECT_EQ(g_Cluster->RemovePointer(&first), 2);
    // The last slot moved into the first: removing it now finds it there.
    EXPECT_EQ(g_Cluster->RemovePointer(&third), 0);
}

TEST_F(TClusterTest, UnloadTellsListenersInOrderTakesArraysBackAndNullsPointers)
{
    std::vector<std::string> events;
    TRecordingListener first(&events, "first"), second(&events, "second");
    g_Cluster->AddMethods(&first);
    g_Cluster->AddMethods(&second);
    TTestPlain items[2] = {};
    TTestArrayManager<TTestPlain> plains(&g_TestPlainDescription);
    plains.base = items;
    plains.count = 2;
    g_Cluster->AddManager(&plains, &g_TestPlainDescription);
    // What gets registered is the address of this variable, so the unload can write null into it.
    // The slots are emptied as well, so a pointer must be registered again to be nulled by a later
    // unload.
    TTestPlain* cached = &items[1];
    g_Cluster->AddPointer(&cached);

    g_Cluster->__Unload();
    EXPECT_EQ(events, (std::vector<std::string>{"first unload", "second unload"}));
    EXPECT_EQ(cached, nullptr);
    EXPECT_EQ(plains.base, nullptr);
    EXPECT_EQ(g_Cluster->GetPointerCount(), 0);

    g_Cluster->__NotifyLoad();
    EXPECT_EQ(events.back(), "second load");
    g_Cluster->ClearMethods();
    g_Cluster->__NotifyLoad();
    // Two unload and two load events make four; the notification after ClearMethods adds none.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(TClusterTest, ClearingStaticArraysLeavesDynamicOnesAlone)
{
    TTestPlain items[1] = {};
    TTestArrayManager<TTestPlain> plains(&g_TestPlainDescription);
    plains.base = items;
    plains.count = 1;
    g_Cluster->AddManager(&plains, &g_TestPlainDescription);
    TClusterDynManager* twins = g_Cluster->AddDynManager(&g_TestTwinDescription, 4);
    alignas(16) uint8_t loaded[sizeof(TTestTwin)] = {};
    twins->SetArray(TestTwinType, loaded, 1);

    // The static manager loses its array, while the dynamic one still answers with the address and
    // count it got through SetArray.
    g_Cluster->__ClearStaticArrays();
    EXPECT_EQ(plains.base, nullptr);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    EXPECT_EQ(twins->GetArray(TestTwinType, &base, &count, &description), 0);
    EXPECT_EQ(base, loaded);
    EXPECT_EQ(count, 1);
    // A dynamic manager answers only its own type.
    EXPECT_EQ(twins->GetArray(TestPlainType, &base, &count, &description), 1);
}

TEST_F(TClusterTest, HandlesNameObjectsByTypeAndIndex)
{
    TTestPlain items[3] = {};
    TTestArrayManager<TTestPlain> plains(&g_TestPlainDescription);
    plains.base = items;
    plains.count = 3;
    g_Cluster->AddManager(&plains, &g_TestPlainDescription);

    const TClusterHandle handle = g_Cluster->GetHandle(&items[2]);
    // The type id is in the upper 16 bits and the index in the lower: type 22 and index 2 give
    // 0x00160002. The value 0 is the null handle, which stands for a null pointer as well as for
    // an address outside the managed arrays.
    EXPECT_EQ(handle.Value(), (uint32_t(TestPlainType) << 16) | 2);
    EXPECT_EQ(handle.Get(), &items[2]);
    EXPECT_EQ(g_Cluster->GetHandle(nullptr).Value(), 0u);
    int outside = 0;
    EXPECT_EQ(g_Cluster->GetHandle(&outside).Value(), 0u);
    EXPECT_EQ(TClusterHandle().Get(), nullptr);
    // An index beyond the array, or a type without manager, resolves to null.
    EXPECT_EQ(TClusterHandle::Make(TestPlainType, 3).Get(), nullptr);
    EXPECT_EQ(TClusterHandle::Make(TestNodeType, 0).Get(), nullptr);
}

TEST_F(TClusterTest, UserIdsResolveToHandles)
{
    // The handle means type 22, index 1. This test adds no manager for that type: user ids store
    // handles as values and do not resolve them.
    g_Cluster->AddUserId(TName("Shader_canvas"), TClusterHandle(0x00160001));
    TClusterHandle handle;
    g_Cluster->GetUserIdObject(&handle, TName("Shader_canvas"));
    EXPECT_EQ(handle.Value(), 0x00160001u);
    // An unknown id gives a null handle here, whereas the lookup in the next test ends in a fatal
    // error. Code that can do without the object should use this one.
    EXPECT_EQ(g_Cluster->FindUserIdObject(TName("Shader_missing")).Value(), 0u);
    // A removed user id is gone; the others stay.
    g_Cluster->AddUserId(TName("Shader_sky"), TClusterHandle(0x00160002));
    g_Cluster->RemoveUserId(TName("Shader_canvas"));
    g_Cluster->RemoveUserId(TName("Shader_missing"));
    EXPECT_EQ(g_Cluster->FindUserIdObject(TName("Shader_canvas")).Value(), 0u);
    EXPECT_EQ(g_Cluster->FindUserIdObject(TName("Shader_sky")).Value(), 0x00160002u);
}

TEST_F(TClusterDeath, AMissingUserIdIsFatal)
{
    TName missing("Shader_missing");
    // The message contains the value TName gives to the string, so the expected text is put
    // together at run time.
    char message[128];
    snprintf(message, sizeof(message), "unable to find cluster object with user id 0x%08x ('Shader_missing')",
             missing.Value());
    EXPECT_FATAL(g_Cluster->__GetUserIdObject(missing), "TCluster::__GetUserIdObject", message);
}

TEST_F(TClusterTest, TheNameManagerIsTheMemoryManagerOfKeyOne)
{
    EXPECT_EQ(g_Cluster->FindMemoryManager(1), g_NameManager);
    // Creating a second name manager takes key 1 over from the first. Deleting it leaves the key
    // empty and does not bring the first one back.
    TNameManager* other = TrackedNew<TNameManager>();
    EXPECT_EQ(g_Cluster->FindMemoryManager(1), other);
    TrackedDelete(other);
    EXPECT_EQ(g_Cluster->FindMemoryManager(1), nullptr);
}

// The expected function name contains the container's element type and capacity, so changing the
// size of a table changes the text here too.
struct TOverflowCase
{
    const char* table;
    std::function<void()> fill;
    const char* function;
};

TEST_F(TClusterDeath, EveryFixedTableIsFatalWhenItOverflows)
{
    // Static, so that the lambdas can use them without captures.
    static TTestArrayManager<TTestPlain> manager(&g_TestPlainDescription);
    static TClusterMethods listener;
    static void* pointers[TCluster::MaxPointers + 1];
    const std::vector<TOverflowCase> cases = {
        {"pointer slots",
         [] {
             // A duplicate address takes no slot, so the overflow needs 2049 different ones for
             // 2048 slots.
             for (void*& pointer : pointers)
                 g_Cluster->AddPointer(&pointer);
         },
         "SArray<void *,2048,0>::SetCount"},
        {"array entries",
         [] {
             // Counting up to and including the limit adds one entry too many. The same manager
             // may be added repeatedly, as entries are not checked for duplicates.
             for (int i = 0; i <= TCluster::MaxArrays; ++i)
                 g_Cluster->AddManager(&manager, &g_TestPlainDescription);
         },
         "SArray<class TCluster::TArrayEntry,256,0>::SetCount"},
        {"dynamic managers",
         [] {
             for (int i = 0; i <= TCluster::MaxDynManagers; ++i)
                 g_Cluster->AddDynManager(&g_TestPlainDescription, 1);
         },
         "SArray<class TClusterDynManager,32,1>::SetCount"},
        {"memory managers",
         [] {
             // Key 1 is already taken by the name manager. Keys 2 to 257 are 256 more, so the last
             // one is the 257th entry for 256 places.
             for (int key = 2; key <= TCluster::MaxMemoryManagers + 1; ++key)
                 g_Cluster->AddMemoryManager(&manager, key);
         },
         "SSet<class TMapKey<int,class TClusterManager *>,256,int,0>::InsertAt"},
        {"listeners",
         [] {
             for (int i = 0; i <= TCluster::MaxListeners; ++i)
                 g_Cluster->AddMethods(&listener);
         },
         "SArray<class TClusterMethods *,48,0>::SetCount"},
        {"descriptions",
         [] {
             // The registered descriptions already fill some places, so the limit is reached
             // before the loop ends.
             for (int i = 0; i <= TCluster::MaxDescriptions; ++i)
                 g_Cluster->AddClassDescription(&g_TestPlainDescription);
         },
         "SArray<class TClassDescription *,1024,0>::SetCount"},
        {"user ids",
         [] {
             // The ids must differ to take a place each: 1 to 257 for 256 places.
             for (uint32_t id = 1; id <= TCluster::MaxUserIds + 1; ++id)
                 g_Cluster->AddUserId(TName(id), TClusterHandle(id));
         },
         "SSet<class TMapKey<class TName,class TClusterHandle>,256,class TName,0>::InsertAt"},
    };
    for (const TOverflowCase& overflow : cases)
    {
        SCOPED_TRACE(overflow.table);
        EXPECT_FATAL(overflow.fill(), overflow.function, "count too big");
    }
}

} // namespace
