#pragma once
// TDxMeshManager: the Direct3D implementation of the "Mesh" manager,
// registered as ("Mesh", "Dx"). It owns three cluster arrays: instancing
// records (type 41), mesh data (type 42) and meshes (type 43), adopted from
// a loaded cluster or appended by the create operations; an appended record
// grows its array to twice its capacity plus one. Growing moves the records:
// the manager carries over what points at them from its own records, the
// nodes, the render queues and the resource list, but callers' pointers are
// valid only until the next creation. Adopting instancing records sizes the
// instance buffers again.
//
// It also holds the device and effect state filter mesh data create their
// buffers on and draw through, the instance buffers with a slice per
// instancing record, the frame's flush queue and the batch being drawn. The
// engine side (animated texture matrices, LOD factor, cluster listener) is
// inherited as it is.

#include "core/math/TMatrix.h"
#include "core/system/templates/DArray.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshDataInstancing.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/system/managers/TManager.h"
#include "platform/d3d9/D3D9.h"

#include <array>
#include <vector>

class TDxEffectStateFilter;
class TClassDescription;

class TDxMeshManager : public TMeshManager
{
public:
    // Records queued for the end of the pass; a full queue flushes first.
    static constexpr int FlushQueueSize = 512;
    // The instance buffers' limits: a record asking for more gets no slice
    // (logged) and leaves its mesh data to draw itself.
    static constexpr int32_t MaxInstancesPerRecord = 4096;
    static constexpr size_t MaxInstances = 1 << 18;

    TDxMeshManager();
    ~TDxMeshManager() override;

    // Unloads every mesh data, so no buffer outlives the device, and forgets
    // the frame's batches.
    void EndManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    int GetMeshDataCount() override { return meshData.Count(); }
    TMeshData* GetMeshData(int index) override;
    TMeshData* CreateMeshData(TName name) override;
    TMeshData* FindMeshData(TName name) override;
    int GetMeshCount() override { return meshes.Count(); }
    TMesh* GetMesh(int index) override;
    // Fatal while the manager system is locked.
    TMesh* CreateMesh(TNode* node) override;
    TMesh* FindMeshByNode(TName name) override;
    // The mesh whose mesh data has that name.
    TMesh* FindMesh(TName name) override;

    void PrepareInstanceBuffers() override;
    void FlushInstancing() override;

    // A new instancing record of the mesh data for up to maxCount instances.
    TDxMeshDataInstancing* CreateInstancing(TDxMeshData* data, int maxCount, const TMeshInstancingFields& fields);
    int GetInstancingCount() const { return instancing.Count(); }
    TDxMeshDataInstancing* GetInstancing(int index) { return &instancing[index]; }
    // The record is flushed by the next FlushInstancing.
    void QueueFlush(TDxMeshDataInstancing* record);
    int GetFlushQueueCount() const { return static_cast<int>(flushQueue.size()); }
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

    // The program's manager when it is this back end's, else null.
    static TDxMeshManager* Instance();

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
    // Carry what pointed at the records of a moved array to their new places.
    void _MovedMeshData(const TDxMeshData* oldBase, int count);
    void _MovedInstancing(const TDxMeshDataInstancing* oldBase, int count);
    void _MovedMeshes(const TMesh* oldBase, int count);
    // The instances a record's slice holds; -1 past the limits.
    static int32_t _SliceSize(const TDxMeshDataInstancing& record, size_t before);
    // Unloads every mesh data and frees its device objects.
    void _UnloadMeshData();
    // Refuses to move mesh data whose reads are on their way.
    void _CheckNoneLoading(const char* function);

    DArray<TDxMeshDataInstancing, 1> instancing;
    DArray<TDxMeshData, 1> meshData;
    DArray<TMesh, 1> meshes;
    std::vector<TDxMeshDataInstancing*> flushQueue;
    // One matrix and one colour per instance of every record.
    std::vector<TMatrix> instanceMatrices;
    std::vector<std::array<float, 4>> instanceColors;
    IDirect3DDevice9* device = nullptr;
    TDxEffectStateFilter* filter = nullptr;
    TManagerStatistics* counters = nullptr;
};

int __DxMeshManagerLinkAnchor();
