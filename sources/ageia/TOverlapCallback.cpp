/*
 * Turns the SDK's overlap results into calls of a plain callback: one for the shape as a whole,
 * then, for a triangle mesh, one for each valid triangle with its corners and normals. A non-zero
 * answer to any call stops the query.
 */
#include "ageia/TOverlapCallback.h"

#include "ageia/CollisionMeshBytes.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TNxCollisionMesh.h"
#include "ageia/TNxCollisionMeshData.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "ageia/TNxUserTag.h"
#include "platform/physx/NxActor.h"

const TNxCollisionMeshData* TOverlapCallback::_MeshData() const
{
    void* userData = shape->userData;
    if (auto* mesh = TNxUserTag::Find<TNxCollisionMesh>(userData, TNxUserTag::KindCollisionMesh))
        return mesh->pCollisionMeshData;
    // The cast is unchecked; onEvent asks for the data only after the shape has proved to be a
    // triangle mesh.
    if (auto* geometry = TNxUserTag::Find<TNxDynamicsGeometry>(userData, TNxUserTag::KindGeometry))
        return static_cast<const TNxCollisionMeshData*>(geometry->pCollisionData);
    return nullptr;
}

bool TOverlapCallback::onEvent(NxU32 count, NxU32* triangles)
{
    const auto* tag = static_cast<const TNxUserTag*>(shape->getActor().userData);
    TNode* node = TNxCollisionManager::_NodeOfShape(shape);
    // The arguments change meaning between the two kinds of call: here they are the count, node,
    // tag kind and object, later the triangle index, null, the points' address, the normals and
    // the material.
    if (callback(int32_t(count), node, tag ? tag->kind : 0, tag ? tag->object : nullptr, 0, user) != 0)
        return false;
    NxTriangleMeshShape* meshShape = shape->isTriangleMesh();
    if (!meshShape)
        return true;
    const NxTriangleMesh& mesh = meshShape->getTriangleMesh();
    const NxU32 triangleCount = mesh.getCount(0, NX_ARRAY_TRIANGLES);
    // Both arrays are read as tightly packed: triangle 4 uses index words 12 to 14, and vertex 7
    // starts at float 21.
    const auto* indices = static_cast<const NxU32*>(mesh.getBase(0, NX_ARRAY_TRIANGLES));
    const auto* positions = static_cast<const NxF32*>(mesh.getBase(0, NX_ARRAY_VERTICES));
    const TNxCollisionMeshData* data = _MeshData();
    const uint8_t* normals = data ? data->pNormals : nullptr;
    for (NxU32 i = 0; i < count; ++i)
    {
        const NxU32 triangle = triangles[i];
        if (triangle >= triangleCount)
            continue;
        TVector points[3];
        TVector vertexNormals[3];
        for (int corner = 0; corner < 3; ++corner)
        {
            const NxU32 vertex = indices[triangle * 3 + corner];
            const NxF32* position = positions + size_t(vertex) * 3;
            // Corners stay in the mesh's own space; the shape's pose is not applied.
            points[corner] = TVector(position[0], position[1], position[2], 0.0f);
            vertexNormals[corner] = normals ? ReadCollisionNormal(normals, vertex) : TVector(0.0f, 0.0f, 0.0f, 0.0f);
        }
        // Both arrays live on this stack frame, so the callback must copy what it wants to keep.
        if (callback(int32_t(triangle), nullptr, reinterpret_cast<intptr_t>(points), vertexNormals,
                     mesh.getTriangleMaterial(triangle), user) != 0)
            return false;
    }
    return true;
}
