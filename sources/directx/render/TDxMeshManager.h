#pragma once
// TDxMeshManager: the Direct3D implementation of the "Mesh" manager. It
// holds the mesh data records by name and the device and effect state filter
// they create their buffers on and draw through. The engine side (animated
// texture matrices, LOD factor, cluster listener) is inherited as it is.

#include "core/math/TMatrix.h"
#include "engine/render/TMeshManager.h"
#include "engine/system/TManager.h"
#include "platform/d3d9/D3D9.h"

#include <array>
#include <memory>
#include <vector>

class TDxEffectStateFilter;
class TDxMeshData;
class TDxMeshDataInstancing;
struct TMeshInstancingFields;

class TDxMeshManager : public TMeshManager
{
public:
    TDxMeshManager();
    ~TDxMeshManager() override;

    int GetMeshDataCount() override;
    TMeshData* GetMeshData(int index) override;
    TMeshData* CreateMeshData(TName name) override;
    TMeshData* FindMeshData(TName name) override;

    void PrepareInstanceBuffers() override;
    void FlushInstancing() override;

    // A new instancing record of the mesh data for up to maxCount instances.
    TDxMeshDataInstancing* CreateInstancing(TDxMeshData* data, int maxCount, const TMeshInstancingFields& fields);
    int GetInstancingCount() const { return static_cast<int>(instancing.size()); }
    // The record is flushed by the next FlushInstancing.
    void QueueFlush(TDxMeshDataInstancing* record) { flushQueue.push_back(record); }
    // The instances of the batch being drawn, for the instance parameters.
    void PublishInstances(int count, const TMatrix* matrices, const float (*colors)[4]);

    // The device buffers are made on, the filter draws go through and the
    // draw counters; null takes the device manager's device and filter and
    // the render scene manager's counters.
    void SetDevice(IDirect3DDevice9* device, TDxEffectStateFilter* filter, TManagerStatistics* counters = nullptr);
    IDirect3DDevice9* GetDevice() const;
    TDxEffectStateFilter* GetFilter() const;
    // Adds one static-mesh batch of that many vertices and faces.
    void CountBatch(int32_t vertices, int32_t faces);

    // The world matrix of the object being drawn, read by the object matrix
    // parameter.
    TMatrix currentObjectMatrix = TMatrix(1);

    // The last instancing record drawn, or null.
    TDxMeshDataInstancing* lastFlushed = nullptr;
    // The batch being drawn: its instance count, matrices and colours.
    int instanceCount = 0;
    const TMatrix* pInstanceMatrices = nullptr;
    const float (*pInstanceColors)[4] = nullptr;

private:
    std::vector<TDxMeshData*> meshData;
    std::vector<TDxMeshDataInstancing*> instancing;
    std::vector<TDxMeshDataInstancing*> flushQueue;
    // One matrix and one colour per instance of every record.
    std::vector<TMatrix> instanceMatrices;
    std::vector<std::array<float, 4>> instanceColors;
    IDirect3DDevice9* device = nullptr;
    TDxEffectStateFilter* filter = nullptr;
    TManagerStatistics* counters = nullptr;
};
