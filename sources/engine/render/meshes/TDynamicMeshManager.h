#pragma once
// TDynamicMeshManager: the manager "DynamicMesh", holding meshes whose
// vertices the caller fills again every frame (decals, particles, trails).
//
// The back end registers its implementation as ("DynamicMesh", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TDynamicMeshData;
class TDynamicMeshDescription;

class TDynamicMeshManager : public TManager
{
public:
    virtual int GetDynamicMeshDataCount() { UNIMPLEMENTED("TDynamicMeshManager::GetDynamicMeshDataCount"); }
    virtual TDynamicMeshData* GetDynamicMeshData(int /*index*/)
    {
        UNIMPLEMENTED("TDynamicMeshManager::GetDynamicMeshData");
    }
    virtual TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription* /*description*/)
    {
        UNIMPLEMENTED("TDynamicMeshManager::CreateMeshData");
    }
    virtual void DeleteMeshData(TDynamicMeshData* /*data*/) { UNIMPLEMENTED("TDynamicMeshManager::DeleteMeshData"); }
};

// The program's "DynamicMesh" manager; null until an implementation registers.
extern TDynamicMeshManager* g_DynamicMeshManager;
