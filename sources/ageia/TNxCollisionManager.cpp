/*
 * Answers the engine's collision questions by turning its rays, boxes, spheres and capsules into
 * SDK shapes and asking the dynamics manager's current scene. Immediate queries return 1 or true
 * on a hit and 0 or false on a miss or without a scene; hits are mapped back to engine objects
 * through the tags in the SDK's user data. Queued raycasts take another path: QueueRaycast, then
 * ExecuteQueries, then FinishQueries. The result record is also an input, since its mask must be
 * set before a query that takes one.
 */
#include "ageia/TNxCollisionManager.h"

#include "ageia/TNxDynamicsManager.h"
#include "ageia/TNxUserTag.h"
#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

namespace {

// The program's collision manager, registered as ("Collision", "Nx").
struct TCollisionManagerInstance
{
    // Comes before registered because members are constructed in declaration order and
    // registration takes this object's address.
    TNxCollisionManager manager;
    int registered;
    TCollisionManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Collision", "Nx", &g_CollisionManager, &manager))
    {
    }
    ~TCollisionManagerInstance()
    {
        // The global is cleared only while it still points here, so another manager put in its
        // place is left alone.
        if (g_CollisionManager == &manager)
            g_CollisionManager = nullptr;
    }
};

TCollisionManagerInstance s_CollisionManager;

NxRay MakeRay(const TCollisionRay& ray)
{
    NxRay sdkRay;
    sdkRay.orig = NxVec3(ray.origin[0], ray.origin[1], ray.origin[2]);
    // The direction is passed on as given; the SDK expects unit length, and ray distances are
    // measured along it.
    sdkRay.dir = NxVec3(ray.direction[0], ray.direction[1], ray.direction[2]);
    return sdkRay;
}

// The first word of a groups mask; the others stay 0.
NxGroupsMask MakeGroupsMask(uint32_t mask)
{
    NxGroupsMask groupsMask;
    groupsMask.bits0 = mask;
    return groupsMask;
}

NxCapsule MakeCapsule(const TCollisionCapsule& capsule)
{
    NxCapsule sdkCapsule;
    sdkCapsule.p0 = NxVec3(capsule.start[0], capsule.start[1], capsule.start[2]);
    sdkCapsule.p1 = NxVec3(capsule.end[0], capsule.end[1], capsule.end[2]);
    sdkCapsule.radius = capsule.radius;
    return sdkCapsule;
}

NxSphere MakeSphere(const TVector& centre, float radius)
{
    NxSphere sphere;
    sphere.center = NxVec3(centre.x, centre.y, centre.z);
    sphere.radius = radius;
    return sphere;
}

// Only a collision mesh's tag gives the collision mesh field an object.
void TakeCollisionMesh(const NxShape* shape, TCollisionResult* result)
{
    // A shape with another tag gives null here although the query still reports a hit, so callers
    // must go by the return value.
    result->pCollisionMesh = TNxUserTag::Find<TCollisionMesh>(shape->userData, TNxUserTag::KindCollisionMesh);
}

} // namespace

int __CollisionManagerLinkAnchor()
{
    return s_CollisionManager.registered;
}

// Keeps the nearest acceptable hit of a cast that reports shapes in no promised order. Shapes
// without a node, with a disabled node or refused by the filter (Filter returning true) are passed
// over. hitCount counts improvements, not hits: distances 9, 4, 6 leave best at 4 and hitCount at
// 2.
bool TUserRaycastReportFilter::onHit(const NxRaycastHit& hit)
{
    TNode* node = TNxCollisionManager::_NodeOfShape(hit.shape);
    if (node && node->IsEnabled() && !(pFilter && pFilter->Filter(node, &hit)) &&
        (hitCount == 0 || hit.distance < best.distance))
    {
        best = hit;
        ++hitCount;
    }
    // True asks for further hits; stopping here could miss a nearer one.
    return true;
}

TNxCollisionManager::TNxCollisionManager()
{
    flags = 0;
    // Without a cluster the two mesh types are not registered with it by this constructor.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TNxCollisionMeshData::GetDescription());
        g_Cluster->AddManager(this, &TNxCollisionMesh::GetDescription());
    }
}

// Looked up on each call, so a scene made or replaced later is picked up. The static cast relies
// on the global manager being the Nx one.
NxScene* TNxCollisionManager::_Scene()
{
    auto* dynamics = static_cast<TNxDynamicsManager*>(g_DynamicsManager);
    return dynamics ? dynamics->GetScene() : nullptr;
}

void TNxCollisionManager::_FillResult(const NxRaycastHit& hit, TCollisionResult* result)
{
    result->hit = 1;
    // Points carry w = 1 and directions w = 0, so a matrix translation moves the point but not the
    // normal.
    result->point = TVector(hit.worldImpact.x, hit.worldImpact.y, hit.worldImpact.z, 1.0f);
    result->normal = TVector(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z, 0.0f);
    result->surface = TVector(hit.u, hit.v, 0.0f, 1.0f);
    const void* userData = hit.shape ? hit.shape->userData : nullptr;
    // A tag has a single kind, so a shape fills at most one of the two object fields and the other
    // becomes null.
    result->pCollisionMesh =
        TNxUserTag::Find<TCollisionMesh>(const_cast<void*>(userData), TNxUserTag::KindCollisionMesh);
    result->pGeometry = TNxUserTag::Find<TNxDynamicsGeometry>(const_cast<void*>(userData), TNxUserTag::KindGeometry);
}

// Finds the engine node behind a shape. The shape's own tag wins; the actor's is used only when
// the shape has none. Null is a normal answer, for an untagged shape, another kind of tag or an
// object without a node.
TNode* TNxCollisionManager::_NodeOfShape(const NxShape* shape)
{
    if (!shape)
        return nullptr;
    const auto* tag = static_cast<const TNxUserTag*>(shape->userData);
    if (!tag)
        tag = static_cast<const TNxUserTag*>(shape->getActor().userData);
    if (!tag)
        return nullptr;
    // The object pointer is untyped, so the kind alone makes each cast valid.
    switch (tag->kind)
    {
    case TNxUserTag::KindBody:
        return static_cast<TNxDynamicsBody*>(tag->object)->pNode;
    case TNxUserTag::KindGeometry:
        return static_cast<TNxDynamicsGeometry*>(tag->object)->pNode;
    case TNxUserTag::KindCollisionMesh:
        return static_cast<TNxCollisionMesh*>(tag->object)->pNode;
    default:
        return nullptr;
    }
}

NxBox TNxCollisionManager::_MakeBox(const TMatrix& matrix, const TBox& box)
{
    NxBox sdkBox;
    sdkBox.center = NxVec3(box.centre.x + matrix.m[12], box.centre.y + matrix.m[13], box.centre.z + matrix.m[14]);
    // The engine's size is the full edge length and the SDK wants half of it: a size of 4 gives an
    // extent of 2.
    sdkBox.extents = NxVec3(box.size.x * 0.5f, box.size.y * 0.5f, box.size.z * 0.5f);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            sdkBox.rot.m[row][column] = matrix.m[row * 4 + column];
    return sdkBox;
}

void TNxCollisionManager::SetGroupCollision(uint16_t groupA, uint16_t groupB, int enable)
{
    // Without a scene the request is dropped, not remembered for a later one.
    if (NxScene* scene = _Scene())
        scene->setGroupCollisionFlag(groupA, groupB, enable != 0);
}

int TNxCollisionManager::RaycastExcludingNodes(const TCollisionRay* ray, TCollisionResult* result, TNode** nodes)
{
    // The filter may live on the stack because the raycast finishes before this function returns.
    TNodesCollisionFilter filter(nodes);
    return Raycast(ray, result, &filter);
}

int TNxCollisionManager::RaycastExcludingNode(const TCollisionRay* ray, TCollisionResult* result, TNode* node)
{
    TNodeCollisionFilter filter(node);
    return Raycast(ray, result, &filter);
}

// Casts against all shapes along the ray, since the nearest one may be refused by the filter. Even
// with a null filter, shapes without an enabled node are ignored, unlike in RaycastClosest. On a
// miss the result keeps its old contents.
int TNxCollisionManager::Raycast(const TCollisionRay* ray, TCollisionResult* result, TCollisionFilter* filter)
{
    NxScene* scene = _Scene();
    if (!scene)
        return 0;
    const NxGroupsMask groupsMask = MakeGroupsMask(result->mask);
    TUserRaycastReportFilter report(filter);
    scene->raycastAllShapes(MakeRay(*ray), report, NX_ALL_SHAPES, 0xffffffff, ray->distance, 0, &groupsMask);
    if (report.hitCount == 0)
        return 0;
    _FillResult(report.best, result);
    return 1;
}

// Leaves the choice of the nearest shape to the SDK, so there is no node or enabled test: a shape
// without a node counts as a hit and can block what lies behind it.
int TNxCollisionManager::RaycastClosest(const TCollisionRay* ray, TCollisionResult* result)
{
    NxScene* scene = _Scene();
    if (!scene)
        return 0;
    const NxGroupsMask groupsMask = MakeGroupsMask(result->mask);
    NxRaycastHit hit;
    if (!scene->raycastClosestShape(MakeRay(*ray), NX_ALL_SHAPES, hit, 0xffffffff, ray->distance, 0, &groupsMask,
                                    nullptr))
        return 0;
    _FillResult(hit, result);
    return 1;
}

// Ends in an abort; FindSphereShape and CheckSphere are the working sphere queries.
int TNxCollisionManager::Sphere()
{
    ABORT("TNxCollisionManager::Sphere", "unimplemented");
}

// Room for one shape means any overlapping shape, not the nearest. The mask goes in as the active
// groups, one bit per shape group, so 5 admits groups 0 and 2; the raycasts instead put it in the
// first word of a groups mask. Only the collision mesh field is written.
int TNxCollisionManager::FindSphereShape(const TVector* centre, float radius, TCollisionResult* result)
{
    NxScene* scene = _Scene();
    NxShape* shape = nullptr;
    if (!scene ||
        scene->overlapSphereShapes(MakeSphere(*centre, radius), NX_ALL_SHAPES, 1, &shape, nullptr, result->mask,
                                   nullptr, true) == 0)
        return 0;
    TakeCollisionMesh(shape, result);
    return 1;
}

int TNxCollisionManager::FindBoxShapeExcludingNodes(const TMatrix* matrix, TBox box, TCollisionResult* result,
                                                    TNode** nodes)
{
    TNodesCollisionFilter filter(nodes);
    return FindBoxShapeFiltered(matrix, box, result, &filter);
}

int TNxCollisionManager::FindBoxShapeExcludingNode(const TMatrix* matrix, TBox box, TCollisionResult* result,
                                                   TNode* node)
{
    TNodeCollisionFilter filter(node);
    return FindBoxShapeFiltered(matrix, box, result, &filter);
}

// Takes the first overlapping shape the filter does not refuse, in the SDK's order. The filter may
// be handed a null node and gets no hit record, as an overlap has no impact point.
int TNxCollisionManager::FindBoxShapeFiltered(const TMatrix* matrix, TBox box, TCollisionResult* result,
                                              TCollisionFilter* filter)
{
    NxScene* scene = _Scene();
    if (!scene)
        return 0;
    // At most 32 overlapping shapes are looked at; if the filter refuses them all, the answer is 0
    // even when more overlap.
    constexpr NxU32 Capacity = 32;
    NxShape* shapes[Capacity] = {};
    const NxGroupsMask groupsMask = MakeGroupsMask(result->mask);
    const NxU32 found = scene->overlapOBBShapes(_MakeBox(*matrix, box), NX_ALL_SHAPES, Capacity, shapes, nullptr,
                                                0xffffffff, &groupsMask, true);
    for (NxU32 i = 0; i < found && i < Capacity; ++i)
    {
        if (filter && filter->Filter(_NodeOfShape(shapes[i]), nullptr))
            continue;
        TakeCollisionMesh(shapes[i], result);
        return 1;
    }
    return 0;
}

// The unfiltered form needs just one shape and reads the mask as active groups, where
// FindBoxShapeFiltered uses a groups mask.
int TNxCollisionManager::FindBoxShape(const TMatrix* matrix, TBox box, TCollisionResult* result)
{
    NxScene* scene = _Scene();
    NxShape* shape = nullptr;
    if (!scene || scene->overlapOBBShapes(_MakeBox(*matrix, box), NX_ALL_SHAPES, 1, &shape, nullptr, result->mask,
                                          nullptr, true) == 0)
        return 0;
    TakeCollisionMesh(shape, result);
    return 1;
}

int TNxCollisionManager::Capsule()
{
    ABORT("TNxCollisionManager::Capsule", "unimplemented");
}

// Here the mask is the first word of a groups mask, with all active groups admitted, unlike in
// FindSphereShape and CheckCapsule.
int TNxCollisionManager::FindCapsuleShape(const TCollisionCapsule* capsule, TCollisionResult* result)
{
    NxScene* scene = _Scene();
    NxShape* shape = nullptr;
    const NxGroupsMask groupsMask = MakeGroupsMask(result->mask);
    if (!scene || scene->overlapCapsuleShapes(MakeCapsule(*capsule), NX_ALL_SHAPES, 1, &shape, nullptr, 0xffffffff,
                                              &groupsMask, true) == 0)
        return 0;
    TakeCollisionMesh(shape, result);
    return 1;
}

// A return of 1 means the ray was queued, not that it hit. The result travels as the query's user
// data, so it must stay alive until the queries have finished.
int TNxCollisionManager::QueueRaycast(const TCollisionRay* ray, TCollisionResult* result)
{
    auto* dynamics = static_cast<TNxDynamicsManager*>(g_DynamicsManager);
    NxSceneQuery* query = dynamics ? dynamics->GetSceneQuery() : nullptr;
    if (!query)
        return 0;
    // Kept in a member because the query gets its address and a local would be gone after the
    // return.
    queuedMask = MakeGroupsMask(result->mask);
    return query->raycastClosestShape(MakeRay(*ray), NX_ALL_SHAPES, 0xffffffff, ray->distance, 0, &queuedMask,
                                      result)
               ? 1
               : 0;
}

// Starts the rays queued so far; without a scene query it does nothing.
void TNxCollisionManager::ExecuteQueries()
{
    auto* dynamics = static_cast<TNxDynamicsManager*>(g_DynamicsManager);
    if (NxSceneQuery* query = dynamics ? dynamics->GetSceneQuery() : nullptr)
        query->execute();
}

// A nonzero wait blocks until the results are in; zero only polls. Without a scene query nothing
// can be pending, so true lets a polling loop end.
bool TNxCollisionManager::FinishQueries(int wait)
{
    auto* dynamics = static_cast<TNxDynamicsManager*>(g_DynamicsManager);
    NxSceneQuery* query = dynamics ? dynamics->GetSceneQuery() : nullptr;
    return query ? query->finish(wait != 0) : true;
}

// The three checks only tell whether something overlaps, so they need no result record and take
// the mask directly, as active groups.
bool TNxCollisionManager::CheckSphere(const TVector* centre, float radius, uint32_t mask)
{
    NxScene* scene = _Scene();
    return scene && scene->checkOverlapSphere(MakeSphere(*centre, radius), NX_ALL_SHAPES, mask, nullptr);
}

bool TNxCollisionManager::CheckBox(const TMatrix* matrix, TBox box, uint32_t mask)
{
    NxScene* scene = _Scene();
    return scene && scene->checkOverlapOBB(_MakeBox(*matrix, box), NX_ALL_SHAPES, mask, nullptr);
}

bool TNxCollisionManager::CheckCapsule(const TCollisionCapsule* capsule, uint32_t mask)
{
    NxScene* scene = _Scene();
    return scene && scene->checkOverlapCapsule(MakeCapsule(*capsule), NX_ALL_SHAPES, mask, nullptr);
}
