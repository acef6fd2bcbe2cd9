#pragma once
// TResource: the base of every loadable object (textures, meshes, materials,
// sounds ...). A resource knows where its bytes lie in which repository, the
// resources it depends on and those that depend on it, and its load state:
//
//     0 unloaded -> Request -> 1 loading -> SetLoaded(1) -> 2 waiting for
//     dependencies or 3 loaded; Release -> 0.
//
// Objects request what they use and poll Request until it answers 0. A
// dependency is held by each loaded dependent and released when the last
// hold goes; releasing a resource drops its loaded dependents to state 2.
// A class that reads its bytes asynchronously leaves the state at 1 in
// OnResourceLoad and calls SetLoaded when the data has arrived; one that
// cannot load sets the state back to 0.
//
// Resources live in cluster arrays. Their link arrays there refer to the
// cluster's TResourceLink array (capacity -1, not owned); a derived class's
// description lists the two link fields (DependenciesField, DependentsField)
// and the resource's image rules (ImageRules): its run-time fields (the
// cached repository, the counts, the list index, the state) start from their
// initial values on every load, and its link arrays must hold matching
// pairs of links to resources of the same image.
//
// The walks along the graph (requests, releases, unloads) are bounded: one
// that meets a cycle of dependencies, or nests deeper than MaxWalkDepth, is
// refused with a log line naming the resource.
// Everything here runs on the main thread.

#include "core/cluster/TClassDescription.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/system/resources/TResourceLink.h"

#include <cstddef>
#include <cstdint>

class TRepository;
class TClusterImage;
struct TImageRules;

class TResource
{
public:
    static constexpr uint16_t TypeId = 21;
    static constexpr uint16_t NotListed = 0xFEFE;
    // How deep requests, releases and unloads follow the graph.
    static constexpr int MaxWalkDepth = 256;

    enum TState : int32_t
    {
        StateUnloaded = 0,
        StateLoading = 1,
        StateWaiting = 2,
        StateLoaded = 3,
    };

    enum TKind : int32_t
    {
        KindUnknown = 0,
        KindSystem = 1,
        KindMesh = 2,
        KindCollision = 3,
        KindDynamicMesh = 4,
        KindTexture = 5,
        KindRenderTarget = 6,
        KindMaterial = 7,
        KindShader = 8,
        KindSkeleton = 9,
        KindAnimation = 10,
        KindScript = 11,
        KindSound = 12,
        KindSoundGroup = 13,
        KindSoundGeometry = 14,
        KindSoundReverb = 15,
        KindSoundLibrary = 16,
        KindMovie = 17,
        KindDecal = 18,
        KindUser1 = 19,
        KindUser2 = 20,
        KindUser3 = 21,
        KindUser4 = 22,
        KindCount = 23,
    };

    // Read flags (ReadAsync, TResourceManager::QueueRead).
    static constexpr int ReadLockPages = 0x01;
    static constexpr int ReadQueued = 0x02;
    static constexpr int ReadNoNotify = 0x04;

    TResource() = default;
    // Copies every field and appends copies of both link arrays (cluster
    // prototypes use it).
    TResource(const TResource& other);
    TResource& operator=(const TResource&) = delete;
    virtual ~TResource() = default;

    // 0 in every class but textures, which answer 1.
    virtual int IsTexture() { return 0; }
    // Starts loading the resource's own data; the state is 1 on entry. The
    // base marks the resource loaded at once.
    virtual int OnResourceLoad();
    // Frees the resource's data.
    virtual int OnResourceUnload() { return 0; }
    // Drops and re-creates device objects around a device reset.
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}
    // A read of the resource's bytes has finished; user is the value given
    // to the read.
    virtual int OnResourceData(int32_t user, int32_t reserved)
    {
        (void)user, (void)reserved;
        return 0;
    }
    // A queued read was dropped before it ran: its bytes never arrive. The
    // resource has been released already, or was released while the read
    // was queued.
    virtual void OnResourceReadCancelled(int32_t user) { (void)user; }

    // 1 while the resource is not loaded yet, 0 once it is.
    int Request();
    // Unloads a resource that is not unloaded.
    void Release();
    // SetLoaded's arguments: whether the own data is present, and what
    // happens to the pages of the resource's bytes in a mapped repository.
    enum TLoadedFlag : int
    {
        NotLoaded = 0,
        Loaded = 1,
    };
    enum TPageUnlock : int
    {
        KeepPages = 0,
        UnlockPages = 1,
    };
    // NotLoaded forces state 0 and nothing else; Loaded marks the own data as
    // present. Bit 0 of unlock (UnlockPages) unlocks the pages afterwards.
    void SetLoaded(int flag, int unlock);

    // Change the graph at run time.
    static void AddDependency(TResource* dependent, TResource* dependency);
    static void RemoveDependency(TResource* dependent, TResource* dependency);
    static void DependencyUnloaded(TResource* dependent, TResource* dependency);

    // A copy of size bytes from relative offset on (size 0: the resource's
    // size) into destination, at once or queued to the loader by the flags.
    // 0; 1 when the repository is not open or the range lies outside it
    // (logged).
    int ReadAsync(void* destination, int32_t offset, int32_t size, int32_t user, int flags);
    // A pointer to size bytes from relative offset on (size 0: up to the
    // resource's end); null when the repository is not open or the range
    // lies outside it (logged).
    const uint8_t* ReadData(int32_t offset, int32_t size);

    // The display name of a kind ("texture"), "unknown" outside the table.
    static const char* GetKindName(int32_t kind);
    static TClassDescription* GetDescription();
    // The image rules every resource class's description names.
    static const TImageRules* ImageRules();
    // The link-array fields of a resource class's description.
    static constexpr TFieldDescription DependenciesField();
    static constexpr TFieldDescription DependentsField();

    TName name;
    int32_t kind = KindUnknown;
    int32_t repositoryId = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    // Cached on first need, dropped on release.
    TRepository* repository = nullptr;
    DArray<TResourceLink, 1> dependencies;
    DArray<TResourceLink, 1> dependents;
    int16_t holdCount = 0;
    uint16_t loadedDependencyCount = 0;
    uint16_t listIndex = NotListed;
    // Carried along with the resource; not used here.
    int32_t userWord = 0;
    int32_t state = StateUnloaded;

private:
    // The open repository of the resource's bytes, cached; null when it is
    // not open (logged).
    TRepository* _FindRepository(const char* function);
    // Drops every hold on the dependencies, releasing those left unheld.
    void _DropHolds();
    // Leaves state 3 for 2: drops the holds and tells the dependents.
    void _Unsettle();
    int _FindDependency(const TResource* dependency) const;
    static int _CheckImage(const TClusterImage& image, uint32_t typeId, int32_t element, char* reason, size_t size);
};

// A growable array is {capacity, count, pointer}: its pointer word follows
// the two 32-bit counts.
static_assert(sizeof(DArray<TResourceLink, 1>) == 16, "a link array is two counts and a pointer");
constexpr size_t LinkArrayPointerOffset = 2 * sizeof(int32_t);

constexpr TFieldDescription TResource::DependenciesField()
{
    return TFieldDescription(TFieldDescription::Embedded, "TResource::dependencies",
                             offsetof(TResource, dependencies) + LinkArrayPointerOffset, TResourceLink::TypeId);
}

constexpr TFieldDescription TResource::DependentsField()
{
    return TFieldDescription(TFieldDescription::Embedded, "TResource::dependents",
                             offsetof(TResource, dependents) + LinkArrayPointerOffset, TResourceLink::TypeId);
}
