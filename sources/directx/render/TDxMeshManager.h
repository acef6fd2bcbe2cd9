#pragma once
// TDxMeshManager: the Direct3D implementation of the "Mesh" manager. It
// holds the mesh data records by name and the device and effect state filter
// they create their buffers on and draw through. The engine side (animated
// texture matrices, LOD factor, cluster listener) is inherited as it is.

#include "core/math/TMatrix.h"
#include "engine/render/TMeshManager.h"
#include "platform/d3d9/D3D9.h"

#include <memory>
#include <vector>

class TDxEffectStateFilter;
class TDxMeshData;

class TDxMeshManager : public TMeshManager
{
public:
    TDxMeshManager();
    ~TDxMeshManager() override;

    int GetMeshDataCount() override;
    TMeshData* GetMeshData(int index) override;
    TMeshData* CreateMeshData(TName name) override;
    TMeshData* FindMeshData(TName name) override;

    // The device buffers are made on and the filter draws go through; null
    // takes the device manager's.
    void SetDevice(IDirect3DDevice9* device, TDxEffectStateFilter* filter);
    IDirect3DDevice9* GetDevice() const;
    TDxEffectStateFilter* GetFilter() const;

    // The world matrix of the object being drawn, read by the object matrix
    // parameter.
    TMatrix currentObjectMatrix = TMatrix(1);

private:
    std::vector<TDxMeshData*> meshData;
    IDirect3DDevice9* device = nullptr;
    TDxEffectStateFilter* filter = nullptr;
};
