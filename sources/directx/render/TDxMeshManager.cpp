#include "directx/render/TDxMeshManager.h"

#include "core/system/TrackedMemory.h"
#include "directx/render/DxState.h"
#include "directx/render/TDxEffectStateFilter.h"
#include "directx/render/TDxMeshData.h"
#include "engine/render/TRenderSceneManager.h"

TDxMeshManager::TDxMeshManager() = default;

TDxMeshManager::~TDxMeshManager() {
  for (TDxMeshData *data : meshData)
    TrackedDelete(data);
}

int TDxMeshManager::GetMeshDataCount() {
  return static_cast<int>(meshData.size());
}

TMeshData *TDxMeshManager::GetMeshData(int index) {
  if (index < 0 || index >= GetMeshDataCount())
    return nullptr;
  return meshData[index];
}

TMeshData *TDxMeshManager::CreateMeshData(TName name) {
  TDxMeshData *data = TrackedNew<TDxMeshData>(this);
  data->name = name;
  meshData.push_back(data);
  return data;
}

TMeshData *TDxMeshManager::FindMeshData(TName name) {
  for (TDxMeshData *data : meshData)
    if (data->name == name)
      return data;
  return nullptr;
}

void TDxMeshManager::SetDevice(IDirect3DDevice9 *newDevice,
                               TDxEffectStateFilter *newFilter,
                               TManagerStatistics *newCounters) {
  device = newDevice;
  filter = newFilter;
  counters = newCounters;
}

void TDxMeshManager::CountBatch(int32_t vertices, int32_t faces) {
  TManagerStatistics *target = counters;
  if (!target && g_RenderSceneManager)
    target = &g_RenderSceneManager->counters;
  if (!target)
    return;
  target->vertices += vertices;
  target->faces += faces;
  target->batches += 1;
}

IDirect3DDevice9 *TDxMeshManager::GetDevice() const {
  return device ? device : g_Dx.device;
}

TDxEffectStateFilter *TDxMeshManager::GetFilter() const {
  return filter ? filter : DxEffectStateFilter();
}
