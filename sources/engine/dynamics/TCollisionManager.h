#pragma once
// TCollisionManager: the manager "Collision", the scene queries against
// everything that collides (the static collision meshes and the shapes of
// the dynamics bodies). The physics back end registers its implementation
// as ("Collision", "Nx").
//
// Queries answer 1 when they found something and 0 otherwise; a query that
// finds nothing leaves the result as it was (callers clear its hit field).

#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/system/managers/TManager.h"

#include <cmath>
#include <cstdint>

class TCollisionFilter;
class TCollisionMesh;
class TCollisionMeshData;
class TDynamicsGeometry;
class TNode;

// A ray: origin, a word that is not read, a unit direction and the
// maximum distance.
struct TCollisionRay
{
    // The ray from start to end: origin = start (its four floats), the unit
    // direction towards end and the distance |end - start|. Equal points
    // give direction 0 and distance 0.
    void SetFromPoints(const TVector& end, const TVector& start)
    {
        origin[0] = start.x;
        origin[1] = start.y;
        origin[2] = start.z;
        unused = start.w;
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        const float dz = end.z - start.z;
        distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float scale = distance > 0.0f ? 1.0f / distance : 0.0f;
        direction[0] = dx * scale;
        direction[1] = dy * scale;
        direction[2] = dz * scale;
    }

    float origin[3];
    float unused;
    float direction[3];
    float distance;
};
static_assert(sizeof(TCollisionRay) == 32, "a ray is eight floats");

// What a query found. The mask is an input: the collision groups the query
// considers (see each operation).
struct TCollisionResult
{
    uint32_t mask;
    int32_t hit;
    TVector point;
    TVector normal;
    // (u, v, 0, 1): the barycentric coordinates of the hit on its triangle.
    TVector surface;
    TCollisionMesh* pCollisionMesh;
    TDynamicsGeometry* pGeometry;
};

// The two end points of a segment and the radius around it.
struct TCollisionCapsule
{
    float start[3];
    float radius;
    float end[3];
};

// The triangle callback of OverlapBox, called in two roles with the caller's
// user value last; a nonzero answer ends the reports of the current mesh:
//   per batch of a mesh's triangles: (triangle count, the mesh's node, its
//       tag kind, its tag object, 0, user);
//   per triangle: (triangle index, null, points, normals, material, user),
//       where kindOrPoints points at the three corners (TVector, w = 0) in
//       the mesh's local space and objectOrNormals at their three vertex
//       normals (TVector, w = 0), and material is the triangle's 16-bit
//       material index.
using TOverlapTriangleCallback = int (*)(int32_t value, TNode* node, intptr_t kindOrPoints,
                                         const void* objectOrNormals, uint32_t material, void* user);

class TCollisionManager : public TManager
{
public:
    // The level's collision mesh data and collision meshes.
    virtual int GetCollisionMeshDataCount() = 0;
    // No bounds check.
    virtual TCollisionMeshData* GetCollisionMeshData(int index) = 0;
    virtual TCollisionMeshData* CreateCollisionMeshData() = 0;
    virtual int GetCollisionMeshCount() = 0;
    // No bounds check.
    virtual TCollisionMesh* GetCollisionMesh(int index) = 0;
    // A new collision mesh of the data on the node; with bodyFlag set and a
    // dynamics body on the node or an ancestor, it becomes a geometry of the
    // nearest such body instead of static collision.
    virtual TCollisionMesh* CreateCollisionMesh(TNode* node, TCollisionMeshData* data, int bodyFlag) = 0;
    // Whether the static actors of two meshes collide with each other.
    virtual void EnableMeshPairCollision(TCollisionMesh* a, TCollisionMesh* b, int enable) = 0;

    // The collision flag of two 16-bit collision groups.
    virtual void SetGroupCollision(uint16_t groupA, uint16_t groupB, int enable) = 0;

    // The nearest hit whose object is below none of the null-terminated
    // nodes (objects on the nodes themselves are kept).
    virtual int RaycastExcludingNodes(const TCollisionRay* ray, TCollisionResult* result, TNode** nodes) = 0;
    // The nearest hit whose object is not below the node.
    virtual int RaycastExcludingNode(const TCollisionRay* ray, TCollisionResult* result, TNode* node) = 0;
    // The nearest hit on an enabled node that the filter accepts; the
    // result's mask is the first word of the rays' groups mask.
    virtual int Raycast(const TCollisionRay* ray, TCollisionResult* result, TCollisionFilter* filter) = 0;
    // The nearest hit of any shape the result's groups mask passes.
    virtual int RaycastClosest(const TCollisionRay* ray, TCollisionResult* result) = 0;
    virtual int Sphere() = 0;
    // One shape overlapping the sphere among the collision groups of the
    // result's mask; writes only the collision mesh field.
    virtual int FindSphereShape(const TVector* centre, float radius, TCollisionResult* result) = 0;
    virtual int FindBoxShapeExcludingNodes(const TMatrix* matrix, TBox box, TCollisionResult* result,
                                           TNode** nodes) = 0;
    virtual int FindBoxShapeExcludingNode(const TMatrix* matrix, TBox box, TCollisionResult* result,
                                          TNode* node) = 0;
    // The first of up to 32 shapes overlapping the box (result's mask as the
    // groups mask) whose node the filter accepts.
    virtual int FindBoxShapeFiltered(const TMatrix* matrix, TBox box, TCollisionResult* result,
                                     TCollisionFilter* filter) = 0;
    // One shape overlapping the box among the collision groups of the
    // result's mask.
    virtual int FindBoxShape(const TMatrix* matrix, TBox box, TCollisionResult* result) = 0;
    virtual int Capsule() = 0;
    // One shape overlapping the capsule; the result's mask is the groups
    // mask.
    virtual int FindCapsuleShape(const TCollisionCapsule* capsule, TCollisionResult* result) = 0;
    // Queues a closest-hit ray; the result is filled when the batch runs.
    // Answers whether the ray was taken.
    virtual int QueueRaycast(const TCollisionRay* ray, TCollisionResult* result) = 0;
    virtual void ExecuteQueries() = 0;
    // Whether every executed ray has been answered; waits when wait is
    // nonzero.
    virtual bool FinishQueries(int wait) = 0;
    // Whether any shape of the collision groups in mask overlaps.
    virtual bool CheckSphere(const TVector* centre, float radius, uint32_t mask) = 0;
    // Hands the triangles of the collision meshes (of a groups mask sharing
    // a bit with mask) inside the box to the callback; answers whether any
    // shape at all overlapped the box.
    virtual bool OverlapBox(const TMatrix* matrix, TBox box, uint32_t mask, TOverlapTriangleCallback callback,
                            void* user) = 0;
    virtual bool CheckBox(const TMatrix* matrix, TBox box, uint32_t mask) = 0;
    virtual bool CheckCapsule(const TCollisionCapsule* capsule, uint32_t mask) = 0;
};

// The program's "Collision" manager; null until an implementation registers.
inline TCollisionManager* g_CollisionManager = nullptr;
