/*
 * Owns the arrays of instancing records, mesh data and meshes, and keeps the pointers between them
 * valid. Arrays are replaced as a whole through SetArray or grow through the create methods; when
 * growth moves a block, a _Moved method rewrites the addresses that named its old elements. For
 * drawing, PrepareInstanceBuffers deals out slices of two shared buffers, records queue themselves
 * through QueueFlush, and FlushInstancing draws them while PublishInstances exposes the current
 * batch. Slices have to be dealt out again after instancing records are created, since a new
 * record starts without one.
 */
#include "directx/render/meshes/TDxMeshManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DxState.h"
#include "directx/render/materials/TDxEffectStateFilter.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

TDxMeshManager s_MeshManager;

// Runs during static initialisation, after s_MeshManager, because objects of one source file are
// built in the order they are declared.
const int s_MeshRegistered = g_ManagerManager->RegisterManager("Mesh", "Dx", &g_MeshManager, &s_MeshManager);

// The new place of a pointer into an array of count T that moved from
// oldBase to newBase, or the pointer itself when it pointed elsewhere. Only
// addresses are compared: the old block is gone.
template <class P, class T> P* Rebased(P* pointer, const T* oldBase, int count, T* newBase)
{
    // Compared as integers, since ordering pointers into unrelated blocks is not defined by the
    // language.
    const auto at = reinterpret_cast<uintptr_t>(pointer);
    const auto from = reinterpret_cast<uintptr_t>(oldBase);
    if (!pointer || !oldBase || at < from || at >= from + sizeof(T) * static_cast<size_t>(count))
        return pointer;
    // Keeps the byte offset, so a pointer to a base part of an element lands on the same part:
    // 1100 in a block that moved from 1000 to 5000 becomes 5100. The end is exclusive, so 1300 is
    // left alone for three elements of 100 bytes.
    return reinterpret_cast<P*>(reinterpret_cast<uintptr_t>(newBase) + (at - from));
}

// The old address of element i, as a pointer of its base P; never read.
template <class P, class T> const P* OldAddress(const T* oldBase, int i)
{
    // The cast applies no base class offset, so P has to begin at the same address as T.
    return reinterpret_cast<const P*>(reinterpret_cast<uintptr_t>(oldBase) + sizeof(T) * static_cast<size_t>(i));
}

} // namespace

// A call from elsewhere makes the linker keep this object file when it sits in a static library,
// and with it the registration above.
int __DxMeshManagerLinkAnchor()
{
    return s_MeshRegistered;
}

TDxMeshManager* TDxMeshManager::Instance()
{
    // Gives null both when no mesh manager is set and when the one set is of another class.
    return dynamic_cast<TDxMeshManager*>(g_MeshManager);
}

TDxMeshManager::TDxMeshManager()
{
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TDxMeshDataInstancing::GetDescription());
        g_Cluster->AddManager(this, &TDxMeshData::GetDescription());
        g_Cluster->AddManager(this, &TMesh::GetDescription());
    }
}

TDxMeshManager::~TDxMeshManager()
{
    meshes.Clear();
    meshData.Clear();
    instancing.Clear();
    // Cleared only if it names this object, so another manager installed there stays in place.
    if (g_MeshManager == this)
        g_MeshManager = nullptr;
}

void TDxMeshManager::EndManager()
{
    // Instances still queued are dropped without being drawn.
    flushQueue.clear();
    lastFlushed = nullptr;
    PublishInstances(0, nullptr, nullptr);
    // The loader may still be copying into a buffer about to go, or hold
    // copies not yet delivered: its jobs end before any record is released.
    if (g_ResourceManager)
        g_ResourceManager->GetLoader().CancelJobs();
    _UnloadMeshData();
}

void TDxMeshManager::_UnloadMeshData()
{
    // Records filled through the locks hold buffers without being listed.
    for (int i = 0; i < meshData.Count(); ++i)
    {
        if (meshData[i].state != TResource::StateUnloaded)
            meshData[i].Release();
        // Runs for unloaded records too, so TDxMeshData::OnResourceUnload has to accept a record
        // that holds nothing.
        meshData[i].OnResourceUnload();
    }
}

int TDxMeshManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TMeshDataInstancing::TypeId, instancing, TDxMeshDataInstancing::GetDescription()),
        ClusterArray(TMeshData::TypeId, meshData, TDxMeshData::GetDescription()),
        ClusterArray(TMesh::TypeId, meshes, TMesh::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

// Replaces one whole array and returns 0, or 1 for a type this manager does not keep. Null data
// empties the array whatever the count says. Pointers other objects hold into the old array are
// not rebased here, unlike when an array grows.
int TDxMeshManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId == TMeshDataInstancing::TypeId)
    {
        // The queue and the last record drawn may name records that go.
        flushQueue.clear();
        lastFlushed = nullptr;
        PublishInstances(0, nullptr, nullptr);
        instancing.Attach(static_cast<TDxMeshDataInstancing*>(data), data ? count : 0);
        for (int i = 0; i < instancing.Count(); ++i)
            instancing[i].Adopt(this);
        // Has to follow the Adopt loop, which sets the slices of each record to null.
        PrepareInstanceBuffers();
        return 0;
    }
    if (typeId == TMeshData::TypeId)
    {
        // Records of an image are never destroyed: their buffers go here.
        _UnloadMeshData();
        meshData.Attach(static_cast<TDxMeshData*>(data), data ? count : 0);
        for (int i = 0; i < meshData.Count(); ++i)
            meshData[i].Adopt(this);
        return 0;
    }
    if (typeId == TMesh::TypeId)
    {
        meshes.Attach(static_cast<TMesh*>(data), data ? count : 0);
        return 0;
    }
    return 1;
}

TMeshData* TDxMeshManager::GetMeshData(int index)
{
    if (index < 0 || index >= meshData.Count())
        return nullptr;
    return &meshData[index];
}

void TDxMeshManager::_CheckNoneLoading(const char* function)
{
    // Reads on their way name the record's old address.
    for (int i = 0; i < meshData.Count(); ++i)
        if (meshData[i].state == TResource::StateLoading)
            ABORT(function, "mesh data '%s' is loading", meshData[i].name.asChar());
}

TMeshData* TDxMeshManager::CreateMeshData(TName name)
{
    // Adding to a full array moves it, so the check comes before the Add; with spare capacity the
    // records stay where they are and loads may go on.
    if (meshData.Count() >= meshData.Capacity())
        _CheckNoneLoading("TDxMeshManager::CreateMeshData");
    const TDxMeshData* oldBase = meshData.Data();
    const int oldCount = meshData.Count();
    const bool owned = meshData.Capacity() > 0;
    meshData.Add(TDxMeshData(this));
    if (meshData.Data() != oldBase && owned)
        _MovedMeshData(oldBase, oldCount);
    TDxMeshData* data = &meshData[meshData.Count() - 1];
    data->name = name;
    return data;
}

TMeshData* TDxMeshManager::FindMeshData(TName name)
{
    // The first match wins. CreateMeshData does not look for an existing record of the same name,
    // so duplicates are possible and the later ones are not found here.
    for (int i = 0; i < meshData.Count(); ++i)
        if (meshData[i].name == name)
            return &meshData[i];
    return nullptr;
}

TMesh* TDxMeshManager::GetMesh(int index)
{
    if (index < 0 || index >= meshes.Count())
        return nullptr;
    return &meshes[index];
}

TMesh* TDxMeshManager::CreateMesh(TNode* node)
{
    TManagerManager::CheckUnlocked("TDxMeshManager::CreateMesh");
    const TMesh* oldBase = meshes.Data();
    const int oldCount = meshes.Count();
    meshes.Add(TMesh());
    // For an array that was empty oldCount is 0, so Rebased finds no pointer inside the old range
    // and nothing changes.
    if (meshes.Data() != oldBase)
        _MovedMeshes(oldBase, oldCount);
    TMesh* mesh = &meshes[meshes.Count() - 1];
    if (node)
        node->AddObject(mesh);
    return mesh;
}

TMesh* TDxMeshManager::FindMeshByNode(TName name)
{
    for (int i = 0; i < meshes.Count(); ++i)
        if (meshes[i].pNode && meshes[i].pNode->name == name)
            return &meshes[i];
    return nullptr;
}

TMesh* TDxMeshManager::FindMesh(TName name)
{
    for (int i = 0; i < meshes.Count(); ++i)
        if (meshes[i].pMeshData && meshes[i].pMeshData->name == name)
            return &meshes[i];
    return nullptr;
}

// The record refuses instances until PrepareInstanceBuffers has given it a slice. Only the link
// from the record to the mesh data is set here; the mesh data's own pInstancing is left as it was.
TDxMeshDataInstancing* TDxMeshManager::CreateInstancing(TDxMeshData* data, int maxCount,
                                                        const TMeshInstancingFields& fields)
{
    const TDxMeshDataInstancing* oldBase = instancing.Data();
    const int oldCount = instancing.Count();
    instancing.Add(TDxMeshDataInstancing(this));
    if (instancing.Data() != oldBase)
        _MovedInstancing(oldBase, oldCount);
    TDxMeshDataInstancing* record = &instancing[instancing.Count() - 1];
    record->maxCount = maxCount;
    record->pMeshData = data;
    record->fields = fields;
    return record;
}

// Repairs the pointers to mesh data after the array moved. The records already sit in the new
// block, and count is the number before the Add, so the appended record, which nothing names yet,
// is not visited.
void TDxMeshManager::_MovedMeshData(const TDxMeshData* oldBase, int count)
{
    TDxMeshData* newBase = meshData.Data();
    for (int i = 0; i < instancing.Count(); ++i)
        instancing[i].pMeshData = Rebased(instancing[i].pMeshData, oldBase, count, newBase);
    for (int i = 0; i < meshes.Count(); ++i)
        meshes[i].pMeshData = Rebased(meshes[i].pMeshData, oldBase, count, newBase);
    for (int i = 0; i < count; ++i)
    {
        TDxMeshData& moved = newBase[i];
        const TResource* old = OldAddress<TResource>(oldBase, i);
        // The resource manager is told the old and the new address; records that are not listed
        // are unknown to it and skipped.
        if (moved.listIndex != TResource::NotListed && g_ResourceManager)
            g_ResourceManager->__ResourceMoved(old, &moved);
        // The other side of each link names the record.
        for (int k = 0; k < moved.dependencies.Count(); ++k)
        {
            // Links come in pairs: backIndex is the position of the matching entry in the other
            // resource's list. If dependency 0 has backIndex 3, entry 3 of that resource's
            // dependents is the one pointing back here.
            TResourceLink& link = moved.dependencies[k];
            if (link.resource && link.backIndex < link.resource->dependents.Count())
                link.resource->dependents[link.backIndex].resource = &moved;
        }
        for (int k = 0; k < moved.dependents.Count(); ++k)
        {
            TResourceLink& link = moved.dependents[k];
            if (link.resource && link.backIndex < link.resource->dependencies.Count())
                link.resource->dependencies[link.backIndex].resource = &moved;
        }
    }
}

void TDxMeshManager::_MovedInstancing(const TDxMeshDataInstancing* oldBase, int count)
{
    TDxMeshDataInstancing* newBase = instancing.Data();
    for (int i = 0; i < meshData.Count(); ++i)
        meshData[i].pInstancing = Rebased(meshData[i].pInstancing, oldBase, count, newBase);
    // The queue outlives a creation in the middle of a frame, so its entries are moved as well;
    // otherwise FlushInstancing would call Flush on freed memory.
    for (TDxMeshDataInstancing*& queued : flushQueue)
        queued = Rebased(queued, oldBase, count, newBase);
    lastFlushed = Rebased(lastFlushed, oldBase, count, newBase);
}

// Repairs the pointers to meshes: the animated list and its ends, the LOD links, the node's object
// table and the render queue's list. Links between two meshes of the array are rebased from each
// side when its turn comes, while objects outside the array are patched from the mesh that moved.
void TDxMeshManager::_MovedMeshes(const TMesh* oldBase, int count)
{
    TMesh* newBase = meshes.Data();
    pAnimatedFirst = Rebased(pAnimatedFirst, oldBase, count, newBase);
    pAnimatedLast = Rebased(pAnimatedLast, oldBase, count, newBase);
    for (int i = 0; i < count; ++i)
    {
        TMesh& mesh = newBase[i];
        const TNodeObject* oldObject = OldAddress<TNodeObject>(oldBase, i);
        const TRenderObject* old = OldAddress<TRenderObject>(oldBase, i);
        mesh.pNextAnimated = Rebased(mesh.pNextAnimated, oldBase, count, newBase);
        mesh.pPrevAnimated = Rebased(mesh.pPrevAnimated, oldBase, count, newBase);
        for (TMesh*& lod : mesh.aMeshLod)
            lod = Rebased(lod, oldBase, count, newBase);
        if (mesh.pNode)
            for (int k = 0; k < mesh.pNode->objectCount; ++k)
                if (mesh.pNode->aObject[k] == oldObject)
                    mesh.pNode->aObject[k] = &mesh;
        // The render queue's list: neighbours outside the array and the
        // queue's ends name the record.
        TRenderObject* prev = mesh.pPrev;
        TRenderObject* next = mesh.pNext;
        mesh.pPrev = Rebased(prev, oldBase, count, newBase);
        mesh.pNext = Rebased(next, oldBase, count, newBase);
        // An unchanged pointer means the neighbour lies outside the array and can be read. The
        // test has to come first, because a neighbour inside the array is named by its old
        // address, whose memory is gone.
        if (prev && mesh.pPrev == prev && prev->pNext == old)
            prev->pNext = &mesh;
        if (next && mesh.pNext == next && next->pPrev == old)
            next->pPrev = &mesh;
        if (TRenderQueue* queue = mesh.pRenderQueue)
        {
            if (queue->lObject.pFirst == old)
                queue->lObject.pFirst = &mesh;
            if (queue->lObject.pLast == old)
                queue->lObject.pLast = &mesh;
        }
    }
}

// Gives the slice size for a record when the slices before it take up that many instances. With
// 262100 taken, a record of 100 gets -1, as 262200 is past the limit of 262144, while a following
// one of 44 still fits.
int32_t TDxMeshManager::_SliceSize(const TDxMeshDataInstancing& record, size_t before)
{
    // Maximum counts come with the data: a record past the limits gets no
    // slice and draws its mesh data itself.
    if (record.maxCount <= 0)
        return 0;
    if (record.maxCount > MaxInstancesPerRecord || before + record.maxCount > MaxInstances)
        return -1;
    return record.maxCount;
}

void TDxMeshManager::PrepareInstanceBuffers()
{
    size_t total = 0;
    // Adds up the sizes in the same order and with the same running total as the loop below, so
    // both passes refuse the same records and the slices fit the total exactly.
    for (int i = 0; i < instancing.Count(); ++i)
        total += static_cast<size_t>(std::max(_SliceSize(instancing[i], total), 0));
    // The buffers grow but are not shrunk. They are cleared first so that resizing does not copy
    // old instances, which also invalidates the slices handed out before.
    if (instanceMatrices.size() < total)
    {
        instanceMatrices.clear();
        instanceColors.clear();
    }
    if (total == 0)
        return;
    if (instanceMatrices.empty())
    {
        instanceMatrices.resize(total);
        instanceColors.resize(total);
    }
    size_t first = 0;
    for (int i = 0; i < instancing.Count(); ++i)
    {
        TDxMeshDataInstancing& record = instancing[i];
        const int32_t size = _SliceSize(record, first);
        if (size < 0)
        {
            LOG_ERROR("TDxMeshManager::PrepareInstanceBuffers(): error: ",
                      "instancing record %d of '%s': %d instances exceed the instance buffers", i,
                      record.pMeshData ? record.pMeshData->name.asChar() : "", record.maxCount);
            record.SetSlices(nullptr, nullptr);
            continue;
        }
        // Slices follow each other without gaps: records of 10, 0 and 20 instances get offset 0,
        // no slice and offset 10. The pointers stay good until the vectors are resized.
        record.SetSlices(size > 0 ? instanceMatrices.data() + first : nullptr,
                         size > 0 ? reinterpret_cast<float(*)[4]>(instanceColors.data() + first) : nullptr);
        first += static_cast<size_t>(size);
    }
}

void TDxMeshManager::QueueFlush(TDxMeshDataInstancing* record)
{
    // A full queue is drawn now rather than written past.
    if (flushQueue.size() >= static_cast<size_t>(FlushQueueSize))
        FlushInstancing();
    flushQueue.push_back(record);
}

void TDxMeshManager::FlushInstancing()
{
    // A record can be queued twice, since a change of shader flushes it and the next instance
    // queues it again. The second Flush then finds no instances and returns.
    for (TDxMeshDataInstancing* record : flushQueue)
        record->Flush();
    flushQueue.clear();
}

void TDxMeshManager::PublishInstances(int count, const TMatrix* matrices, const float (*colors)[4])
{
    // Keeps the pointers without copying, so the arrays have to stay in place until the next call;
    // Flush publishes null once it has drawn its last batch.
    instanceCount = count;
    pInstanceMatrices = matrices;
    pInstanceColors = colors;
}

void TDxMeshManager::SetDevice(IDirect3DDevice9* newDevice, TDxEffectStateFilter* newFilter,
                               TManagerStatistics* newCounters)
{
    device = newDevice;
    filter = newFilter;
    counters = newCounters;
}

void TDxMeshManager::CountBatch(int32_t vertices, int32_t faces)
{
    // Counters given to SetDevice come first, then those of the render scene manager; with
    // neither, the batch goes uncounted.
    TManagerStatistics* target = counters;
    if (!target && g_RenderSceneManager)
        target = &g_RenderSceneManager->counters;
    if (!target)
        return;
    target->vertices += vertices;
    target->faces += faces;
    target->batches += 1;
}

IDirect3DDevice9* TDxMeshManager::GetDevice() const
{
    return device ? device : g_Dx.device;
}

TDxEffectStateFilter* TDxMeshManager::GetFilter() const
{
    return filter ? filter : DxEffectStateFilter();
}
