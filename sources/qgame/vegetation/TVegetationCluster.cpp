/*
 * Gives a field of small plants its own writable quads and describes to the cluster registry how
 * such an object lies in a level image. Loading reads the packed quads through the resource
 * record, copies them and only then marks the cluster loaded; unloading, reloading and destruction
 * share one free routine. The description pairs the field layout with the run-time fields and a
 * check that refuses images holding resource links. Its offsets rest on where the resource base
 * lies inside the object.
 */
#include "qgame/vegetation/TVegetationCluster.h"

#include "core/cluster/TClusterImage.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Where the resource record lies in a cluster.
int32_t ResourceOffset()
{
    // TResource is the second base, so its fields do not start at the object's own address. The
    // conversion only shifts the address, so the storage is never constructed; it just has to be
    // aligned and as large as a cluster.
    alignas(TVegetationCluster) static unsigned char storage[sizeof(TVegetationCluster)];
    auto* cluster = reinterpret_cast<TVegetationCluster*>(storage);
    return static_cast<int32_t>(reinterpret_cast<unsigned char*>(static_cast<TResource*>(cluster)) - storage);
}

int CheckNoLinks(const TClusterImage& image, uint32_t typeId, int32_t element, char* reason, size_t size)
{
    const TClusterImage::TArray& array = *image.FindArray(typeId);
    const uint8_t* self = array.data + static_cast<int64_t>(element) * array.description->GetObjectSize();
    const int32_t base = ResourceOffset();
    // Both link arrays keep their count behind a leading four-byte field, hence the extra
    // sizeof(int32_t) below. The count is copied out because the image element is raw bytes, not a
    // constructed object.
    for (size_t side : {offsetof(TResource, dependencies), offsetof(TResource, dependents)})
    {
        int32_t count;
        memcpy(&count, self + base + side + sizeof(int32_t), sizeof(count));
        if (count != 0)
        {
            snprintf(reason, size, "a vegetation cluster holds no resource links (%d found)", static_cast<int>(count));
            return 1;
        }
    }
    return 0;
}

} // namespace

TVegetationCluster::TVegetationCluster()
{
    kind = KindUser2;
}

// The quads and the frame state are left out and take their defaults: a copied pointer would be
// freed by both destructors. A copy keeps instanceCount but answers 0 quads until it is loaded
// itself.
TVegetationCluster::TVegetationCluster(const TVegetationCluster& other)
    : TImposterRenderObject(other), TResource(other), boxA(other.boxA), boxB(other.boxB),
      instanceCount(other.instanceCount), copiedWord(other.copiedWord)
{
}

TVegetationCluster::~TVegetationCluster()
{
    _FreeInstances();
}

void TVegetationCluster::_FreeInstances()
{
    if (instances.pointer)
        TrackedFree(instances.pointer);
    instances = TInstances{};
}

// Drops the pointer without freeing it, since in a fresh image record it names nothing this run
// allocated. On a cluster that owns a copy, that memory would leak.
void TVegetationCluster::__ResetRuntime()
{
    instances = TInstances{};
    fadingCount = 0;
    frameStamp = -1;
    firstEntry = lastEntry = NoEntry;
}

int TVegetationCluster::OnResourceLoad()
{
    _FreeInstances();
    int32_t count = instanceCount < 0 ? 0 : instanceCount;
    // Whole quads only: the division drops a partial one at the end. With instanceCount 500 and
    // room for 300, 300 are copied while instanceCount stays 500.
    const int32_t fitting = static_cast<int32_t>(size / sizeof(TImposterQuad));
    if (count > fitting)
    {
        if (TVegetationManager::FirstReport(TVegetationManager::FaultInstanceCount))
            LOG_ERROR("TVegetationCluster::OnResourceLoad(): error: ", "'%s': %d instances, the resource holds %d",
                      name.asChar(), static_cast<int>(instanceCount), static_cast<int>(fitting));
        count = fitting;
    }
    if (count > 0)
    {
        const int32_t bytes = count * static_cast<int32_t>(sizeof(TImposterQuad));
        const uint8_t* data = ReadData(0, bytes);
        if (!data)
        {
            // The earlier copy is already freed, so after a failed read the cluster answers 0
            // quads.
            SetLoaded(TResource::NotLoaded, TResource::KeepPages);
            return 1;
        }
        // The repository's bytes are read-only here and the opacity of each
        // quad is written every frame: the cluster keeps a copy.
        instances.pointer = static_cast<TImposterQuad*>(TrackedMalloc(static_cast<size_t>(bytes)));
        memcpy(static_cast<void*>(instances.pointer), data, static_cast<size_t>(bytes));
        instances.capacity = instances.count = count;
    }
    fadingCount = 0;
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TVegetationCluster::OnResourceUnload()
{
    _FreeInstances();
    fadingCount = 0;
    return 0;
}

TClassDescription& TVegetationCluster::GetDescription()
{
    using F = TFieldDescription;
    static const int32_t base = ResourceOffset();
    // Offsets count from the start of the cluster, so the TResource fields need base added. The
    // firstEntry row spans 8 bytes to take in lastEntry, which must stay directly behind it.
    static const TRunTimeField runTime[] = {
        {"TResource::repository", base + int32_t(offsetof(TResource, repository)), int32_t(sizeof(void*))},
        {"TResource::holdCount", base + int32_t(offsetof(TResource, holdCount)), 2},
        {"TResource::loadedDependencyCount", base + int32_t(offsetof(TResource, loadedDependencyCount)), 2},
        {"TResource::listIndex", base + int32_t(offsetof(TResource, listIndex)), 2},
        {"TResource::state", base + int32_t(offsetof(TResource, state)), 4},
        {"TVegetationCluster::instances", int32_t(offsetof(TVegetationCluster, instances)), int32_t(sizeof(TInstances))},
        {"TVegetationCluster::fadingCount", int32_t(offsetof(TVegetationCluster, fadingCount)), 4},
        {"TVegetationCluster::frameStamp", int32_t(offsetof(TVegetationCluster, frameStamp)), 4},
        {"TVegetationCluster::firstEntry", int32_t(offsetof(TVegetationCluster, firstEntry)), 8},
    };
    static const TEmbeddedArray links[] = {
        {"TResource::dependencies", base + int32_t(offsetof(TResource, dependencies)), TResourceLink::TypeId},
        {"TResource::dependents", base + int32_t(offsetof(TResource, dependents)), TResourceLink::TypeId},
    };
    static const TImageRules rules{runTime, links, &CheckNoLinks};
    static const TVegetationCluster prototype;
    static TClassDescription description(
        "TVegetationCluster", TypeId, sizeof(TVegetationCluster), &prototype, 2,
        {
            F(F::Embedded, "TResource::TResourceLink", base + offsetof(TResource, dependencies) + LinkArrayPointerOffset,
              TResourceLink::TypeId),
            F(F::Embedded, "TResource::TResourceLink", base + offsetof(TResource, dependents) + LinkArrayPointerOffset,
              TResourceLink::TypeId),
        },
        &rules);
    return description;
}
