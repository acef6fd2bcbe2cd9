/*
 * Turns the stored body record into an SDK actor, takes the actor down again, and carries node and
 * simulation events to whichever side must follow. _CreateActor reads the record and the
 * geometries and leaves each live shape's pointer in its geometry; _ReleaseActor clears those
 * pointers but keeps the stored values for the next creation. OnEnable and OnTransform push node
 * changes into the actor, while __OnWake and __OnSleep keep the manager's awake list in step with
 * the SDK.
 */
#include "ageia/TNxDynamicsBody.h"

#include "ageia/TNxDynamicsManager.h"
#include "ageia/TNxPose.h"
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNode.h"

// Expects a body without an actor: the actor pointer is overwritten without a release.
void TNxDynamicsBody::_CreateActor(NxScene* scene)
{
    if (!scene)
        return;
    TNode* node = GetNodeOrRoot();
    // Works on a copy, so the inertia overrides below never reach the stored description.
    NxBodyDesc body = bodyDescription;
    NxActorDesc description;
    description.globalPose = ToNxPose(node->worldMatrix);
    description.body = &body;
    description.density = 0.0f;
    description.flags = actorFlags;
    description.contactReportFlags = contactReportFlags;
    bool massive = false;
    for (int i = 0; i < geometryCount; ++i)
    {
        TNxDynamicsGeometry* geometry = aGeometry[i];
        if (!geometry)
            continue;
        geometry->_AddShapeDesc(description);
        // Triggers and wheels carry no mass.
        const uint32_t* shapeFlags = geometry->GetShapeFlags();
        if (shapeFlags && !(*shapeFlags & NX_TRIGGER_ENABLE) && geometry->kind != TDynamicsGeometry::KindWheel)
            massive = true;
    }
    // Without a shape that carries mass the SDK has nothing to derive an inertia from, so a unit
    // tensor is given.
    if (!massive)
        body.massSpaceInertia = NxVec3(1.0f, 1.0f, 1.0f);
    // Runs last and so wins over the unit tensor: a mass of 5 gives (5, 5, 5).
    if (state & StateInertiaFromMass)
        body.massSpaceInertia = NxVec3(body.mass, body.mass, body.mass);

    actor = scene->createActor(description);
    if (!actor)
    {
        LOG_ERROR("TNxDynamicsBody::_CreateActor(): error: ", "the SDK refused the actor of '%s'; the body has none",
                  node->GetPath());
        for (int i = 0; i < geometryCount; ++i)
            if (aGeometry[i])
                aGeometry[i]->shape = nullptr;
        return;
    }
    actor->setCMassOffsetLocalPose(bodyDescription.massLocalPose);
    actor->setGroup(static_cast<NxActorGroup>(group));
    actor->setDominanceGroup(static_cast<NxDominanceGroup>(dominanceGroup));
    actor->userData = &tag;
    NxShape* const* shapes = actor->getShapes();
    for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
    {
        // Shapes are matched through the tag that _AddShapeDesc put in userData, not by index,
        // because a geometry may have added no shape.
        if (TNxDynamicsGeometry* geometry = TNxUserTag::Find<TNxDynamicsGeometry>(shapes[i]->userData,
                                                                                 TNxUserTag::KindGeometry))
            geometry->shape = shapes[i];
    }
    node->flags &= ~TNode::FlagDeferred;
    // Must follow the actor and shape assignments, since both OnEnable hooks act on the live
    // objects.
    if (!node->IsEnabled())
    {
        for (int i = 0; i < geometryCount; ++i)
            if (aGeometry[i])
                aGeometry[i]->OnEnable(0);
        OnEnable(0);
    }
    frameCounter = 0;
}

void TNxDynamicsBody::_ReleaseActor(TNxDynamicsManager* manager)
{
    if (!actor)
        return;
    if (manager)
        manager->__UnlinkAwake(this);
    NxScene& scene = actor->getScene();
    scene.releaseActor(*actor);
    actor = nullptr;
    // The shapes went with the actor, so these pointers would dangle.
    for (int i = 0; i < geometryCount; ++i)
        if (aGeometry[i])
            aGeometry[i]->shape = nullptr;
}

void TNxDynamicsBody::OnEnable(int flag)
{
    if (!flag)
    {
        _SetKinematicBit(true);
        if (actor)
        {
            actor->raiseBodyFlag(NX_BF_KINEMATIC);
            actor->putToSleep();
        }
        return;
    }
    // A body that is not dynamic stays kinematic when its node is enabled.
    if (!(state & StateDynamic))
        return;
    _SetKinematicBit(false);
    frameCounter = 0;
    if (actor)
        actor->clearBodyFlag(NX_BF_KINEMATIC);
}

void TNxDynamicsBody::OnTransform(TName cause)
{
    (void)cause;
    if (g_DynamicsUpdating || !actor || !pNode)
        return;
    const NxMat34 target = ToNxPose(pNode->worldMatrix);
    const NxMat34 before = actor->getGlobalPose();
    if (before == target)
        return;
    // A kinematic actor is driven to the target during the next step and can push others on its
    // way; any other is placed there at once and woken.
    if (pNode->IsEnabled() && actor->readBodyFlag(NX_BF_KINEMATIC))
        actor->moveGlobalPose(target);
    else
    {
        actor->setGlobalPose(target);
        actor->wakeUp(1.0f);
    }
    __WriteSkeleton(pNode->worldMatrix);
    if (auto* manager = static_cast<TNxDynamicsManager*>(actor->getScene().userData))
        manager->__RebuildFixedJoints(this, target);
    if (state & StateNotCopiedBack)
    {
        const NxVec3 push = (before.t - target.t) * 10.0f;
        actor->setLinearVelocity(push);
        actor->setLinearMomentum(push);
    }
}

bool TNxDynamicsBody::IsLinked(const TNxDynamicsManager* manager) const
{
    // The only body in the list has no neighbours, so the head must be compared too.
    return pNext || pPrevious || manager->GetAwakeHead() == this;
}

void TNxDynamicsBody::__OnWake(TNxDynamicsManager* manager)
{
    if (manager && GetNodeOrRoot()->IsEnabled() && !IsLinked(manager))
        manager->__LinkAwake(this);
    sleeping = 0;
    if (pMethods)
        pMethods->OnWake(this);
}

void TNxDynamicsBody::__OnSleep(TNxDynamicsManager* manager)
{
    if (manager)
        manager->__UnlinkAwake(this);
    sleeping = 1;
    if (pMethods)
        pMethods->OnSleep(this);
}
