#pragma once
// TDxDynamicMeshManager: the dynamic mesh manager of the back end, registered
// as ("DynamicMesh", "Dx"). Its dynamic meshes live in a fixed table of 32
// records from creation until the manager goes; deleting one unloads it but
// its record is not reused. Creating or deleting while the manager system is
// locked is fatal.

#include "directx/render/meshes/TDxDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/system/managers/TManager.h"
#include "platform/d3d9/D3D9.h"

#include <optional>

class TDxEffectStateFilter;

class TDxDynamicMeshManager : public TDynamicMeshManager
{
public:
    static constexpr int MaxMeshes = 32;

    TDxDynamicMeshManager();
    ~TDxDynamicMeshManager() override;

    // Unloads every dynamic mesh, so no buffer outlives the device.
    void EndManager() override;

    int GetDynamicMeshDataCount() override { return count; }
    TDynamicMeshData* GetDynamicMeshData(int index) override;
    // The description is not read: the owner sets the format afterwards.
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription* description) override;
    void DeleteMeshData(TDynamicMeshData* data) override;

    // The device buffers are made on, the filter draws go through and the
    // draw counters; null takes the device manager's device and filter and
    // the render scene manager's counters.
    void SetDevice(IDirect3DDevice9* device, TDxEffectStateFilter* filter, TManagerStatistics* counters = nullptr);
    IDirect3DDevice9* GetDevice() const;
    TDxEffectStateFilter* GetFilter() const;
    // Adds one dynamic-mesh batch of that many vertices and faces.
    void CountBatch(int32_t vertices, int32_t faces);

private:
    std::optional<TDxDynamicMeshData> table[MaxMeshes];
    int count = 0;
    IDirect3DDevice9* device = nullptr;
    TDxEffectStateFilter* filter = nullptr;
    TManagerStatistics* counters = nullptr;
};

int __DxDynamicMeshManagerLinkAnchor();
