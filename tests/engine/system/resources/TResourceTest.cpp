/*
 * Exercises the dependency graph between resources: requesting one asks for its dependencies, it
 * becomes loaded once they all are, and it then takes a hold on each. A dependency is stored as
 * two links, one in the dependent's dependencies and one in the dependency's dependents, which
 * name each other by index. Releasing runs the other way: holds are given back, a dependency left
 * without holds unloads, and loaded dependents of a released resource fall back to waiting. The
 * tests compare states, counters and the shared events list, which is cleared where only later
 * calls matter.
 */
#include "engine/system/resources/TResource.h"

#include "engine/system/ResourceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TResourceTest = ResourceTest;
using ResourceEvents::events;

TEST_F(TResourceTest, ANewResourceIsUnloadedAndUnlisted)
{
    TResource resource;
    EXPECT_TRUE(resource.name.IsEmpty());
    EXPECT_EQ(resource.kind, 0);
    EXPECT_EQ(resource.repositoryId, 0);
    EXPECT_EQ(resource.offset, 0u);
    EXPECT_EQ(resource.size, 0u);
    EXPECT_EQ(resource.repository, nullptr);
    EXPECT_EQ(resource.dependencies.Count(), 0);
    EXPECT_EQ(resource.dependents.Count(), 0);
    EXPECT_EQ(resource.holdCount, 0);
    EXPECT_EQ(resource.loadedDependencyCount, 0);
    // The literal pins the starting index itself, where the tests below compare with the named
    // NotListed.
    EXPECT_EQ(resource.listIndex, 0xFEFE);
    EXPECT_EQ(resource.state, TResource::StateUnloaded);
    EXPECT_EQ(resource.IsTexture(), 0);
}

TEST_F(TResourceTest, KindsHaveTheirDisplayNames)
{
    // Besides 0, the table tries 23, one past "user4" at 22, and -1: a kind without a name must
    // give "unknown" on both sides of the range.
    const std::vector<std::pair<int, const char*>> kinds = {
        {0, "unknown"}, {1, "system"},  {4, "dynamic mesh"}, {6, "render target"}, {16, "sound library"},
        {18, "decal"},  {22, "user4"},  {23, "unknown"},     {-1, "unknown"},
    };
    for (const auto& [kind, text] : kinds)
        EXPECT_STREQ(TResource::GetKindName(kind), text) << kind;
}

TEST_F(TResourceTest, ACopyKeepsEveryFieldAndCopiesTheLinks)
{
    TTestResource* r = Resources(3);
    TResource::AddDependency(&r[0], &r[1]);
    TResource::AddDependency(&r[2], &r[0]);
    r[0].name = TName("tree");
    r[0].kind = TResource::KindMesh;
    r[0].offset = 40;
    r[0].size = 12;
    r[0].userWord = 77;
    const TResource copy(r[0]);
    EXPECT_EQ(copy.name, TName("tree"));
    EXPECT_EQ(copy.kind, TResource::KindMesh);
    EXPECT_EQ(copy.offset, 40u);
    EXPECT_EQ(copy.userWord, 77);
    ASSERT_EQ(copy.dependencies.Count(), 1);
    EXPECT_EQ(copy.dependencies[0].resource, &r[1]);
    ASSERT_EQ(copy.dependents.Count(), 1);
    EXPECT_EQ(copy.dependents[0].resource, &r[2]);
    // The copied links point at the same neighbours, but their storage must be the copy's own, so
    // that editing one list cannot disturb the other.
    EXPECT_NE(copy.dependencies.Data(), r[0].dependencies.Data());
}

TEST_F(TResourceTest, LinksComeInMatchingPairs)
{
    TTestResource* r = Resources(4);
    TResource::AddDependency(&r[0], &r[1]);
    TResource::AddDependency(&r[0], &r[2]);
    TResource::AddDependency(&r[3], &r[2]);
    TResource::AddDependency(&r[0], &r[1]); // already listed
    // The repeated pair must add nothing on either side, or the two lists would stop matching.
    ASSERT_EQ(r[0].dependencies.Count(), 2);
    ASSERT_EQ(r[2].dependents.Count(), 2);
    for (TTestResource* dependent : {&r[0], &r[3]})
    {
        for (int i = 0; i < dependent->dependencies.Count(); ++i)
        {
            const TResourceLink& link = dependent->dependencies[i];
            // Following a link and then its back index must return to the starting slot. For r[3],
            // dependencies[0] has back index 1, because r[0] already sits at r[2].dependents[0];
            // that entry's own back index is 0.
            const TResourceLink& back = link.resource->dependents[link.backIndex];
            EXPECT_EQ(back.resource, dependent);
            EXPECT_EQ(back.backIndex, i);
        }
    }
}

TEST_F(TResourceTest, AResourceWaitsForItsLastDependency)
{
    TTestResource* r = Resources(4);
    for (int i = 1; i < 4; ++i)
    {
        r[i].mode = TTestResource::LoadManually;
        TResource::AddDependency(&r[0], &r[i]);
    }
    // Request returns 1 while the resource is not yet loaded and 0 once it is, so callers can poll
    // with it.
    EXPECT_EQ(r[0].Request(), 1);
    EXPECT_EQ(r[0].state, TResource::StateWaiting);
    EXPECT_EQ(manager->GetResourceCount(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(r[i].state, TResource::StateLoading);

    // Finishing out of order is allowed: two of three loaded dependencies raise the counter to 2,
    // but no hold is taken until the third arrives.
    r[2].SetLoaded(TResource::Loaded, TResource::KeepPages);
    r[3].SetLoaded(TResource::Loaded, TResource::KeepPages);
    EXPECT_EQ(r[0].state, TResource::StateWaiting);
    EXPECT_EQ(r[0].loadedDependencyCount, 2);
    EXPECT_EQ(r[2].holdCount, 0);

    // The last arrival settles r[0], which now takes all three holds in one go and sets the flag
    // on both links of each pair.
    r[1].SetLoaded(TResource::Loaded, TResource::KeepPages);
    EXPECT_EQ(r[0].state, TResource::StateLoaded);
    EXPECT_EQ(r[0].Request(), 0);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(r[i].holdCount, 1) << i;
        EXPECT_EQ(r[i].dependents[0].flag, 1) << i;
        EXPECT_EQ(r[0].dependencies[i - 1].flag, 1) << i;
    }
    EXPECT_EQ(events, (std::vector<std::string>{"load 1", "load 2", "load 3", "load 4"}));
}

TEST_F(TResourceTest, ARefusingResourceStaysUnloadedAndUnlisted)
{
    TTestResource* r = Resources(1);
    r[0].mode = TTestResource::LoadRefused;
    // A refusal also returns 1, just like a load in progress; only the state and the list index
    // tell them apart.
    EXPECT_EQ(r[0].Request(), 1);
    EXPECT_EQ(r[0].state, TResource::StateUnloaded);
    EXPECT_EQ(r[0].listIndex, TResource::NotListed);
    EXPECT_EQ(manager->GetResourceCount(), 0);
}

TEST_F(TResourceTest, AnUnheldDependencyGoesWithItsLastDependent)
{
    // r1 and r2 both need r3; r3 needs r4.
    TTestResource* r = Resources(4);
    TResource::AddDependency(&r[0], &r[2]);
    TResource::AddDependency(&r[1], &r[2]);
    TResource::AddDependency(&r[2], &r[3]);
    EXPECT_EQ(r[0].Request(), 0);
    EXPECT_EQ(r[1].Request(), 0);
    EXPECT_EQ(r[2].holdCount, 2);
    EXPECT_EQ(r[3].holdCount, 1);

    // r[2] drops from two holds to one and therefore stays loaded for r[1].
    r[0].Release();
    EXPECT_EQ(r[0].state, TResource::StateUnloaded);
    EXPECT_EQ(r[2].state, TResource::StateLoaded);
    EXPECT_EQ(r[2].holdCount, 1);

    events.clear();
    // The last hold on r[2] goes, so it unloads and gives back its hold on r[3], which unloads in
    // turn. The events run from the dependent down to its dependency.
    r[1].Release();
    EXPECT_EQ(r[2].state, TResource::StateUnloaded);
    EXPECT_EQ(r[3].state, TResource::StateUnloaded);
    EXPECT_EQ(events, (std::vector<std::string>{"unload 2", "unload 3", "unload 4"}));
    EXPECT_EQ(manager->GetResourceCount(), 0);
}

TEST_F(TResourceTest, ReleasingADependencyDropsItsDependentsToWaiting)
{
    // r1, requested directly, needs r2 and r3.
    TTestResource* r = Resources(3);
    TResource::AddDependency(&r[0], &r[1]);
    TResource::AddDependency(&r[0], &r[2]);
    EXPECT_EQ(r[0].Request(), 0);

    events.clear();
    // The dependency is released directly although r[0] still holds it. No "unload 1" appears in
    // the events, because r[0] only steps back to waiting.
    r[1].Release();
    EXPECT_EQ(r[0].state, TResource::StateWaiting);
    EXPECT_NE(r[0].listIndex, TResource::NotListed);
    // r1 gave up its holds, so r3 went too; r1 itself stays.
    EXPECT_EQ(r[2].state, TResource::StateUnloaded);
    EXPECT_EQ(r[0].loadedDependencyCount, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"unload 2", "unload 3"}));

    // Polling brings the dependencies back.
    EXPECT_EQ(r[0].Request(), 0);
    EXPECT_EQ(r[1].holdCount, 1);
    EXPECT_EQ(r[2].holdCount, 1);
}

TEST_F(TResourceTest, AWaitingDependentGivesUpItsHolds)
{
    // r1 needs r2; r3, requested directly, needs r1: r1 is held only by r3.
    TTestResource* r = Resources(3);
    TResource::AddDependency(&r[0], &r[1]);
    TResource::AddDependency(&r[2], &r[0]);
    EXPECT_EQ(r[2].Request(), 0);
    // The change climbs two levels: r[0] loses r[1], so r[2] loses r[0] and waits. r[2] then gives
    // back the only hold on r[0], which ends unloaded instead of waiting.
    r[1].Release();
    EXPECT_EQ(r[2].state, TResource::StateWaiting);
    EXPECT_EQ(r[0].state, TResource::StateUnloaded);
    EXPECT_EQ(r[0].holdCount, 0);
    EXPECT_EQ(r[2].Request(), 0);
    EXPECT_EQ(r[0].state, TResource::StateLoaded);
}

TEST_F(TResourceTest, AddingADependencyFollowsBothStates)
{
    struct TCase
    {
        bool dependentLoaded;
        bool dependencyLoaded;
        int dependentState;
        int loadedDependencies;
        int holds;
    };
    // A hold exists only while the dependent is loaded. The third case shows the difference: the
    // loaded dependency is counted, giving 1, but the unloaded dependent holds nothing, giving 0.
    const std::vector<TCase> cases = {
        {true, true, TResource::StateLoaded, 1, 1},
        {true, false, TResource::StateWaiting, 0, 0},
        {false, true, TResource::StateUnloaded, 1, 0},
        {false, false, TResource::StateUnloaded, 0, 0},
    };
    for (const TCase& c : cases)
    {
        TTestResource* r = Resources(2);
        if (c.dependentLoaded)
            r[0].Request();
        if (c.dependencyLoaded)
            r[1].Request();
        TResource::AddDependency(&r[0], &r[1]);
        EXPECT_EQ(r[0].state, c.dependentState) << c.dependentLoaded << c.dependencyLoaded;
        EXPECT_EQ(r[0].loadedDependencyCount, c.loadedDependencies) << c.dependentLoaded << c.dependencyLoaded;
        EXPECT_EQ(r[1].holdCount, c.holds) << c.dependentLoaded << c.dependencyLoaded;
        // Empties the manager between cases, so that nothing listed by one case is carried into
        // the next.
        manager->ReleaseAll();
    }
}

TEST_F(TResourceTest, AWaitingResourceLoadsWhenItsLastDependencyIsAdded)
{
    TTestResource* r = Resources(3);
    r[1].mode = TTestResource::LoadManually;
    TResource::AddDependency(&r[0], &r[1]);
    r[0].Request();
    ASSERT_EQ(r[0].state, TResource::StateWaiting);
    r[2].Request();
    // The new dependency is already loaded and counts at once, making one of two, so r[0] must
    // keep waiting for r[1].
    TResource::AddDependency(&r[0], &r[2]);
    EXPECT_EQ(r[0].state, TResource::StateWaiting);
    r[1].SetLoaded(TResource::Loaded, TResource::KeepPages);
    EXPECT_EQ(r[0].state, TResource::StateLoaded);
    EXPECT_EQ(r[2].holdCount, 1);
}

TEST_F(TResourceTest, RemovingADependencyRepairsTheBackIndices)
{
    // r1 needs r2, r3, r4; r5 needs r3, so r3's dependents hold two links.
    TTestResource* r = Resources(5);
    TResource::AddDependency(&r[0], &r[1]);
    TResource::AddDependency(&r[0], &r[2]);
    TResource::AddDependency(&r[0], &r[3]);
    TResource::AddDependency(&r[4], &r[2]);
    TResource::AddDependency(&r[2], &r[1]);
    r[0].Request();
    r[4].Request();

    // Removal fills the gap with the last link: r[0]'s dependencies go from r[1], r[2], r[3] to
    // r[3], r[2]. On the other side, r[2]'s link in r[1].dependents moves from slot 1 to slot 0.
    // Each moved link changes its index, so the partner that names it has to be updated as well.
    TResource::RemoveDependency(&r[0], &r[1]);
    // r2 was loaded, so it was released first, which unsettled everything
    // that needed it.
    EXPECT_EQ(r[1].state, TResource::StateUnloaded);
    EXPECT_EQ(r[0].state, TResource::StateWaiting);
    ASSERT_EQ(r[0].dependencies.Count(), 2);
    EXPECT_EQ(r[0].dependencies[0].resource, &r[3]);
    EXPECT_EQ(r[0].dependencies[1].resource, &r[2]);
    ASSERT_EQ(r[1].dependents.Count(), 1);
    EXPECT_EQ(r[1].dependents[0].resource, &r[2]);
    for (TTestResource* resource : {&r[0], &r[2], &r[4]})
    {
        for (int i = 0; i < resource->dependencies.Count(); ++i)
        {
            const TResourceLink& link = resource->dependencies[i];
            EXPECT_EQ(link.resource->dependents[link.backIndex].resource, resource);
            EXPECT_EQ(link.resource->dependents[link.backIndex].backIndex, i);
        }
    }

    EXPECT_EQ(r[0].Request(), 0);
    EXPECT_EQ(r[0].loadedDependencyCount, 2);
    // Only r[2] still needs r[1], so the reload gives it one hold.
    EXPECT_EQ(r[1].holdCount, 1);
}

TEST_F(TResourceTest, RemovingTheMissingDependencyLetsAWaitingResourceLoad)
{
    TTestResource* r = Resources(3);
    r[1].mode = TTestResource::LoadManually;
    TResource::AddDependency(&r[0], &r[1]);
    TResource::AddDependency(&r[0], &r[2]);
    r[0].Request();
    ASSERT_EQ(r[0].state, TResource::StateWaiting);
    // With r[1] gone, one loaded dependency out of one is enough, so the removal itself must
    // settle r[0]; no further Request is made.
    TResource::RemoveDependency(&r[0], &r[1]);
    EXPECT_EQ(r[0].state, TResource::StateLoaded);
    EXPECT_EQ(r[2].holdCount, 1);
    EXPECT_EQ(r[1].dependents.Count(), 0);
}

TEST_F(TResourceTest, SetLoadedZeroOnlyForcesTheState)
{
    TTestResource* r = Resources(1);
    r[0].Request();
    // Unlike Release, this leaves the resource in the manager's list, so a state of unloaded does
    // not by itself mean unlisted.
    r[0].SetLoaded(TResource::NotLoaded, TResource::KeepPages);
    EXPECT_EQ(r[0].state, TResource::StateUnloaded);
    EXPECT_NE(r[0].listIndex, TResource::NotListed);
}

} // namespace
