#include "directx/render/TDxMeshManager.h"

#include "core/system/TrackedMemory.h"
#include "directx/render/DxState.h"
#include "directx/render/TDxEffectStateFilter.h"
#include "directx/render/TDxMeshData.h"

TDxMeshManager::TDxMeshManager() = default;

TDxMeshManager::~TDxMeshManager()
{
    for (TDxMeshData* data : meshData)
        TrackedDelete(data);
}

int TDxMeshManager::GetMeshDataCount() { return static_cast<int>(meshData.size()); }

TMeshData* TDxMeshManager::GetMeshData(int index)
{
    if (index < 0 || index >= GetMeshDataCount())
        return nullptr;
    return meshData[index];
}

TMeshData* TDxMeshManager::CreateMeshData(TName name)
{
    TDxMeshData* data = TrackedNew<TDxMeshData>(this);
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

void TDxMeshManager::SetDevice(IDirect3DDevice9* newDevice, TDxEffectStateFilter* newFilter)
{
    device = newDevice;
    filter = newFilter;
}

IDirect3DDevice9* TDxMeshManager::GetDevice() const { return device ? device : g_Dx.device; }

TDxEffectStateFilter* TDxMeshManager::GetFilter() const { return filter ? filter : DxEffectStateFilter(); }
