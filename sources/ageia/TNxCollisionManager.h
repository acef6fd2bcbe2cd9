#pragma once
// TNxCollisionManager: the collision queries over the dynamics manager's
// scene, registered as ("Collision", "Nx"). SDK hits lead back to engine
// objects through the tags of shapes ({kind, object}): a collision mesh
// (kind 3) or a body's geometry (kind 2).
//
// Queries run on their caller's thread; the scene's lock keeps them apart
// from a step running on the dynamics worker.

#include "engine/dynamics/TCollisionFilter.h"
#include "engine/dynamics/TCollisionManager.h"
#include "platform/physx/NxScene.h"

// The nearest hit on an enabled node that the filter accepts, among the
// hits of an all-shapes ray.
class TUserRaycastReportFilter : public NxUserRaycastReport
{
public:
    explicit TUserRaycastReportFilter(TCollisionFilter* filter) : pFilter(filter) {}
    bool onHit(const NxRaycastHit& hit) override;

    TCollisionFilter* pFilter;
    int hitCount = 0;
    NxRaycastHit best;
};

class TNxCollisionManager : public TCollisionManager
{
public:
    TNxCollisionManager();
    void UpdateManager(float dt) override { (void)dt; }

    void SetGroupCollision(uint16_t groupA, uint16_t groupB, int enable) override;
    int RaycastExcludingNodes(const TCollisionRay* ray, TCollisionResult* result, TNode** nodes) override;
    int RaycastExcludingNode(const TCollisionRay* ray, TCollisionResult* result, TNode* node) override;
    int Raycast(const TCollisionRay* ray, TCollisionResult* result, TCollisionFilter* filter) override;
    int RaycastClosest(const TCollisionRay* ray, TCollisionResult* result) override;
    int Sphere() override;
    int FindSphereShape(const TVector* centre, float radius, TCollisionResult* result) override;
    int FindBoxShapeExcludingNodes(const TMatrix* matrix, TBox box, TCollisionResult* result,
                                   TNode** nodes) override;
    int FindBoxShapeExcludingNode(const TMatrix* matrix, TBox box, TCollisionResult* result, TNode* node) override;
    int FindBoxShapeFiltered(const TMatrix* matrix, TBox box, TCollisionResult* result,
                             TCollisionFilter* filter) override;
    int FindBoxShape(const TMatrix* matrix, TBox box, TCollisionResult* result) override;
    int Capsule() override;
    int FindCapsuleShape(const TCollisionCapsule* capsule, TCollisionResult* result) override;
    int QueueRaycast(const TCollisionRay* ray, TCollisionResult* result) override;
    void ExecuteQueries() override;
    bool FinishQueries(int wait) override;
    bool CheckSphere(const TVector* centre, float radius, uint32_t mask) override;
    bool CheckBox(const TMatrix* matrix, TBox box, uint32_t mask) override;
    bool CheckCapsule(const TCollisionCapsule* capsule, uint32_t mask) override;

    // Fills hit, point, normal, (u, v, 0, 1) and the collision mesh and
    // geometry fields from an SDK hit.
    static void _FillResult(const NxRaycastHit& hit, TCollisionResult* result);
    // The node of the engine object behind a shape's tag, or null.
    static TNode* _NodeOfShape(const NxShape* shape);
    // The SDK box of a matrix and a box: the box's centre moved (not turned)
    // by the matrix's translation, half its size, the matrix's rotation.
    static NxBox _MakeBox(const TMatrix& matrix, const TBox& box);

private:
    // The dynamics manager's scene, or null before it is made.
    static NxScene* _Scene();

    // The groups mask shared by every queued ray.
    NxGroupsMask queuedMask;
};

// The registration result of ("Collision", "Nx"); referencing it keeps the
// manager in the program.
int __CollisionManagerLinkAnchor();
