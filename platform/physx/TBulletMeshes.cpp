/*
 * Wraps cooked triangle data as SDK mesh objects and builds Bullet shapes from it. Mass properties
 * are measured once, at construction, from the mesh's own copy of the data. A convex mesh hands
 * its points to a new hull for each shape, while a triangle mesh describes its arrays to Bullet
 * once and lets its shapes share them. Those shapes read the mesh's memory, so the mesh has to
 * outlive them.
 */
#include "platform/physx/TBulletMeshes.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>

#include <cmath>

namespace {

// Volume, centroid and covariance by tetrahedra from the origin; an open or
// flat mesh falls back to its bounding box.
TMeshVolume MeasureVolume(const TCookedMesh& mesh)
{
    TMeshVolume result;
    // Sums run in double because signed tetrahedra far from the origin largely cancel, which would
    // cost a float its precision.
    double volume = 0, centre[3] = {0, 0, 0}, covariance[3][3] = {};
    const float* p = mesh.positions.data();
    for (uint32_t t = 0; t < mesh.TriangleCount(); ++t)
    {
        const float* corner[3] = {p + 3 * mesh.indices[3 * t], p + 3 * mesh.indices[3 * t + 1],
                                  p + 3 * mesh.indices[3 * t + 2]};
        const float *a = corner[0], *b = corner[1], *c = corner[2];
        // The triple product a . (b x c), six times the tetrahedron's signed volume. Corners
        // (1,0,0), (0,1,0), (0,0,1) give 1, so a volume of 1/6 and a centroid sum of 1/24 per
        // axis, which divides out to 1/4.
        double det = a[0] * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                     a[1] * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                     a[2] * (double(b[0]) * c[1] - double(b[1]) * c[0]);
        volume += det / 6;
        for (int axis = 0; axis < 3; ++axis)
            centre[axis] += det / 24 * (a[axis] + b[axis] + c[axis]);
        // The covariance of the tetrahedron (origin, a, b, c).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // The integral of x_i x_j over the tetrahedron is det / 120 times this sum;
                // products of a corner with itself count twice, and the origin corner adds
                // nothing.
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        sum += double(corner[k][i]) * corner[l][j] * (k == l ? 2 : 1);
                covariance[i][j] += det / 120 * sum;
            }
    }
    // Near zero the signed parts have cancelled or the mesh is flat, and the divisions below would
    // blow up.
    if (std::fabs(volume) > 1e-9)
    {
        result.volume = float(std::fabs(volume));
        // Dividing by the signed volume, not its absolute value, cancels the sign, so a mesh wound
        // inside out gets the same centre and covariance.
        double c[3] = {centre[0] / volume, centre[1] / volume, centre[2] / volume};
        double shifted[3][3];
        // Moves the covariance from the origin to the centroid and makes it per unit mass.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                shifted[i][j] = covariance[i][j] / volume - c[i] * c[j];
        // Inertia is trace x identity - covariance: the xx entry becomes the yy and zz spreads
        // added, and the off-diagonal entries change sign.
        double trace = shifted[0][0] + shifted[1][1] + shifted[2][2];
        for (int i = 0; i < 3; ++i)
        {
            result.centre[i] = float(c[i]);
            for (int j = 0; j < 3; ++j)
                result.inertia[i][j] = float((i == j ? trace : 0) - shifted[i][j]);
        }
        return result;
    }
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t v = 0; v < mesh.VertexCount(); ++v)
        for (int axis = 0; axis < 3; ++axis)
        {
            low[axis] = std::fmin(low[axis], p[3 * v + axis]);
            high[axis] = std::fmax(high[axis], p[3 * v + axis]);
        }
    float size[3];
    // A flat mesh has one zero size, so its volume stays 0 while its centre and inertia are still
    // filled in.
    result.volume = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        size[axis] = std::fmax(high[axis] - low[axis], 0.0f);
        result.volume *= size[axis];
        result.centre[axis] = (low[axis] + high[axis]) / 2;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // A solid box's inertia about an axis comes from the two other sizes: for sizes 2, 4, 6
        // the x entry is (16 + 36) / 12 = 4.33. Off-diagonal entries keep their zeros.
        float a = size[(axis + 1) % 3], b = size[(axis + 2) % 3];
        result.inertia[axis][axis] = (a * a + b * b) / 12;
    }
    return result;
}

// CountOf, BaseOf and StrideOf must accept the same arrays, or a caller would get a count without
// a base. An array not offered here gives 0 or null.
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
    // Three 4-byte values per element, floats for a vertex and indices for a triangle.
    if (array == NX_ARRAY_VERTICES || array == NX_ARRAY_TRIANGLES || (convex && array == NX_ARRAY_HULL_VERTICES))
        return 12;
    return 0;
}

}  // namespace

// The volume is measured from the member, since data has been moved from by then; this relies on
// mesh being declared before volume.
TBulletConvexMesh::TBulletConvexMesh(TCookedMesh data) : mesh(std::move(data)), volume(MeasureVolume(mesh)) {}

// The submesh number is ignored, as the data forms a single mesh.
NxU32 TBulletConvexMesh::getCount(NxU32, NxInternalArray array) const { return CountOf(mesh, array, true); }
const void* TBulletConvexMesh::getBase(NxU32, NxInternalArray array) const { return BaseOf(mesh, array, true); }
NxU32 TBulletConvexMesh::getStride(NxU32, NxInternalArray array) const { return StrideOf(array, true); }

std::unique_ptr<btCollisionShape> TBulletConvexMesh::CreateShape() const
{
    return std::make_unique<btConvexHullShape>(mesh.positions.data(), int(mesh.VertexCount()), 12);
}

TBulletTriangleMesh::TBulletTriangleMesh(TCookedMesh data) : mesh(std::move(data)), volume(MeasureVolume(mesh))
{
    // Bullet keeps these pointers and copies nothing, so the mesh's arrays must not be resized or
    // replaced while the object lives.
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

// Defined here because the header only forward-declares the Bullet types that the unique pointers
// delete.
TBulletTriangleMesh::~TBulletTriangleMesh() = default;

NxU32 TBulletTriangleMesh::getCount(NxU32, NxInternalArray array) const { return CountOf(mesh, array, false); }
const void* TBulletTriangleMesh::getBase(NxU32, NxInternalArray array) const { return BaseOf(mesh, array, false); }
NxU32 TBulletTriangleMesh::getStride(NxU32, NxInternalArray array) const { return StrideOf(array, false); }

NxU16 TBulletTriangleMesh::getTriangleMaterial(NxU32 triangle) const
{
    // A triangle without a material entry, as in a mesh cooked without materials, falls back to
    // material 0.
    return triangle < mesh.materials.size() ? mesh.materials[triangle] : 0;
}

std::unique_ptr<btCollisionShape> TBulletTriangleMesh::CreateShape(bool moving)
{
    if (moving)
    {
        // Each moving shape is a GImpact shape of its own over the shared arrays; its bounds must
        // be updated before it is used for collision.
        auto shape = std::make_unique<btGImpactMeshShape>(arrays.get());
        shape->updateBound();
        return shape;
    }
    // Built on the first request for a non-moving shape, so a mesh used only by moving actors
    // never pays for the tree.
    if (!tree)
        tree = std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true);
    // Each SDK shape gets its own wrapper, so that it carries its own user
    // pointer, while the tree is built once.
    return std::make_unique<btScaledBvhTriangleMeshShape>(tree.get(), btVector3(1, 1, 1));
}
