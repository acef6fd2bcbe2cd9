#include "platform/physx/TBulletMeshes.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>

#include <cmath>

namespace {

// Signed volume and centroid by tetrahedra from the origin; an open or flat
// mesh falls back to its bounding box.
TMeshVolume MeasureVolume(const TCookedMesh& mesh)
{
    TMeshVolume result;
    double volume = 0, cx = 0, cy = 0, cz = 0;
    const float* p = mesh.positions.data();
    for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
    {
        const float* a = p + 3 * mesh.indices[3 * t];
        const float* b = p + 3 * mesh.indices[3 * t + 1];
        const float* c = p + 3 * mesh.indices[3 * t + 2];
        double v = (a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                    a[1] * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                    a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                   6.0;
        volume += v;
        cx += v * (a[0] + b[0] + c[0]) / 4.0;
        cy += v * (a[1] + b[1] + c[1]) / 4.0;
        cz += v * (a[2] + b[2] + c[2]) / 4.0;
    }
    if (std::fabs(volume) > 1e-9)
    {
        result.volume = float(std::fabs(volume));
        result.centre[0] = float(cx / volume);
        result.centre[1] = float(cy / volume);
        result.centre[2] = float(cz / volume);
        return result;
    }
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
        for (int axis = 0; axis < 3; ++axis)
        {
            low[axis] = std::fmin(low[axis], p[3 * v + axis]);
            high[axis] = std::fmax(high[axis], p[3 * v + axis]);
        }
    result.volume = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        result.volume *= std::fmax(high[axis] - low[axis], 0.0f);
        result.centre[axis] = (low[axis] + high[axis]) / 2;
    }
    return result;
}

NxU32 CountOf(const TCookedMesh& mesh, NxInternalArray array, bool convex)
{
    if (array == NX_ARRAY_VERTICES || (convex && array == NX_ARRAY_HULL_VERTICES))
        return mesh.VertexCount();
    if (array == NX_ARRAY_TRIANGLES)
        return mesh.TriangleCount();
    return 0;
}

const void* BaseOf(const TCookedMesh& mesh, NxInternalArray array, bool convex)
{
    if (array == NX_ARRAY_VERTICES || (convex && array == NX_ARRAY_HULL_VERTICES))
        return mesh.positions.data();
    if (array == NX_ARRAY_TRIANGLES)
        return mesh.indices.data();
    return nullptr;
}

NxU32 StrideOf(NxInternalArray array, bool convex)
{
    if (array == NX_ARRAY_VERTICES || array == NX_ARRAY_TRIANGLES || (convex && array == NX_ARRAY_HULL_VERTICES))
        return 12;
    return 0;
}

}  // namespace

TBulletConvexMesh::TBulletConvexMesh(TCookedMesh data) : mesh(std::move(data)), volume(MeasureVolume(mesh)) {}

NxU32 TBulletConvexMesh::getCount(NxU32, NxInternalArray array) const { return CountOf(mesh, array, true); }
const void* TBulletConvexMesh::getBase(NxU32, NxInternalArray array) const { return BaseOf(mesh, array, true); }
NxU32 TBulletConvexMesh::getStride(NxU32, NxInternalArray array) const { return StrideOf(array, true); }

std::unique_ptr<btCollisionShape> TBulletConvexMesh::CreateShape() const
{
    return std::make_unique<btConvexHullShape>(mesh.positions.data(), int(mesh.VertexCount()), 12);
}

TBulletTriangleMesh::TBulletTriangleMesh(TCookedMesh data) : mesh(std::move(data)), volume(MeasureVolume(mesh))
{
    btIndexedMesh part;
    part.m_numTriangles = int(mesh.TriangleCount());
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
    part.m_triangleIndexStride = 12;
    part.m_numVertices = int(mesh.VertexCount());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.positions.data());
    part.m_vertexStride = 12;
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    arrays = std::make_unique<btTriangleIndexVertexArray>();
    arrays->addIndexedMesh(part, PHY_INTEGER);
}

TBulletTriangleMesh::~TBulletTriangleMesh() = default;

NxU32 TBulletTriangleMesh::getCount(NxU32, NxInternalArray array) const { return CountOf(mesh, array, false); }
const void* TBulletTriangleMesh::getBase(NxU32, NxInternalArray array) const { return BaseOf(mesh, array, false); }
NxU32 TBulletTriangleMesh::getStride(NxU32, NxInternalArray array) const { return StrideOf(array, false); }

NxU16 TBulletTriangleMesh::getTriangleMaterial(NxU32 triangle) const
{
    return triangle < mesh.materials.size() ? mesh.materials[triangle] : 0;
}

std::unique_ptr<btCollisionShape> TBulletTriangleMesh::CreateShape(bool moving)
{
    if (moving)
    {
        auto shape = std::make_unique<btGImpactMeshShape>(arrays.get());
        shape->updateBound();
        return shape;
    }
    if (!tree)
        tree = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
    // Each SDK shape gets its own wrapper, so that it carries its own user
    // pointer, while the tree is built once.
    return std::make_unique<btScaledBvhTriangleMeshShape>(tree.get(), btVector3(1, 1, 1));
}
