/*
 * Runs the life of the program's resource manager: registration, per-frame work, the lists of
 * resources and open repositories, and shutdown. A requested name waits in pendingName until
 * UpdateManager passes it to LoadRepository, and OnClusterLoad then names the record that load
 * left in pendingRecord. Resources register themselves in a flat list and each remembers its slot,
 * so removal needs no search. Teardown keeps one order throughout: loader jobs stop first,
 * resources are released next, and repository memory is freed last.
 */
#include "engine/system/resources/TResourceManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TrackedMemory.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager_Private.h"

TResourceManager* g_ResourceManager = nullptr;
SString<TResourceManager::NameCapacity> __LoadingRepositoryName;

namespace {

// The program's resource manager, registered as ("Resource", "Resource").
struct TResourceManagerInstance
{
    // Built before the constructor body registers its address, and destroyed only after the
    // destructor body has cleared the global.
    TResourceManager manager;
    TResourceManagerInstance()
    {
        g_ManagerManager->RegisterManager("Resource", "Resource", &g_ResourceManager, &manager);
    }
    ~TResourceManagerInstance()
    {
        // Another manager may have taken over the global since; its pointer is left alone.
        if (g_ResourceManager == &manager)
            g_ResourceManager = nullptr;
    }
};

// Constructed during static initialization, so g_ManagerManager must already be set by then.
TResourceManagerInstance s_ResourceManager;

} // namespace

void __CheckResourceUnlocked(const char* function)
{
    TManagerManager::CheckUnlocked(function);
}

void __SetResourceProgress(int step)
{
    if (g_ManagerManager)
        g_ManagerManager->SetProgress(TResourceManager::ProgressPhase, step);
}

TResourceManager::TResourceManager()
{
    // Runs every frame, also when its tier has no step: reads complete and
    // requested repositories load without delay.
    tier = TierEveryFrame;
    flags &= ~FlagSkipIdle;
    if (g_Cluster)
        g_Cluster->AddDynManager(TResourceLink::GetDescription(), LinkArrayCapacity);
    unnamedRepository = TName(UnnamedRepositoryText, 1);
}

TResourceManager::~TResourceManager()
{
    // The loader's thread copies out of repository memory, so it has to stop before any record is
    // deleted.
    loader.Shutdown();
    _CloseDetached();
    _CloseRepositories(true);
}

void TResourceManager::BeginManager()
{
    g_Cluster->AddMethods(this);
    loader.Begin();
}

void TResourceManager::FinalizeManager()
{
    loader.CancelJobs();
    loader.Shutdown();
    CloseAll();
    listeners.SetCount(0);
}

void TResourceManager::CloseAll()
{
    loader.CancelJobs();
    // Resources go before the cluster and the records because Release still works on objects and
    // bytes that live there.
    ReleaseAll();
    // A loaded cluster's arrays lie in the repositories' memory: the managers
    // let go of them before it is freed.
    if (g_Cluster && g_Cluster->IsLoaded())
        g_Cluster->__Unload();
    _CloseDetached();
    _CloseRepositories(true);
    pendingName = "";
}

void TResourceManager::UpdateManager(float)
{
    // Finished reads are delivered before a load can start, since loading cancels whatever is
    // still pending.
    loader.CompleteJobs();
    if (pendingName.Length() == 0)
        return;
    // Copied and cleared before the load: the argument stays valid, and a request made while
    // loading survives for the next update.
    const SString<NameCapacity> name(pendingName.c_str());
    pendingName = "";
    LoadRepository(name.c_str(), 0);
}

void TResourceManager::OnClusterLoad()
{
    if (!pendingRecord)
        return;
    // Only the first cluster load after pendingRecord is set names the record; clearing it keeps
    // later loads from renaming it.
    pendingRecord->name = TName(__LoadingRepositoryName.c_str(), 1);
    pendingRecord = nullptr;
}

int TResourceManager::RequestRepository(const char* name)
{
    if (!name)
        name = "";
    // A refused name leaves an earlier request standing. An accepted one replaces it, and a null
    // or empty name withdraws it, because UpdateManager takes length 0 as no request.
    if (__RefuseLongName("TResourceManager::RequestRepository(): error: ", name))
        return 1;
    pendingName = name;
    return 0;
}

TRepository* TResourceManager::FindRepository(int32_t id)
{
    __CheckResourceUnlocked("TResourceManager::FindRepository");
    // The pointer is tested as well as the id, since an empty cache holds id -1. Misses are not
    // cached, so a repository opened later is found.
    if (cachedRepository && id == cachedId)
        return cachedRepository;
    const int index = repositories.Find(id);
    if (index < 0)
        return nullptr;
    cachedId = id;
    cachedRepository = repositories[index].value;
    return cachedRepository;
}

const TName* TResourceManager::GetRepositoryName()
{
    if (repositories.Count() > 0)
        return &repositories[0].value->name;
    // Interned again, so its text prints whichever name manager is current.
    unnamedRepository = TName(UnnamedRepositoryText, 1);
    return &unnamedRepository;
}

void TResourceManager::AddMethod(TResourceMethods* listener)
{
    __CheckResourceUnlocked("TResourceManager::AddMethod");
    listeners.SetCount(listeners.Count() + 1);
    listeners[listeners.Count() - 1] = listener;
}

void TResourceManager::__ResourceAdd(TResource* resource)
{
    __CheckResourceUnlocked("TResourceManager::__ResourceAdd");
    const int index = resources.Count();
    resources.SetCount(index + 1);
    resources[index] = resource;
    // Indices stay below MaxResources (4096), so they fit 16 bits and cannot equal NotListed
    // (0xFEFE).
    resource->listIndex = static_cast<uint16_t>(index);
}

void TResourceManager::__ResourceMoved(const TResource* from, TResource* to)
{
    // The moved object brings its listIndex along; the slot is changed only if it still holds the
    // old address, which is compared and not dereferenced.
    if (to->listIndex < resources.Count() && resources[to->listIndex] == from)
        resources[to->listIndex] = to;
}

void TResourceManager::__ResourceDelete(TResource* resource)
{
    __CheckResourceUnlocked("TResourceManager::__ResourceDelete");
    if (resource->kind == TResource::KindSystem)
        return;
    // An index that does not name this resource (not listed, or a stale word
    // of an image) leaves the list unchanged.
    const int index = resource->listIndex;
    // NotListed is beyond any possible count, so the range test also stops unlisted resources.
    if (index >= resources.Count() || resources[index] != resource)
        return;
    const int last = resources.Count() - 1;
    // The last entry fills the gap: with 5 listed, deleting index 1 moves entry 4 to slot 1 and
    // leaves 4. List order is therefore not stable.
    if (index != last)
    {
        resources[index] = resources[last];
        resources[index]->listIndex = static_cast<uint16_t>(index);
    }
    resources.SetCount(last);
    resource->listIndex = TResource::NotListed;
}

void TResourceManager::ReleaseAll()
{
    loader.CancelJobs();
    // Releases take resources off the list as they go (except kind 1), so
    // the walk goes over a copy.
    DArray<TResource*, 0> listed;
    listed._Resize(resources.Count());
    for (int i = 0; i < resources.Count(); ++i)
        listed.Add(resources[i]);
    for (int i = 0; i < listed.Count(); ++i)
    {
        listed[i]->Release();
        // The cached pointer must not outlive the repository, which callers may close right after
        // this.
        listed[i]->repository = nullptr;
    }
    // What is left here was not removed by its release; resetting the index keeps a later delete
    // from matching a reused slot.
    for (int i = 0; i < resources.Count(); ++i)
        resources[i]->listIndex = TResource::NotListed;
    resources.SetCount(0);
}

void TResourceManager::OnDeviceLost()
{
    // The device listeners release first: they may hold resources' device
    // data.
    if (g_DeviceManager)
    {
        for (int i = 0; i < g_DeviceManager->GetMethodCount(); ++i)
            g_DeviceManager->GetMethod(i)->OnDeviceRelease();
    }
    // A resource may leave the list during its call; the one that moved into
    // its place is visited next.
    for (int i = 0; i < resources.Count();)
    {
        TResource* resource = resources[i];
        resource->OnDeviceLost();
        // If the last entry removes itself, i equals the new count and the loop ends through the
        // increment.
        if (i < resources.Count() && resources[i] != resource)
            continue;
        ++i;
    }
}

void TResourceManager::OnDeviceReset()
{
    for (int i = 0; i < resources.Count();)
    {
        TResource* resource = resources[i];
        resource->OnDeviceReset();
        if (i < resources.Count() && resources[i] != resource)
            continue;
        ++i;
    }
    if (g_DeviceManager)
    {
        for (int i = 0; i < g_DeviceManager->GetMethodCount(); ++i)
            g_DeviceManager->GetMethod(i)->OnDeviceRestore();
    }
}

int TResourceManager::AssociateRepository(int32_t id, const char* name)
{
    if (!name)
        name = "";
    if (__RefuseLongName("TResourceManager::AssociateRepository(): error: ", name))
        return 1;
    associations.Insert(TAssociation{id, SString<NameCapacity>(name)});
    return 0;
}

const char* TResourceManager::FindAssociation(int32_t id) const
{
    // The returned text lies in the set's own storage, not in a copy.
    const int index = associations.Find(id);
    return index >= 0 ? associations[index].value.c_str() : nullptr;
}

void TResourceManager::_CloseRecord(TRepository* record)
{
    // Both references are dropped before the delete, so neither FindRepository nor OnClusterLoad
    // can reach a freed record.
    if (record == cachedRepository)
    {
        cachedId = -1;
        cachedRepository = nullptr;
    }
    if (record == pendingRecord)
        pendingRecord = nullptr;
    TrackedDelete(record);
}

void TResourceManager::_CloseRepositories(bool residentToo)
{
    int kept = 0;
    for (int i = 0; i < repositories.Count(); ++i)
    {
        TRepository* record = repositories[i].value;
        // Survivors are packed to the front in their old order, which keeps the set sorted for
        // Find. With three records and only the middle one resident, it moves to slot 0 and the
        // count becomes 1.
        if (!residentToo && (record->flags & TRepositoryHeader::FlagResident))
            repositories[kept++] = repositories[i];
        else
            _CloseRecord(record);
    }
    repositories._SetCount(kept);
    // A freed record may have been cached under another id's address.
    cachedId = -1;
    cachedRepository = nullptr;
}

void TResourceManager::_Detach(TRepository* record)
{
    // The list takes ownership; _CloseDetached deletes the record.
    detached.Add(record);
}

void TResourceManager::_CloseDetached()
{
    for (int i = 0; i < detached.Count(); ++i)
        _CloseRecord(detached[i]);
    detached.Clear();
}

bool TResourceManager::_IsLoading(int32_t id) const
{
    // Ids stand in nesting order, not sorted, hence the linear search.
    for (int i = 0; i < loading.Count(); ++i)
    {
        if (loading[i] == id)
            return true;
    }
    return false;
}
