/*
 * Drives a TResourceManager through the ResourceTest fixture and checks the state it keeps: listed
 * resources, id-to-file associations, the pending name, open repositories and listeners. Resources
 * enter the list through Request or __ResourceAdd and leave it through __ResourceDelete,
 * ReleaseAll or FinalizeManager; repositories come in through LoadRepository, called directly or
 * by UpdateManager acting on RequestRepository. Several checks read the shared events vector,
 * which test resources and listeners append to, so it is cleared where earlier entries would
 * interfere. The death tests cover calls made after the system is finalized and containers filled
 * past capacity.
 */
#include "engine/system/resources/TResourceManager.h"

#include "FatalMatcher.h"
#include "engine/system/RepositoryBuilder.h"
#include "engine/system/ResourceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using TResourceManagerTest = ResourceTest;
using ResourceEvents::events;

TEST_F(TResourceManagerTest, ConstructionSetsTheTierFlagsAndLinkArray)
{
    EXPECT_EQ(manager->tier, TManager::TierEveryFrame);
    EXPECT_EQ(manager->flags & TManager::FlagSkipIdle, 0);
    const TCluster::TTypeEntry& links = g_Cluster->GetType(TResourceLink::TypeId);
    ASSERT_NE(links.manager, nullptr);
    EXPECT_EQ(links.kind, TCluster::DynamicArray);
    EXPECT_EQ(static_cast<TClusterDynManager*>(links.manager)->GetInitialCapacity(), 64);
}

// Removal fills the gap with the last entry instead of shifting the rest: deleting index 1 of r0,
// r1, r2, r3 leaves r0, r3, r2, and r3's listIndex must change from 3 to 1. Code that keeps a list
// position across a removal therefore cannot count on it.
TEST_F(TResourceManagerTest, TheLastResourceMovesIntoADeletedPlace)
{
    TTestResource* r = Resources(4);
    for (int i = 0; i < 4; ++i)
        manager->__ResourceAdd(&r[i]);
    EXPECT_EQ(r[3].listIndex, 3);

    manager->__ResourceDelete(&r[1]);
    EXPECT_EQ(manager->GetResourceCount(), 3);
    EXPECT_EQ(manager->GetResource(1), &r[3]);
    EXPECT_EQ(r[3].listIndex, 1);
    EXPECT_EQ(r[1].listIndex, TResource::NotListed);

    // Not listed, or listed under a stale index: nothing changes.
    manager->__ResourceDelete(&r[1]);
    TTestResource stranger;
    // Index 2 is in range but belongs to r[2], so the manager has to compare the pointer stored
    // there before it removes anything.
    stranger.listIndex = 2;
    manager->__ResourceDelete(&stranger);
    EXPECT_EQ(manager->GetResourceCount(), 3);

    // A system resource stays listed when deleted singly, even at its correct index; ReleaseAll
    // does remove such resources.
    r[2].kind = TResource::KindSystem;
    manager->__ResourceDelete(&r[2]);
    EXPECT_EQ(manager->GetResourceCount(), 3);
}

TEST_F(TResourceManagerTest, ReleaseAllEmptiesTheListSystemResourcesToo)
{
    TTestResource* r = Resources(3);
    r[0].kind = TResource::KindSystem;
    // r[1] needs r[2], so two requests put three resources on the list, and releasing has to bring
    // r[2]'s hold count back to 0.
    TResource::AddDependency(&r[1], &r[2]);
    r[0].Request();
    r[1].Request();
    ASSERT_EQ(manager->GetResourceCount(), 3);
    manager->ReleaseAll();
    EXPECT_EQ(manager->GetResourceCount(), 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(r[i].state, TResource::StateUnloaded) << i;
        EXPECT_EQ(r[i].listIndex, TResource::NotListed) << i;
    }
    EXPECT_EQ(r[2].holdCount, 0);
}

TEST_F(TResourceManagerTest, DeviceCallsWalkTheListAndSurviveRemovals)
{
    TTestResource* r = Resources(4);
    for (int i = 0; i < 4; ++i)
        r[i].Request();
    // The second releases itself; the fourth moves into its place and is
    // still visited.
    r[1].releaseOnDeviceLost = 1;
    events.clear();
    manager->OnDeviceLost();
    // Events number the resources from 1, so "device lost 4" is r[3]. After r[1] unloads, the list
    // reads r[0], r[3], r[2], and the walk has to visit index 1 a second time or r[3] would be
    // skipped.
    EXPECT_EQ(events, (std::vector<std::string>{"device lost 1", "device lost 2", "unload 2", "device lost 4",
                                                "device lost 3"}));
    events.clear();
    manager->OnDeviceReset();
    EXPECT_EQ(events, (std::vector<std::string>{"device reset 1", "device reset 4", "device reset 3"}));
}

// A second file name for a known id is ignored yet still answered with 0, so the return value does
// not tell whether the name was taken.
TEST_F(TResourceManagerTest, AnAssociationKeepsItsFirstFileName)
{
    EXPECT_EQ(manager->AssociateRepository(5, "first.data"), 0);
    EXPECT_EQ(manager->AssociateRepository(5, "second.data"), 0);
    EXPECT_EQ(manager->AssociateRepository(3, "three.data"), 0);
    EXPECT_STREQ(manager->FindAssociation(5), "first.data");
    EXPECT_STREQ(manager->FindAssociation(3), "three.data");
    EXPECT_EQ(manager->FindAssociation(4), nullptr);
    EXPECT_EQ(manager->GetAssociations().Count(), 2);
}

TEST_F(TResourceManagerTest, NamesLongerThan127CharactersAreRefused)
{
    // With its terminating zero, a name of 127 characters fills the 128 places of the SString<128>
    // that the capacity test below names.
    const std::string longest(127, 'n');
    const std::string tooLong(128, 'n');
    EXPECT_EQ(manager->RequestRepository(longest.c_str()), 0);
    EXPECT_EQ(manager->GetPendingName(), longest);
    EXPECT_EQ(manager->RequestRepository(tooLong.c_str()), 1);
    EXPECT_EQ(manager->GetPendingName(), longest);
    EXPECT_EQ(manager->AssociateRepository(9, tooLong.c_str()), 1);
    EXPECT_EQ(manager->FindAssociation(9), nullptr);
    EXPECT_EQ(manager->LoadRepository(tooLong.c_str(), 0), 1);

    const std::string shown = "'" + std::string(40, 'n') + "...': name of 128 characters (at most 127)";
    EXPECT_TRUE(Logged("Add( 90 , 0 , \"TResourceManager::RequestRepository(): error: " + shown));
    EXPECT_TRUE(Logged("Add( 90 , 0 , \"TResourceManager::AssociateRepository(): error: " + shown));
    EXPECT_TRUE(Logged("Add( 90 , 0 , \"TResourceManager::LoadRepository(): error: " + shown));
}

TEST_F(TResourceManagerTest, WithoutARepositoryTheNameIsUnnamed)
{
    const TName* name = manager->GetRepositoryName();
    EXPECT_EQ(*name, TName("unnamedrepository"));
    EXPECT_STREQ(name->asChar(), "unnamedrepository");
}

// The pending name is consumed by the first update that sees it: that update loads the file and
// empties the name, so the next one finds nothing to do and the event count stays at 1.
TEST_F(TResourceManagerTest, AnUpdateLoadsAPendingRepositoryOnce)
{
    RepositoryBuilder(0x30).Write("level.data");
    TEventResourceListener listener;
    manager->AddMethod(&listener);

    manager->UpdateManager(0.0f);
    EXPECT_TRUE(events.empty());

    manager->RequestRepository("level.data");
    manager->UpdateManager(0.0f);
    EXPECT_STREQ(manager->GetPendingName(), "");
    EXPECT_EQ(events, (std::vector<std::string>{"repository level.data"}));
    ASSERT_NE(manager->FindRepository(0x30), nullptr);
    EXPECT_STREQ(manager->GetRepositoryName()->asChar(), "level.data");

    manager->UpdateManager(0.0f);
    EXPECT_EQ(events.size(), 1u);
}

// a.data is resident, so it stays open when loading b.data closes what is not; without that flag
// the lookup of 0x40 would come back null.
TEST_F(TResourceManagerTest, FindRepositoryAnswersFromTheOpenSet)
{
    RepositoryBuilder(0x40, TRepositoryHeader::FlagResident).Write("a.data");
    RepositoryBuilder(0x20).Write("b.data");
    ASSERT_EQ(manager->LoadRepository("a.data", 0), 0);
    ASSERT_EQ(manager->LoadRepository("b.data", 0), 0);
    TRepository* a = manager->FindRepository(0x40);
    TRepository* b = manager->FindRepository(0x20);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->id, 0x40);
    EXPECT_EQ(manager->FindRepository(0x40), a);
    EXPECT_EQ(manager->FindRepository(0x41), nullptr);
    // The lowest id names the level.
    EXPECT_STREQ(manager->GetRepositoryName()->asChar(), "b.data");
}

TEST_F(TResourceManagerTest, FinalizeClosesEverythingAndForgetsTheListeners)
{
    RepositoryBuilder(0x40, TRepositoryHeader::FlagResident).Write("a.data");
    TEventResourceListener listener;
    manager->AddMethod(&listener);
    manager->BeginManager();
    ASSERT_EQ(manager->LoadRepository("a.data", 0), 0);
    TTestResource* r = Resources(1);
    r[0].Request();

    manager->FinalizeManager();
    EXPECT_FALSE(manager->GetLoader().IsRunning());
    EXPECT_EQ(manager->GetRepositories().Count(), 0);
    EXPECT_EQ(manager->GetListenerCount(), 0);
    EXPECT_EQ(manager->GetResourceCount(), 0);
    EXPECT_EQ(r[0].state, TResource::StateUnloaded);
}

TEST_F(TResourceManagerTest, TheProgramsManagerIsRegisteredAsResource)
{
    ASSERT_NE(previousSystem, nullptr);
    TManager* registered = previousSystem->FindManager(TName("Resource"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered, previousManager);
    EXPECT_EQ(registered->implementationName, TName("Resource"));
}

// Writes the progress marker as a listener sees it.
class TProgressProbe : public TResourceMethods, public TClusterMethods
{
public:
    void OnRepositoryLoad(const char*) override { Note(); }
    void OnClusterLoad() override { Note(); }
    void Note()
    {
        marks.push_back(std::to_string(g_ManagerManager->ProgressPhase()) + "." +
                        std::to_string(g_ManagerManager->ProgressIndex()));
    }
    std::vector<std::string> marks;
};

// The three marks come from three moments: OnRepositoryLoad gives 7.1, OnClusterLoad gives 7.5,
// and the direct Note call after LoadRepository returns gives 7.6. The cluster image is needed,
// since without one OnClusterLoad would not be called.
TEST_F(TResourceManagerTest, ALoadWritesItsStepsIntoTheProgressMarker)
{
    RepositoryBuilder builder(0x30);
    TTestResource* r = Resources(1);
    builder.SetClusterImage(SaveImage(r, 1));
    builder.Write("level.data");
    TProgressProbe probe;
    manager->AddMethod(&probe);
    g_Cluster->AddMethods(&probe);
    ASSERT_EQ(manager->LoadRepository("level.data", 0), 0);
    probe.Note();
    EXPECT_EQ(probe.marks, (std::vector<std::string>{"7.1", "7.5", "7.6"}));
}

using TResourceManagerDeathTest = ResourceTest;

TEST_F(TResourceManagerDeathTest, RegistrationIsFatalWhileTheManagerSystemIsLocked)
{
    RepositoryBuilder(0x30).Write("level.data");
    TTestResource* r = Resources(1);
    TEventResourceListener listener;
    // Finalize locks the manager system; the table pairs each operation with the function the
    // error has to name. Request is reported as __ResourceAdd because that is where it reaches the
    // manager.
    system->Finalize();
    const std::vector<std::pair<std::function<void()>, const char*>> operations = {
        {[&] { manager->LoadRepository("level.data", 0); }, "TResourceManager::LoadRepository"},
        {[&] { manager->FindRepository(0x30); }, "TResourceManager::FindRepository"},
        {[&] { manager->__ResourceAdd(&r[0]); }, "TResourceManager::__ResourceAdd"},
        {[&] { manager->__ResourceDelete(&r[0]); }, "TResourceManager::__ResourceDelete"},
        {[&] { manager->AddMethod(&listener); }, "TResourceManager::AddMethod"},
        {[&] { r[0].Request(); }, "TResourceManager::__ResourceAdd"},
    };
    for (const auto& [operation, function] : operations)
        EXPECT_FATAL(operation(), function, "manager system 'initialize' is locked");
}

// Both loops run to i <= Max, one insertion beyond the limit. The associations need distinct ids,
// as a repeated id takes no new place, whereas the same listener pointer counts again each time.
// The error is raised inside the containers, so the expected function names are theirs.
TEST_F(TResourceManagerDeathTest, CapacitiesAreFatalWhenExceeded)
{
    EXPECT_FATAL(
        {
            for (int i = 0; i <= TResourceManager::MaxAssociations; ++i)
                manager->AssociateRepository(i, "a.data");
        },
        "SSet<class TMapKey<int,class SString<128>>,16,int,0>::InsertAt", "count too big");
    EXPECT_FATAL(
        {
            TEventResourceListener listener;
            for (int i = 0; i <= TResourceManager::MaxListeners; ++i)
                manager->AddMethod(&listener);
        },
        "SArray<class TResourceMethods *,32,0>::SetCount", "count too big");
}

} // namespace
