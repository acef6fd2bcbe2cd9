#pragma once
// TOverlapCallback: the SDK report of OverlapBox for one triangle-mesh shape.
// For every batch of triangle indices the SDK reports, it calls the caller's
// callback once with the batch's size, the node and the tag of the shape's
// actor, then once per triangle with its corners in the mesh's local space,
// its vertex normals and its material. A nonzero answer of the callback ends
// the reports of this shape.

#include "engine/dynamics/TCollisionManager.h"
#include "platform/physx/NxShape.h"

class TNxCollisionMeshData;

class TOverlapCallback : public NxUserEntityReport<NxU32>
{
public:
    TOverlapCallback(NxShape* searched, TOverlapTriangleCallback triangleCallback, void* userValue)
        : shape(searched), callback(triangleCallback), user(userValue)
    {
    }
    bool onEvent(NxU32 count, NxU32* triangles) override;

    NxShape* shape;
    TOverlapTriangleCallback callback;
    void* user;

private:
    // The mesh data behind the shape's tag (a collision mesh's, or a body
    // geometry's), or null.
    const TNxCollisionMeshData* _MeshData() const;
};
