// OverlapBox: the triangles of the collision meshes inside a box, handed to
// the caller's callback (the projected decals gather their geometry so).
#include "ageia/TNxCollisionManager.h"

#include "ageia/TOverlapCallback.h"

bool TNxCollisionManager::OverlapBox(const TMatrix* matrix, TBox box, uint32_t mask, TOverlapTriangleCallback callback,
                                     void* user)
{
    NxScene* scene = _Scene();
    if (!scene)
        return false;
    const NxBox sdkBox = _MakeBox(*matrix, box);
    NxShape* shapes[OverlapShapes] = {};
    const NxU32 found =
        scene->overlapOBBShapes(sdkBox, NX_ALL_SHAPES, OverlapShapes, shapes, nullptr, 0xffffffff, nullptr, false);
    if (found == 0)
        return false;
    // The bounds leave the box's orientation out.
    NxBounds3 bounds;
    bounds.min = NxVec3(sdkBox.center.x - sdkBox.extents.x, sdkBox.center.y - sdkBox.extents.y,
                        sdkBox.center.z - sdkBox.extents.z);
    bounds.max = NxVec3(sdkBox.center.x + sdkBox.extents.x, sdkBox.center.y + sdkBox.extents.y,
                        sdkBox.center.z + sdkBox.extents.z);
    for (NxU32 i = 0; i < found && i < NxU32(OverlapShapes); ++i)
    {
        NxTriangleMeshShape* meshShape = shapes[i]->isTriangleMesh();
        if (!meshShape || (shapes[i]->getGroupsMask().bits0 & mask) == 0 || !callback)
            continue;
        TOverlapCallback report(shapes[i], callback, user);
        meshShape->overlapAABBTriangles(bounds, NX_QUERY_WORLD_SPACE, &report);
    }
    return true;
}
