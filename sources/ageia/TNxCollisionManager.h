#pragma once
// TNxCollisionManager: the collision queries over the dynamics manager's
// scene, registered as ("Collision", "Nx"). SDK hits lead back to engine
// objects through the tags of shapes ({kind, object}): a collision mesh
// (kind 3) or a body's geometry (kind 2).
//
// Queries run on their caller's thread; the scene's lock keeps them apart
// from a step running on the dynamics worker.
//
// The manager also holds the level's collision mesh data (type 64) and
// collision meshes (type 65), and keeps the meshes' static actors in step
// with cluster loads, saved states and its own end. Its cluster listener
// must hear a load after the dynamics manager's, which makes a fresh scene
// then: BeginManager says so when the dynamics manager has not begun first.

#include "ageia/TNxCollisionMesh.h"
#include "ageia/TNxCollisionMeshData.h"
#include "ageia/TStableArray.h"
#include "core/cluster/TClusterMethods.h"
#include "engine/dynamics/TCollisionFilter.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/system/state/TStateMethods.h"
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

class TNxCollisionManager : public TCollisionManager, public TClusterMethods, public TStateMethods
{
public:
    // Element limits of the reserved arrays.
    static constexpr int32_t MaxMeshData = 65536;
    static constexpr int32_t MaxMeshes = 65536;
    // Shapes OverlapBox looks at.
    static constexpr int OverlapShapes = 128;

    TNxCollisionManager();
    ~TNxCollisionManager() override;
    void UpdateManager(float dt) override { (void)dt; }
    void BeginManager() override;
    void EndManager() override;

    // TClusterManager.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // TClusterMethods: actors for the enabled nodes' meshes at a load, none
    // at an unload.
    void OnClusterUnload() override;
    void OnClusterLoad() override;

    // TStateMethods: pass 4 of a load puts the actors in step with the nodes.
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    int GetCollisionMeshDataCount() override { return meshData.Count(); }
    TCollisionMeshData* GetCollisionMeshData(int index) override { return &meshData[index]; }
    TCollisionMeshData* CreateCollisionMeshData() override;
    int GetCollisionMeshCount() override { return meshes.Count(); }
    TCollisionMesh* GetCollisionMesh(int index) override { return &meshes[index]; }
    TCollisionMesh* CreateCollisionMesh(TNode* node, TCollisionMeshData* data, int bodyFlag) override;
    void EnableMeshPairCollision(TCollisionMesh* a, TCollisionMesh* b, int enable) override;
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
    bool OverlapBox(const TMatrix* matrix, TBox box, uint32_t mask, TOverlapTriangleCallback callback,
                    void* user) override;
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

    // Releases every static actor (the dynamics manager calls it before it
    // releases a scene).
    void __ReleaseActors();

private:
    // The dynamics manager's scene, or null before it is made.
    static NxScene* _Scene();

    // Records of an image adopted since the last load get their run-time
    // fields cleared (after relocation).
    void _PrepareLoaded();

    // The groups mask shared by every queued ray.
    NxGroupsMask queuedMask;
    TStableArray<TNxCollisionMeshData, MaxMeshData> meshData;
    TStableArray<TNxCollisionMesh, MaxMeshes> meshes;
    static constexpr int PrepareMeshData = 1;
    static constexpr int PrepareMeshes = 2;
    int unprepared = 0;
};

// Has the program's collision manager (g_CollisionManager, when it is a
// TNxCollisionManager) release its static actors: the dynamics manager calls
// it before it releases a scene, so that no mesh keeps an actor of it.
void __ReleaseCollisionActors();

// The registration result of ("Collision", "Nx"); referencing it keeps the
// manager in the program.
int __CollisionManagerLinkAnchor();
