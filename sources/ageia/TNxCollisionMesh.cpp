/*
 * Ties a collision mesh to a static actor in the dynamics manager's scene. Enabling, cluster loads
 * and state loads lead to __CreateActor, which requests the mesh data, describes one convex or
 * triangle shape and places it at the node's world matrix; disabling and unloading lead to
 * __ReleaseActor. Group and mask are kept in the record, so an actor made later starts with them,
 * and they are passed on to a live shape or a body's geometry. The bodyOwned flag shuts out both
 * creation and release. The SDK objects point at the tag inside the record, so the record must
 * stay in place while its actor lives.
 */
#include "ageia/TNxCollisionMesh.h"

#include "ageia/TNxCollisionMeshData.h"
#include "ageia/TNxDynamicsManager.h"
#include "ageia/TNxPose.h"
#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TControllerManager.h"
#include "engine/system/nodes/TNode.h"

namespace {

constexpr const char* CreatePrefix = "TNxCollisionMesh::__CreateActor(): error: ";

NxScene* DynamicsScene()
{
    auto* dynamics = static_cast<TNxDynamicsManager*>(g_DynamicsManager);
    return dynamics ? dynamics->GetScene() : nullptr;
}

} // namespace

TClassDescription& TNxCollisionMesh::GetDescription()
{
    using F = TFieldDescription;
    // Passed by address into the description, as are the rules below, hence static like the
    // description itself.
    static const TNxCollisionMesh prototype;
    // These fields hold addresses or ownership of the running process, which have no meaning when
    // read back from an image.
    static const TRunTimeField runTime[] = {
        {"actor", offsetof(TNxCollisionMesh, actor), sizeof(TNxCollisionMesh::actor)},
        {"shape", offsetof(TNxCollisionMesh, shape), sizeof(TNxCollisionMesh::shape)},
        {"bodyOwned", offsetof(TNxCollisionMesh, bodyOwned), sizeof(TNxCollisionMesh::bodyOwned)},
        {"tag", offsetof(TNxCollisionMesh, tag), sizeof(TNxCollisionMesh::tag)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TCollisionMesh", TypeId, sizeof(TNxCollisionMesh), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TNxCollisionMesh, pNode), TNode::TypeId),
            F(F::Pointer, "pCollisionMeshData", offsetof(TNxCollisionMesh, pCollisionMeshData),
              TCollisionMeshData::TypeId),
            F(F::Pointer, "pGeometry", offsetof(TNxCollisionMesh, pGeometry), TDynamicsGeometry::TypeId),
        },
        &rules);
    return description;
}

void TNxCollisionMesh::__ClearRunTime()
{
    // The pointers are dropped, not released: this is for records whose words do not refer to an
    // actor of this run.
    actor = nullptr;
    shape = nullptr;
    bodyOwned = 0;
    tag.kind = TNxUserTag::KindCollisionMesh;
    tag.object = this;
}

void TNxCollisionMesh::__CreateActor()
{
    // Makes repeated calls harmless, so listeners and OnEnable may both ask for the actor.
    if (actor || bodyOwned)
        return;
    NxScene* scene = DynamicsScene();
    if (!scene)
        return;
    if (!pNode || !pCollisionMeshData)
    {
        LOG_ERROR(CreatePrefix, "a collision mesh without %s gets no actor", pNode ? "mesh data" : "node");
        return;
    }
    TNxCollisionMeshData& data = *pCollisionMeshData;
    // Comes before the mesh is read, because pMesh is null until the resource has been loaded.
    data.Request();
    // Both descriptions live to the end of the method, since shapeDescription points at one of
    // them until createActor has run.
    NxConvexShapeDesc convex;
    NxTriangleMeshShapeDesc triangles;
    NxShapeDesc* shapeDescription = nullptr;
    // Each getter answers null for the other data type, so at most one branch supplies a shape.
    if (NxConvexMesh* mesh = data.GetConvexMesh())
    {
        convex.meshData = mesh;
        shapeDescription = &convex;
    }
    else if (NxTriangleMesh* mesh = data.GetTriangleMesh())
    {
        triangles.meshData = mesh;
        shapeDescription = &triangles;
    }
    if (!shapeDescription)
    {
        LOG_ERROR(CreatePrefix, "'%s': mesh data '%s' holds no SDK mesh; no actor", pNode->GetPath(),
                  data.GetNameText());
        return;
    }
    tag.kind = TNxUserTag::KindCollisionMesh;
    tag.object = this;
    shapeDescription->userData = &tag;
    shapeDescription->density = 1.0f;
    shapeDescription->group = group;
    shapeDescription->materialIndex = materialIndex;
    shapeDescription->groupsMask.bits0 = groupsMask;
    // A disabled node still gets an actor if this is called for it, but with collision, raycasts
    // and scene queries all switched off.
    const bool enabled = pNode->IsEnabled();
    NxActorDesc actorDescription;
    actorDescription.density = 0.0f;
    actorDescription.group = group;
    // No body description is set, which is what makes the SDK create a static actor.
    actorDescription.globalPose = ToNxPose(pNode->worldMatrix);
    if (!enabled)
        actorDescription.flags |= NX_AF_DISABLE_COLLISION;
    actorDescription.shapes.pushBack(shapeDescription);
    actor = scene->createActor(actorDescription);
    if (!actor)
    {
        LOG_ERROR(CreatePrefix, "'%s': the scene refused the actor of mesh data '%s'", pNode->GetPath(),
                  data.GetNameText());
        return;
    }
    actor->userData = &tag;
    shape = actor->getShapes()[0];
    if (!enabled)
    {
        // The actor flag above stops contacts only; queries are switched off on the shape itself.
        shape->setFlag(NX_SF_DISABLE_RAYCASTING, true);
        shape->setFlag(NX_SF_DISABLE_SCENE_QUERIES, true);
    }
}

void TNxCollisionMesh::__ReleaseActor()
{
    if (bodyOwned || !actor)
        return;
    // Uses the actor's own scene, not the manager's current one, so the release reaches the right
    // scene even if the two differ.
    actor->getScene().releaseActor(*actor);
    // Cleared so that a later __CreateActor does not take the released actor for a live one.
    actor = nullptr;
    shape = nullptr;
}

// Switching off destroys the actor instead of muting it. Group, mask and material come back from
// the fields at the next creation; pair flags set in the scene do not.
void TNxCollisionMesh::OnEnable(int flag)
{
    if (flag)
        __CreateActor();
    else
        __ReleaseActor();
}

void TNxCollisionMesh::OnTransform(TName cause)
{
    (void)cause;
    if (!actor || !shape || !pNode)
        return;
    // Moves the shape and leaves the actor's own pose alone.
    shape->setGlobalPose(ToNxPose(pNode->worldMatrix));
    if (g_ControllerManager)
        g_ControllerManager->Refresh();
}

void TNxCollisionMesh::SetGroupsMask(uint32_t mask)
{
    groupsMask = mask;
    // A body's geometry receives the low 16 bits, the mesh's own shape the whole mask: 0x12345
    // arrives at the geometry as 0x2345.
    if (pGeometry)
        pGeometry->SetGroupsMask(mask & 0xffffu);
    if (shape)
    {
        NxGroupsMask sdkMask;
        sdkMask.bits0 = mask;
        shape->setGroupsMask(sdkMask);
    }
}

void TNxCollisionMesh::SetGroup(uint16_t value)
{
    group = value;
    if (pGeometry)
        pGeometry->SetGroup(value);
    if (actor)
    {
        // Actor and shape carry the group separately, as in __CreateActor, so both are updated.
        actor->setGroup(value);
        if (shape)
            shape->setGroup(value);
    }
}
