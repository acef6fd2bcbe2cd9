#pragma once
// TResourceManager: the manager "Resource". It opens repository files
// ("*.data"), keeps up to 8 of them open sorted by id, hands a repository's
// cluster image to the cluster registry, keeps the list of loaded resources,
// and owns the loader thread that copies resource bytes (TResourceThreadLoad).
//
// Loading a level: RequestRepository stores a file name, the next update
// loads it (LoadRepository): resource listeners hear of it, pending reads are
// cancelled, the cluster is unloaded and every repository that is not
// resident is closed; then the file is read (unpacking "INDA"), the
// repositories it depends on are opened (mapped, or loaded by a nested load)
// and its cluster image is loaded in place from the repository's bytes.
//
// Rules:
// - Everything runs on the main thread, except the loader's copies and the
//   loading screen's reads of the three progress values (atomics).
// - Registering listeners or resources and finding or loading repositories
//   is fatal while the manager system's "initialize" lock is held.
// - Missing files and bad signatures or versions are fatal; a repository
//   whose header or layout does not hold together, that depends on itself,
//   or whose name is too long, is refused with a log line and result 1.
// - Jobs are cancelled under the loader lock before any resource is released
//   or repository closed.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/SString.h"
#include "core/system/templates/TMapKey.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TRepository.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResource.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/resources/TResourceThreadLoad.h"

#include <atomic>
#include <cstdint>

class TResourceManager : public TManager, public TClusterMethods
{
public:
    static constexpr int MaxResources = 4096;
    static constexpr int MaxRepositories = 8;
    static constexpr int MaxListeners = 32;
    static constexpr int MaxAssociations = 16;
    static constexpr int NameCapacity = 128;
    static constexpr int MaxNameLength = NameCapacity - 1;
    // The initial capacity of the cluster's TResourceLink array.
    static constexpr int LinkArrayCapacity = 64;
    // Phase of the manager system's progress marker while a repository loads.
    static constexpr int ProgressPhase = 7;

    // LoadRepository flags, handed on to the cluster registry as they are.
    static constexpr int LoadSilent = 0x02;   // the cluster listeners hear nothing
    static constexpr int LoadAdditive = 0x04; // nothing is unloaded or closed
    static constexpr int LoadNested = 0x20;   // one more repository of a running load
    static constexpr int LoadDependency = LoadNested | LoadAdditive | LoadSilent;

    using TRepositorySet = SSet<TMapKey<int32_t, TRepository*>, MaxRepositories, int32_t, 0>;
    using TAssociation = TMapKey<int32_t, SString<NameCapacity>>;
    using TAssociationSet = SSet<TAssociation, MaxAssociations, int32_t, 0>;

    // Registers the cluster's TResourceLink array when the registry exists.
    TResourceManager();
    // Stops the loader and closes every repository.
    ~TResourceManager() override;

    // Manager hooks.
    int InitializeManager() override { return 0; }
    // Cancels the jobs, stops the loader and waits for it, releases every
    // resource, closes every repository and forgets the listeners.
    void FinalizeManager() override;
    // Listens to the cluster registry and starts the loader.
    void BeginManager() override;
    void EndManager() override {}
    // Completes finished reads, then loads a pending repository.
    void UpdateManager(float dt) override;

    // Cluster listener.
    void OnClusterUnload() override { ReleaseAll(); }
    void OnClusterLoad() override;

    // 0 when loaded; 1 when refused (logged).
    int LoadRepository(const char* name, int flags);
    // Loaded by the next update. 0; 1 when the name is too long (logged).
    int RequestRepository(const char* name);
    // Cancels the jobs, releases every resource, unloads the cluster, closes
    // every repository (resident ones too) and forgets a requested one; the
    // loader and the listeners stay.
    void CloseAll();
    // The open repository of an id, or null.
    TRepository* FindRepository(int32_t id);
    // The name of the open repository with the lowest id, or
    // "unnamedrepository" when none is open.
    const TName* GetRepositoryName();
    // Appends a resource listener (no duplicate check).
    void AddMethod(TResourceMethods* listener);

    void __ResourceAdd(TResource* resource);
    // Kind 1 ("system") resources stay listed.
    void __ResourceDelete(TResource* resource);
    // A listed resource now lives at another address (its array grew).
    void __ResourceMoved(const TResource* from, TResource* to);
    // Cancels the loader's jobs and releases every listed resource.
    void ReleaseAll();
    // Around a device reset: the device listeners' OnDeviceRelease, then the
    // resources drop their device objects in list order; the resources
    // re-create them, then the listeners' OnDeviceRestore.
    void OnDeviceLost();
    void OnDeviceReset();

    // Enters an id and its file name; an id already present keeps its old
    // name. 0; 1 when the name is too long (logged).
    int AssociateRepository(int32_t id, const char* name);
    // The associated file name, or null.
    const char* FindAssociation(int32_t id) const;

    // A copy of size bytes from the repository at offset into destination:
    // queued to the loader with flag 2, else made at once (see TResource's
    // read flags). 0; 1 when the range lies outside the repository (logged).
    int QueueRead(TRepository* repository, int flags, int32_t size, TResource* resource, int32_t user,
                  void* destination, int64_t offset);

    // Reading the state.
    int GetResourceCount() const { return resources.Count(); }
    TResource* GetResource(int index) const { return resources[index]; }
    const TRepositorySet& GetRepositories() const { return repositories; }
    int GetListenerCount() const { return listeners.Count(); }
    const char* GetPendingName() const { return pendingName.c_str(); }
    const TAssociationSet& GetAssociations() const { return associations; }
    TResourceThreadLoad& GetLoader() { return loader; }

    // Progress of the running load, read by the loading screen's thread.
    std::atomic<float> progressFraction{0.0f};
    std::atomic<int32_t> progressLoaded{0};
    std::atomic<int32_t> progressExpected{0};

private:
    // LoadRepository's steps.
    int _ReadRepository(const char* name, DArray<uint8_t, 0>* bytes, TRepositoryHeader* header);
    int _OpenDependencies(const char* name, const TRepositoryHeader& header);
    int _MapDependency(int32_t id, const char* fileName, const TRepositoryHeader& header, int32_t fileSize);
    int _LoadCluster(const char* name, TRepository* record, int64_t clusterOffset, int flags);
    // Closes every repository whose flags lack bit 0, or every one.
    void _CloseRepositories(bool residentToo);
    void _CloseRecord(TRepository* record);
    // Keeps a record whose id was already open: it holds a loaded cluster
    // image until the next unload.
    void _Detach(TRepository* record);
    void _CloseDetached();
    bool _IsLoading(int32_t id) const;

    SArray<TResource*, MaxResources, 0> resources;
    TRepositorySet repositories;
    SArray<TResourceMethods*, MaxListeners, 0> listeners;
    SString<NameCapacity> pendingName;
    TAssociationSet associations;
    TResourceThreadLoad loader;

    // FindRepository's last answer.
    int32_t cachedId = -1;
    TRepository* cachedRepository = nullptr;
    // The record whose name OnClusterLoad fills in.
    TRepository* pendingRecord = nullptr;
    // Ids of the repositories whose loads are running, outermost first.
    SArray<int32_t, 2 * MaxRepositories, 0> loading;
    DArray<TRepository*, 0> detached;
    TName unnamedRepository;
};

// The resource manager; set by its registration.
extern TResourceManager* g_ResourceManager;
// The name of the repository whose cluster image is loading.
extern SString<TResourceManager::NameCapacity> __LoadingRepositoryName;
