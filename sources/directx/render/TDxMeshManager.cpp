/*
 * Owns the mesh data and the instancing records and deletes both in its destructor.
 * PrepareInstanceBuffers cuts two shared arrays into a slice per instancing record; the records
 * fill their slices and queue themselves, and FlushInstancing draws them. A record created later
 * gets its slice from the next PrepareInstanceBuffers. While a record draws, PublishInstances
 * exposes its current batch.
 */
#include "directx/render/TDxMeshManager.h"

#include <algorithm>

#include <algorithm>

#include "core/system/TrackedMemory.h"
#include "directx/render/DxState.h"
#include "directx/render/TDxEffectStateFilter.h"
#include "directx/render/TDxMeshData.h"
#include "directx/render/TDxMeshDataInstancing.h"
#include "directx/render/TDxMeshDataInstancing.h"
#include "engine/render/TRenderSceneManager.h"

TDxMeshManager::TDxMeshManager() = default;

TDxMeshManager::~TDxMeshManager()
{
    for (TDxMeshData* data : meshData)
        TrackedDelete(data);
    for (TDxMeshDataInstancing* record : instancing)
        TrackedDelete(record);
}

TDxMeshDataInstancing* TDxMeshManager::CreateInstancing(TDxMeshData* data, int maxCount,
                                                        const TMeshInstancingFields& fields)
{
    TDxMeshDataInstancing* record = TrackedNew<TDxMeshDataInstancing>(this);
    record->maxCount = maxCount;
    record->pMeshData = data;
    record->fields = fields;
    instancing.push_back(record);
    return record;
}

// Call this while the records are empty: held instances are not moved along when a record gets a
// different slice.
void TDxMeshManager::PrepareInstanceBuffers()
{
    size_t total = 0;
    for (TDxMeshDataInstancing* record : instancing)
        total += static_cast<size_t>(std::max(record->maxCount, 0));
    // The arrays grow but do not shrink. Clearing them first spares resize from copying old
    // instances into the new storage.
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
    // Slices follow creation order. Records with maxCount 100, 0 and 50 start at 0, 100 and 100 of
    // 150 entries; a negative maxCount counts as 0 here and in the total.
    size_t first = 0;
    for (TDxMeshDataInstancing* record : instancing)
    {
        record->SetSlices(instanceMatrices.data() + first,
                          reinterpret_cast<float(*)[4]>(instanceColors.data() + first));
        first += static_cast<size_t>(std::max(record->maxCount, 0));
    }
}

void TDxMeshManager::FlushInstancing()
{
    // Nothing that Flush calls may queue a record, since a push_back during this loop could
    // invalidate its iterators.
    for (TDxMeshDataInstancing* record : flushQueue)
        record->Flush();
    flushQueue.clear();
}

void TDxMeshManager::PublishInstances(int count, const TMatrix* matrices, const float (*colors)[4])
{
    // Only the pointers are kept, so the arrays must stay in place until the next publish.
    instanceCount = count;
    pInstanceMatrices = matrices;
    pInstanceColors = colors;
}

int TDxMeshManager::GetMeshDataCount()
{
    return static_cast<int>(meshData.size());
}

TMeshData* TDxMeshManager::GetMeshData(int index)
{
    if (index < 0 || index >= GetMeshDataCount())
        return nullptr;
    return meshData[index];
}

TMeshData* TDxMeshManager::CreateMeshData(TName name)
{
    TDxMeshData* data = TrackedNew<TDxMeshData>(this);
    // Names are not checked for duplicates; FindMeshData returns the record created first.
    data->name = name;
    meshData.push_back(data);
    return data;
}

TMeshData* TDxMeshManager::FindMeshData(TName name)
{
    for (TDxMeshData* data : meshData)
        if (data->name == name)
            return data;
    return nullptr;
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
    TManagerStatistics* target = counters;
    // Counters given to SetDevice win over the scene manager's; with neither present the batch
    // goes uncounted.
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
    // The fallback is read on each call, so a change of the global device is seen without another
    // SetDevice.
    return device ? device : g_Dx.device;
}

TDxEffectStateFilter* TDxMeshManager::GetFilter() const
{
    return filter ? filter : DxEffectStateFilter();
}
