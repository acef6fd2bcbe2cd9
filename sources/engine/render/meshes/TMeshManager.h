#pragma once
// TMeshManager: the manager "Mesh", holding the mesh data records (the
// geometry) and the meshes (render objects on scene nodes that draw mesh
// data), and the per-frame instancing batches.
//
// The back end registers its implementation as ("Mesh", "Dx"). Operations
// it does not offer are fatal "unimplemented"; they are defined here, in the
// header, so that code below this library may call them through the global
// pointer without linking it.
//
// The engine side, which every implementation inherits as it is
// (TMeshManager.cpp): the LOD distance factor (render_mesh_loddistancefactor),
// the current mesh settings that TObjectMeshSettings writes, and the list of
// meshes whose texture matrix animates. The update animates the list; a
// cluster load rebuilds it from every animating mesh and an unload empties
// it. BeginManager registers the cluster listener; an implementation that
// overrides it calls this one.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TMesh;
class TMeshData;
class TNode;
struct TMeshSettings;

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

    void BeginManager() override;
    // Animates the texture matrices of the animated list.
    void UpdateManager(float dt) override;
    void OnClusterLoad() override;
    void OnClusterUnload() override;

    // The animated list. A mesh stands in it when it has a neighbour or is
    // its first entry.
    bool IsAnimated(const TMesh* mesh) const;
    void AddAnimated(TMesh* mesh);
    void RemoveAnimated(TMesh* mesh);

    // Scales every LOD distance.
    float lodDistanceFactor = 1.0f;
    TMesh* pAnimatedFirst = nullptr;
    TMesh* pAnimatedLast = nullptr;
    // The settings of the mesh being drawn, or null.
    const TMeshSettings* pCurrentSettings = nullptr;

private:
    // One mesh's step of the texture animation over t seconds.
    static void _Animate(TMesh* mesh, float t);
};

// The program's "Mesh" manager; null until an implementation registers.
extern TMeshManager* g_MeshManager;
