/*
 * Moves resources between unloaded, loading, waiting and loaded along a graph of dependencies.
 * Each edge is stored at both ends, and each link's backIndex gives the place of its partner. A
 * set flag in dependencies means that dependency is loaded and counted in loadedDependencyCount; a
 * set flag in dependents means that dependent holds this resource and is counted in holdCount.
 * Requests and dropped holds travel down to dependencies, while loading and unloading are reported
 * up to dependents.
 */
#include "engine/system/resources/TResource.h"

#include "core/system/TSystemLog.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/resources/TResourceWalk.h"

#include <cstddef>

namespace {

// Stands before the description, which takes its address: objects of one file are constructed in
// order of definition.
const TResource s_ResourcePrototype;

TClassDescription s_ResourceDescription("TResource", TResource::TypeId, sizeof(TResource), &s_ResourcePrototype, 1,
                                        {TResource::DependenciesField(), TResource::DependentsField()},
                                        TResource::ImageRules());

// Indexed by kind, so the order must follow the kind numbers; a kind without a name here would
// yield a null pointer.
const char* const KindNames[TResource::KindCount] = {
    "unknown", "system", "mesh", "collision", "dynamic mesh", "texture", "render target", "material",
    "shader", "skeleton", "animation", "script", "sound", "sound group", "sound geometry", "sound reverb",
    "sound library", "movie", "decal", "user1", "user2", "user3", "user4",
};

} // namespace

// The copied links name the same partners, but the partners' links still point to the original.
TResource::TResource(const TResource& other)
    : name(other.name), kind(other.kind), repositoryId(other.repositoryId), offset(other.offset), size(other.size),
      repository(other.repository), holdCount(other.holdCount), loadedDependencyCount(other.loadedDependencyCount),
      listIndex(other.listIndex), userWord(other.userWord), state(other.state)
{
    for (int i = 0; i < other.dependencies.Count(); ++i)
        dependencies.Add(other.dependencies[i]);
    for (int i = 0; i < other.dependents.Count(); ++i)
        dependents.Add(other.dependents[i]);
}

const char* TResource::GetKindName(int32_t kind)
{
    return kind >= 0 && kind < KindCount ? KindNames[kind] : KindNames[KindUnknown];
}

TClassDescription* TResource::GetDescription()
{
    return &s_ResourceDescription;
}

// There is nothing to load here, so it reports success at once; SetLoaded() makes that
// StateWaiting while dependencies are missing.
int TResource::OnResourceLoad()
{
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

// Returns 0 once the resource is loaded, 1 while it is not. A waiting or loading resource asks for
// its dependencies again.
int TResource::Request()
{
    if (state == StateLoaded)
        return 0;
    TResourceWalk walk(this, TResourceWalk::WalkRequest);
    if (!walk.Entered())
        return 1;
    if (walk.Revisited())
        return state == StateLoaded ? 0 : 1;
    if (state == StateUnloaded)
    {
        // An unloaded resource caches no repository; an image may carry a
        // stale word there.
        repository = nullptr;
        state = StateLoading;
        OnResourceLoad();
        // Still unloaded means the load failed: the resource is not entered with the manager and
        // its dependencies are not requested.
        if (state == StateUnloaded)
            return 1;
        g_ResourceManager->__ResourceAdd(this);
    }
    // The state is read again after this loop because the dependencies change it. With two of them
    // the resource waits at 0 of 2, and the second one's SetLoaded() raises it to StateLoaded.
    for (int i = 0; i < dependencies.Count(); ++i)
        dependencies[i].resource->Request();
    return state == StateLoaded ? 0 : 1;
}

// NotLoaded resets the state alone and touches no link. Otherwise the resource becomes loaded only
// if all its dependencies are, and waits if not.
void TResource::SetLoaded(int flag, int unlock)
{
    if (flag == NotLoaded)
    {
        state = StateUnloaded;
        return;
    }
    TResourceWalk walk(this, TResourceWalk::WalkLoad);
    if (!walk.Entered())
        return;
    state = loadedDependencyCount == dependencies.Count() ? StateLoaded : StateWaiting;
    if (state == StateLoaded)
    {
        for (int i = 0; i < dependents.Count(); ++i)
        {
            TResource* dependent = dependents[i].resource;
            TResourceLink& back = dependent->dependencies[dependents[i].backIndex];
            // The flag keeps a dependency from being counted twice.
            if (back.flag)
                continue;
            back.flag = 1;
            ++dependent->loadedDependencyCount;
            // A dependent still in StateLoading is only counted; its own SetLoaded() finds the
            // full count later.
            if (dependent->state == StateWaiting &&
                dependent->loadedDependencyCount == dependent->dependencies.Count())
                dependent->SetLoaded(TResource::Loaded, TResource::KeepPages);
        }
        // Holds are taken only by a loaded resource, so a waiting one does not keep its
        // dependencies alive.
        for (int i = 0; i < dependencies.Count(); ++i)
        {
            TResource* dependency = dependencies[i].resource;
            TResourceLink& hold = dependency->dependents[dependencies[i].backIndex];
            if (hold.flag)
                continue;
            hold.flag = 1;
            ++dependency->holdCount;
        }
    }
    if ((unlock & 1) && repository && (repository->flags & TRepositoryHeader::FlagMapped))
        repository->UnlockRange(offset, size);
}

// Unloads even while others hold the resource; loaded dependents fall back to waiting.
void TResource::Release()
{
    if (state == StateUnloaded)
        return;
    TResourceWalk walk(this, TResourceWalk::WalkRelease);
    if (!walk.Entered())
        return;
    OnResourceUnload();
    // Must precede the link walks. A dependency released by _DropHolds() reports back to this
    // resource, and DependencyUnloaded() unsettles only a dependent in StateLoaded.
    state = StateUnloaded;
    repository = nullptr;
    g_ResourceManager->__ResourceDelete(this);
    _DropHolds();
    for (int i = 0; i < dependents.Count(); ++i)
        DependencyUnloaded(dependents[i].resource, this);
}

// A dependency goes when its last hold does: with two holders the first drop leaves holdCount at
// 1, the second releases it.
void TResource::_DropHolds()
{
    for (int i = 0; i < dependencies.Count(); ++i)
    {
        TResource* dependency = dependencies[i].resource;
        TResourceLink& hold = dependency->dependents[dependencies[i].backIndex];
        if (!hold.flag)
            continue;
        hold.flag = 0;
        if (--dependency->holdCount == 0)
            dependency->Release();
    }
}

// Takes a loaded resource back to waiting without unloading its own data. Its holds are dropped,
// so its other dependencies may be released too.
void TResource::_Unsettle()
{
    TResourceWalk walk(this, TResourceWalk::WalkUnload);
    if (!walk.Entered())
        return;
    state = StateWaiting;
    _DropHolds();
    for (int i = 0; i < dependents.Count(); ++i)
        DependencyUnloaded(dependents[i].resource, this);
}

int TResource::_FindDependency(const TResource* dependency) const
{
    for (int i = 0; i < dependencies.Count(); ++i)
    {
        if (dependencies[i].resource == dependency)
            return i;
    }
    return -1;
}

void TResource::DependencyUnloaded(TResource* dependent, TResource* dependency)
{
    const int index = dependent->_FindDependency(dependency);
    if (index < 0)
        return;
    TResourceLink& link = dependent->dependencies[index];
    // An unset flag means this loss was already counted, or the dependency was never loaded.
    if (!link.flag)
        return;
    link.flag = 0;
    --dependent->loadedDependencyCount;
    if (dependent->state == StateLoaded)
        dependent->_Unsettle();
}

void TResource::AddDependency(TResource* dependent, TResource* dependency)
{
    if (dependent->_FindDependency(dependency) >= 0)
        return;
    // A loaded cycle could never be released again.
    if (TResourceWalk::Reaches(dependency, dependent))
    {
        LOG_ERROR("TResource::AddDependency(): error: ", "'%s' would depend on itself through '%s'",
                  dependent->name.asChar(), dependency->name.asChar());
        return;
    }
    // Both positions are taken before the links are added, so each link can name its partner's
    // place.
    const int i = dependent->dependencies.Count();
    const int j = dependency->dependents.Count();
    dependent->dependencies.Add(TResourceLink{static_cast<uint16_t>(j), 0, dependency});
    dependency->dependents.Add(TResourceLink{static_cast<uint16_t>(i), 0, dependent});

    const bool dependentLoaded = dependent->state == StateLoaded;
    const bool dependencyLoaded = dependency->state == StateLoaded;
    if (dependentLoaded && dependencyLoaded)
    {
        dependent->dependencies[i].flag = 1;
        dependency->dependents[j].flag = 1;
        ++dependent->loadedDependencyCount;
        ++dependency->holdCount;
    }
    else if (dependentLoaded)
    {
        // The new dependency is missing, so the dependent has to wait; nothing requests the
        // dependency here.
        dependent->_Unsettle();
    }
    else if (dependencyLoaded)
    {
        // Counted as loaded but not held yet: the hold follows when the dependent itself becomes
        // loaded.
        dependent->dependencies[i].flag = 1;
        ++dependent->loadedDependencyCount;
        if (dependent->state == StateWaiting &&
            dependent->loadedDependencyCount == dependent->dependencies.Count())
            dependent->SetLoaded(TResource::Loaded, TResource::KeepPages);
    }
}

// Releasing the dependency first clears the flags and counts on the edge, at the price of
// unloading it for its other dependents too. Removing a missing dependency can complete the
// dependent: with 2 of 3 loaded, 2 of 2 remain.
void TResource::RemoveDependency(TResource* dependent, TResource* dependency)
{
    if (dependent->_FindDependency(dependency) < 0)
        return;
    if (dependency->state == StateLoaded)
        dependency->Release();

    // The release may have moved links around; look again.
    const int i = dependent->_FindDependency(dependency);
    if (i < 0)
        return;
    const int j = dependent->dependencies[i].backIndex;

    // Each removal moves the array's last link into the freed place and
    // corrects the back index its partner holds.
    dependent->dependencies.RemoveSwap(dependent->dependencies[i]);
    // If the removed link was the last, nothing moved. Removing link 0 of 3 moves link 2 to place
    // 0, and its partner's backIndex changes from 2 to 0.
    if (i < dependent->dependencies.Count())
    {
        const TResourceLink& moved = dependent->dependencies[i];
        moved.resource->dependents[moved.backIndex].backIndex = static_cast<uint16_t>(i);
    }
    dependency->dependents.RemoveSwap(dependency->dependents[j]);
    if (j < dependency->dependents.Count())
    {
        const TResourceLink& moved = dependency->dependents[j];
        moved.resource->dependencies[moved.backIndex].backIndex = static_cast<uint16_t>(j);
    }

    // The dependency that was missing may have been the last one.
    if (dependent->state == StateWaiting && dependent->loadedDependencyCount == dependent->dependencies.Count())
        dependent->SetLoaded(TResource::Loaded, TResource::KeepPages);
}
