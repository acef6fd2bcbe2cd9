#pragma once
// TNxCollisionMeshData: collision mesh data over the physics SDK (class type
// 64). Loading reads the cooked mesh of the resource's bytes through a
// TNxStream into an SDK mesh of the dynamics manager's SDK and points at the
// vertex normals that follow it; unloading releases the SDK mesh. Bytes
// that do not hold together leave the data loaded without an SDK mesh (one
// log line): the shapes and actors that would use it are not made.

#include "engine/dynamics/TCollisionMeshData.h"
#include "platform/physx/NxMesh.h"

#include <cstdint>

class TClassDescription;

class TNxCollisionMeshData : public TCollisionMeshData
{
public:
    int OnResourceLoad() override;
    int OnResourceUnload() override;

    NxConvexMesh* GetConvexMesh() const
    {
        return dataType == TypeConvex ? static_cast<NxConvexMesh*>(pMesh) : nullptr;
    }
    NxTriangleMesh* GetTriangleMesh() const
    {
        return dataType == TypeTriangles ? static_cast<NxTriangleMesh*>(pMesh) : nullptr;
    }
    // The resource's name for log lines.
    const char* GetNameText() const;
    // Forgets what a loaded image's record may carry from its writer: no SDK
    // mesh, no normals.
    void __ClearRunTime();

    static TClassDescription& GetDescription();

    int32_t dataType = 0;
    int32_t cookedSize = 0;
    // The convex or triangle mesh of the data type; null while unloaded.
    void* pMesh = nullptr;
    int32_t reserved = 0;
    // The vertex normals inside the resource's bytes (ReadCollisionNormal);
    // null while unloaded and for convex meshes.
    const uint8_t* pNormals = nullptr;
};
