#pragma once
// TMeshManager: the manager "Mesh", holding the mesh data records (the
// geometry) and the meshes (render objects on scene nodes that draw mesh
// data), and the per-frame instancing batches.
//
// The back end registers its implementation as ("Mesh", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "engine/render/Unimplemented.h"
#include "engine/system/TManager.h"

#include <cstdint>

class TMesh;
class TMeshData;
class TNode;

class TMeshManager : public TManager, public TClusterMethods
{
public:
    virtual int GetMeshDataCount() { UNIMPLEMENTED("TMeshManager::GetMeshDataCount"); }
    virtual TMeshData* GetMeshData(int /*index*/) { UNIMPLEMENTED("TMeshManager::GetMeshData"); }
    // Appends a mesh data record with that name.
    virtual TMeshData* CreateMeshData(TName /*name*/) { UNIMPLEMENTED("TMeshManager::CreateMeshData"); }
    // Null when missing.
    virtual TMeshData* FindMeshData(TName /*name*/) { UNIMPLEMENTED("TMeshManager::FindMeshData"); }
    virtual int GetMeshCount() { UNIMPLEMENTED("TMeshManager::GetMeshCount"); }
    virtual TMesh* GetMesh(int /*index*/) { UNIMPLEMENTED("TMeshManager::GetMesh"); }
    // A new mesh attached to the node.
    virtual TMesh* CreateMesh(TNode* /*node*/) { UNIMPLEMENTED("TMeshManager::CreateMesh"); }
    // The mesh whose node has that name.
    virtual TMesh* FindMeshByNode(TName /*name*/) { UNIMPLEMENTED("TMeshManager::FindMeshByNode"); }
    virtual TMesh* FindMesh(TName /*name*/) { UNIMPLEMENTED("TMeshManager::FindMesh"); }
    // Sizes the per-instance buffers for the instance count of all mesh data.
    virtual void PrepareInstanceBuffers() { UNIMPLEMENTED("TMeshManager::PrepareInstanceBuffers"); }
    // Draws every instancing batch queued this frame and empties the queue.
    virtual void FlushInstancing() { UNIMPLEMENTED("TMeshManager::FlushInstancing"); }
};

// The program's "Mesh" manager; null until an implementation registers.
extern TMeshManager* g_MeshManager;
