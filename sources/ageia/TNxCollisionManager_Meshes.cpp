// The collision manager's arrays of collision mesh data and collision
// meshes, the meshes made at run time, and the listeners that keep the
// meshes' static actors in step with cluster loads and saved states.
#include "ageia/TNxCollisionManager.h"

#include "ageia/TNxDynamicsManager.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/state/TStateManager.h"

void __ReleaseCollisionActors()
{
    // Casting a null pointer yields null, so the call does nothing before a collision manager
    // exists or while another kind is registered.
    if (auto* collision = dynamic_cast<TNxCollisionManager*>(g_CollisionManager))
        collision->__ReleaseActors();
}

// Owned records go with their arrays; their actors went with the scene's
// release or with EndManager.
TNxCollisionManager::~TNxCollisionManager() = default;

// Registers this manager for cluster and state events. A dynamics manager that has not begun is
// only logged; both registrations still go ahead.
void TNxCollisionManager::BeginManager()
{
    auto* dynamics = static_cast<TNxDynamicsManager*>(g_DynamicsManager);
    if (!dynamics || !dynamics->IsBegun())
        LOG_ERROR("TNxCollisionManager::BeginManager(): error: ", "dynamics manager not begun");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
}

void TNxCollisionManager::EndManager()
{
    // Each actor is released through the scene it belongs to, so this has to run while that scene
    // still exists.
    __ReleaseActors();
}

void TNxCollisionManager::__ReleaseActors()
{
    // Body-owned meshes and meshes without an actor pass through untouched, so a second call in a
    // row does nothing.
    for (int i = 0; i < meshes.Count(); ++i)
        meshes[i].__ReleaseActor();
}

// Clears just the arrays that SetArray marked. If CreateCollisionMesh appended to an array that
// was never attached, its records keep their live actors.
void TNxCollisionManager::_PrepareLoaded()
{
    if (unprepared & PrepareMeshData)
        for (int i = 0; i < meshData.Count(); ++i)
            meshData[i].__ClearRunTime();
    if (unprepared & PrepareMeshes)
        for (int i = 0; i < meshes.Count(); ++i)
            meshes[i].__ClearRunTime();
    // Dropping the marks makes the clearing happen once per adopted image. A second run would null
    // the pointers of live actors without releasing them.
    unprepared = 0;
}

void TNxCollisionManager::OnClusterLoad()
{
    // Has to come first: __CreateActor returns early when actor or bodyOwned is nonzero, so words
    // left over from the image would pass for an existing actor.
    _PrepareLoaded();
    for (int i = 0; i < meshes.Count(); ++i)
    {
        TNxCollisionMesh& mesh = meshes[i];
        // Meshes on disabled nodes are left without an actor here; OnEnable makes it when the node
        // is switched on.
        if (mesh.pNode && mesh.pNode->IsEnabled())
            mesh.__CreateActor();
    }
}

void TNxCollisionManager::OnClusterUnload()
{
    __ReleaseActors();
}

int TNxCollisionManager::OnSaveState(int pass, TStream* stream)
{
    (void)pass, (void)stream;
    // Nothing is written for the actors, since OnLoadState derives them again from the nodes.
    return 0;
}

int TNxCollisionManager::OnLoadState(int pass, TStream* stream)
{
    (void)stream;
    if (pass != 4)
        return 0;
    _PrepareLoaded();
    for (int i = 0; i < meshes.Count(); ++i)
    {
        TNxCollisionMesh& mesh = meshes[i];
        // Three cases: node missing or disabled, the actor goes; enabled with an actor, the shape
        // moves to the node's loaded matrix; enabled without one, an actor is made. Body-owned
        // meshes fall through unchanged, because both __ReleaseActor and __CreateActor return at
        // once for them.
        if (!mesh.pNode || !mesh.pNode->IsEnabled())
            mesh.__ReleaseActor();
        else if (mesh.actor)
            mesh.OnTransform(TName());
        else
            mesh.__CreateActor();
    }
    return 0;
}

int TNxCollisionManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    // The ids are those of the engine classes, while the descriptions carry the size and field
    // offsets of the Nx records that the arrays really hold.
    const TClusterArray arrays[] = {
        ClusterArray(TCollisionMeshData::TypeId, meshData, TNxCollisionMeshData::GetDescription()),
        ClusterArray(TCollisionMesh::TypeId, meshes, TNxCollisionMesh::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TNxCollisionManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    switch (typeId)
    {
    case TCollisionMeshData::TypeId:
        meshData.Attach(static_cast<TNxCollisionMeshData*>(data), count);
        // The records are only marked here; their run-time fields are cleared by the next
        // OnClusterLoad or by pass 4 of OnLoadState.
        unprepared |= PrepareMeshData;
        return 0;
    case TCollisionMesh::TypeId:
        meshes.Attach(static_cast<TNxCollisionMesh*>(data), count);
        unprepared |= PrepareMeshes;
        return 0;
    default:
        return 1;
    }
}

TCollisionMeshData* TNxCollisionManager::CreateCollisionMeshData()
{
    ABORT("TNxCollisionManager::CreateCollisionMeshData", "unimplemented");
}

// Appends a mesh, hangs it on the node and, when bodyFlag is set, turns it into a geometry of the
// nearest dynamics body. Returns null only when the array gives no record.
TCollisionMesh* TNxCollisionManager::CreateCollisionMesh(TNode* node, TCollisionMeshData* data, int bodyFlag)
{
    TNxCollisionMesh* mesh = meshes.Add("TNxCollisionManager::CreateCollisionMesh(): error: ");
    if (!mesh)
        return nullptr;
    // Also points the tag at this record's own address, which queries follow back from a shape.
    mesh->__ClearRunTime();
    mesh->pCollisionMeshData = static_cast<TNxCollisionMeshData*>(data);
    // Must precede the body part below, where __CreateGeometry takes the node from the mesh's
    // pNode.
    if (node)
        node->AddObject(mesh);
    if (!bodyFlag || !node)
        return mesh;
    TDynamicsBody* body = nullptr;
    // The search starts at the node itself and climbs, so the nearest body wins: with bodies on
    // both parent and grandparent, the parent's is taken.
    for (TNode* at = node; at && !body; at = at->GetParent())
        body = static_cast<TDynamicsBody*>(at->FindObject(ClassNames::TDynamicsBody));
    // Without a body the mesh is not marked body-owned, so it can still get a static actor of its
    // own.
    if (!body)
        return mesh;
    // Null data counts as not triangles and leads to the convex kind.
    const bool triangles =
        data && static_cast<TNxCollisionMeshData*>(data)->dataType == TCollisionMeshData::TypeTriangles;
    if (triangles)
        LOG_WARNING("TNxCollisionManager::CreateCollisionMesh(): warning: ",
                    "'%s': dynamics body with triangle mesh collision have have significant performace penalty",
                    node->GetPath());
    body->__CreateGeometry(mesh,
                           triangles ? TDynamicsGeometry::KindTriangleMesh : TDynamicsGeometry::KindConvex);
    // From here on __CreateActor and __ReleaseActor leave this mesh alone.
    mesh->bodyOwned = 1;
    return mesh;
}

void TNxCollisionManager::EnableMeshPairCollision(TCollisionMesh* a, TCollisionMesh* b, int enable)
{
    // Meshes without an actor, such as body-owned ones or those on disabled nodes, make the call a
    // no-op. The setting lives in the scene's pair flags and is not kept in the meshes.
    NxActor* actorA = a ? static_cast<TNxCollisionMesh*>(a)->actor : nullptr;
    NxActor* actorB = b ? static_cast<TNxCollisionMesh*>(b)->actor : nullptr;
    NxScene* scene = _Scene();
    if (!scene || !actorA || !actorB)
        return;
    NxU32 flags = scene->getActorPairFlags(*actorA, *actorB);
    // Changes the one ignore bit and writes the pair's other flags back as they were read.
    flags = enable ? (flags & ~NxU32(NX_IGNORE_PAIR)) : (flags | NX_IGNORE_PAIR);
    scene->setActorPairFlags(*actorA, *actorB, flags);
}
