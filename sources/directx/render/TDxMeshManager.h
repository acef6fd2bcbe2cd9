#pragma once
// TDxMeshManager: the Direct3D implementation of the "Mesh" manager. It
// holds the mesh data records by name and the device and effect state filter
// they create their buffers on and draw through. The engine side (animated
// texture matrices, LOD factor, cluster listener) is inherited as it is.

#include "core/math/TMatrix.h"
#include "engine/render/TMeshManager.h"
#include "engine/system/TManager.h"
#include "platform/d3d9/D3D9.h"

#include <memory>
#include <vector>

class TDxEffectStateFilter;
class TDxMeshData;

class TDxMeshManager : public TMeshManager {
public:
  TDxMeshManager();
  ~TDxMeshManager() override;

  int GetMeshDataCount() override;
  TMeshData *GetMeshData(int index) override;
  TMeshData *CreateMeshData(TName name) override;
  TMeshData *FindMeshData(TName name) override;

  // The device buffers are made on, the filter draws go through and the
  // draw counters; null takes the device manager's device and filter and
  // the render scene manager's counters.
  void SetDevice(IDirect3DDevice9 *device, TDxEffectStateFilter *filter,
                 TManagerStatistics *counters = nullptr);
  IDirect3DDevice9 *GetDevice() const;
  TDxEffectStateFilter *GetFilter() const;
  // Adds one static-mesh batch of that many vertices and faces.
  void CountBatch(int32_t vertices, int32_t faces);

  // The world matrix of the object being drawn, read by the object matrix
  // parameter.
  TMatrix currentObjectMatrix = TMatrix(1);

private:
  std::vector<TDxMeshData *> meshData;
  IDirect3DDevice9 *device = nullptr;
  TDxEffectStateFilter *filter = nullptr;
  TManagerStatistics *counters = nullptr;
};
