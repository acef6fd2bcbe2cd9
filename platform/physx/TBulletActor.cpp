/*
 * Turns an actor description into a Bullet rigid body and keeps that body in step with later calls
 * on the actor. Build must succeed first: it makes the shapes, then the mass frame, then the body
 * that the pose, flag and mass calls work on. massLocalPose links the two sides, since Bullet
 * holds the centre-of-mass pose while callers give and read the actor pose. Shape and mass frame
 * changes go through RebuildCollision, flag and mass changes through ApplyBodyState; for a dynamic
 * actor both lift a body out of the world and add it again.
 */
#include "platform/physx/TBulletActor.h"

#include "platform/physx/TBulletScene.h"
#include "platform/physx/TBulletSdk.h"
#include "platform/physx/TBulletWorld.h"
#include "platform/physx/TConvert.h"
#include "platform/physx/TSdkReport.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

TBulletActor::TBulletActor(TBulletScene& owner) : scene(owner), order(owner.NextActorOrder()) {}

// The cast relies on Build storing a TBulletActor pointer as the body's user pointer; a body with
// none set gives null.
TBulletActor* TBulletActor::Of(const btCollisionObject* object)
{
    return object ? static_cast<TBulletActor*>(object->getUserPointer()) : nullptr;
}

TBulletActor::~TBulletActor()
{
    // The body must not keep pointing at a shape that is about to be destroyed. It is null when
    // Build refused the description before making it.
    if (body)
        body->setCollisionShape(nullptr);
    shapes.clear();
}

bool TBulletActor::Build(const NxActorDesc& desc, const char*& reason)
{
    if (desc.density < 0)
    {
        reason = "a negative density";
        return false;
    }
    // The presence of a body description alone decides this, and mass, sleep and body flags depend
    // on it from here on.
    dynamic = desc.body != nullptr;
    if (dynamic && !desc.body->isValid())
    {
        reason = "an invalid body description";
        return false;
    }
    if (!dynamic && desc.shapes.isEmpty())
    {
        reason = "a static actor without shapes";
        return false;
    }
    userData = desc.userData;
    actorFlags = desc.flags;
    group = desc.group;
    // Keeps the low five bits, so the group stays within 0 to 31: 33 becomes 1.
    dominanceGroup = desc.dominanceGroup & 31;
    contactReportFlags = desc.contactReportFlags;
    if (dynamic)
        bodyFlags = desc.body->flags;
    bool moves = dynamic;
    float skin = scene.Sdk().getParameter(NX_SKIN_WIDTH);
    for (const NxShapeDesc* shapeDesc : desc.shapes)
    {
        if (!shapeDesc)
        {
            reason = "a null shape description";
            return false;
        }
        TShapeCore* core = nullptr;
        std::unique_ptr<NxShape> shape = CreateShape(*this, *shapeDesc, moves, skin, core, reason);
        if (!shape)
            return false;
        // The three lists stay parallel: ComputeMass pairs faces[i] with cores[i]. Ownership is in
        // shapes; the other two borrow from it.
        faces.push_back(shape.get());
        cores.push_back(core);
        shapes.push_back(std::move(shape));
    }
    // Must come before the body is made, because it settles massLocalPose, which places both the
    // body and the shapes under it.
    if (dynamic && !ComputeMass(desc, reason))
        return false;

    // Starts with no mass, motion state or shape: RebuildCollision attaches the shape, and
    // ApplyBodyState gives a dynamic actor its mass.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(this);
    body->setFriction(0.5f);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Bullet's own sleep thresholds and damping are zeroed because AfterStep does that work with
    // the actor's values.
    body->setSleepingThresholds(0, 0);
    body->setDamping(0, 0);
    NxMat34 pose = desc.globalPose;
    body->setWorldTransform(ToBullet(pose * massLocalPose));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    RebuildCollision();
    if (dynamic)
    {
        const NxBodyDesc& b = *desc.body;
        linearDamping = b.linearDamping;
        angularDamping = b.angularDamping;
        // A negative value in the description selects the SDK parameter; zero is kept as a real
        // limit.
        maxAngularVelocity = b.maxAngularVelocity >= 0 ? b.maxAngularVelocity
                                                       : scene.Sdk().getParameter(NX_MAX_ANGULAR_VELOCITY);
        // The SDK parameter is a squared velocity, hence the root: 0.0225 would give 0.15.
        sleepLinearVelocity = b.sleepLinearVelocity >= 0
                                  ? b.sleepLinearVelocity
                                  : std::sqrt(scene.Sdk().getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
        sleepAngularVelocity = b.sleepAngularVelocity >= 0
                                   ? b.sleepAngularVelocity
                                   : std::sqrt(scene.Sdk().getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
        sleepEnergyThreshold = b.sleepEnergyThreshold >= 0 ? b.sleepEnergyThreshold : 0.005f;
        sleepDamping = b.sleepDamping;
        solverIterationCount = b.solverIterationCount;
        contactReportThreshold = b.contactReportThreshold;
        ApplyBodyState();
        body->setLinearVelocity(ToBullet(b.linearVelocity));
        body->setAngularVelocity(ToBullet(b.angularVelocity));
        if (b.CCDMotionThreshold > 0)
        {
            btVector3 centre;
            btScalar radius;
            body->getCollisionShape()->getBoundingSphere(centre, radius);
            body->setCcdMotionThreshold(b.CCDMotionThreshold);
            // The swept sphere has half the bounding radius, so a shape with radius 2 is swept as
            // a sphere of radius 1. This needs the collision shape to be attached already.
            body->setCcdSweptSphereRadius(radius * 0.5f);
        }
        // Created asleep: waking it is a change to report.
        sleeping = true;
        // Wake sees a sleeping actor and tells the scene. Sleep finds it asleep already, so it
        // tells the scene nothing, but it does clear the velocities set above.
        if (b.wakeUpCounter > 0)
            Wake(b.wakeUpCounter);
        else
            Sleep();
    }
    return true;
}

void TBulletActor::RebuildCollision()
{
    if (!body)
        return;
    // The shape is swapped while the body is out of the world, so Bullet keeps no bounds or pairs
    // made from the old one.
    bool inWorld = body->isInWorld();
    if (inWorld)
        scene.RemoveBody(*this);
    // A shape stands at actor pose * localPose, and the body at actor pose * massLocalPose, so the
    // shape's pose under the body is inverse(massLocalPose) * localPose.
    NxMat34 toBody = massLocalPose.inverseRigid();
    // One shape exactly at the body's frame needs no compound. With a centre of mass at (0, 1, 0)
    // and a shape at (0, 1, 0), both unrotated, the product is the identity.
    if (cores.size() == 1 && (toBody * cores[0]->localPose).isIdentity())
    {
        body->setCollisionShape(cores[0]->bullet.get());
        compound.reset();
    }
    else
    {
        // Bullet's bounding tree over the children is asked for from nine shapes up.
        auto fresh = std::make_unique<btCompoundShape>(cores.size() > 8);
        for (TShapeCore* core : cores)
            fresh->addChildShape(ToBullet(toBody * core->localPose), core->bullet.get());
        // The body takes the new compound before the old one is freed by the move below, so it
        // never points at a destroyed shape.
        body->setCollisionShape(fresh.get());
        compound = std::move(fresh);
    }
    if (inWorld)
        scene.AddBody(*this);
}

void TBulletActor::UpdateBounds()
{
    // A body outside the world has no broad phase entry to update.
    if (body && body->isInWorld())
        scene.World().updateSingleAabb(body.get());
}

bool TBulletActor::HasTrigger() const
{
    return std::any_of(cores.begin(), cores.end(), [](const TShapeCore* core) { return core->IsTrigger(); });
}

void TBulletActor::Refilter()
{
    scene.Refilter(this);
}

NxScene& TBulletActor::getScene() const
{
    return scene;
}

NxMat34 TBulletActor::getGlobalPose() const
{
    // Undoes the mass offset: body pose * inverse(massLocalPose) gives back the pose that
    // setGlobalPose was given.
    return FromBullet(body->getWorldTransform()) * massLocalPose.inverseRigid();
}

void TBulletActor::setGlobalPose(const NxMat34& pose)
{
    btTransform transform = ToBullet(pose * massLocalPose);
    body->setWorldTransform(transform);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms, so
    // setting both makes this a jump without speed.
    body->setInterpolationWorldTransform(transform);
    UpdateBounds();
    // A jump cancels a kinematic move still waiting for its steps.
    moving = false;
    if (dynamic)
        Wake(std::max(wakeCounter, 0.4f));
}

void TBulletActor::setGlobalPosition(const NxVec3& position)
{
    setGlobalPose({getGlobalPose().M, position});
}

void TBulletActor::setGlobalOrientation(const NxMat33& orientation)
{
    setGlobalPose({orientation, getGlobalPose().t});
}

void TBulletActor::moveGlobalPose(const NxMat34& pose)
{
    if (!IsKinematic())
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_OPERATION, "moveGlobalPose: the actor is not kinematic");
        return;
    }
    // Repeated moves before one simulate keep the first start and replace the target, so the last
    // one wins.
    if (!moving)
        moveFrom = getGlobalPose();
    moveTo = pose;
    moving = true;
    // Registers the actor so that EndSimulate ends the move; the wake below is needed because
    // BeforeStep skips sleeping actors.
    NotePending();
    Wake(std::max(wakeCounter, 0.4f));
}

void TBulletActor::moveGlobalPosition(const NxVec3& position)
{
    // Keeps the orientation of a move already waiting, so a position given after a full pose does
    // not undo its rotation.
    moveGlobalPose({moving ? moveTo.M : getGlobalPose().M, position});
}

void TBulletActor::raiseActorFlag(NxActorFlag flag)
{
    // A flag as it was changes nothing: the body stays where it is in the
    // world, and its pairs with it.
    if ((actorFlags & flag) == NxU32(flag))
        return;
    actorFlags |= flag;
    ApplyBodyState();
    Refilter();
}

void TBulletActor::clearActorFlag(NxActorFlag flag)
{
    // Returns when none of the flag's bits are set, while raising returns when all of them are.
    if (!(actorFlags & flag))
        return;
    actorFlags &= ~NxU32(flag);
    ApplyBodyState();
    Refilter();
}

bool TBulletActor::RefuseStatic(const char* operation) const
{
    if (dynamic)
        return false;
    SDK_REPORT(scene.Output(), NXE_INVALID_OPERATION, "%s: the actor is static", operation);
    return true;
}

void TBulletActor::raiseBodyFlag(NxBodyFlag flag)
{
    if (RefuseStatic("raiseBodyFlag"))
        return;
    const NxU32 before = bodyFlags;
    bodyFlags |= flag;
    // ApplyBodyState takes the body out of the world and back, so it runs only on a real change.
    if (bodyFlags != before)
        ApplyBodyState();
}

void TBulletActor::clearBodyFlag(NxBodyFlag flag)
{
    if (RefuseStatic("clearBodyFlag"))
        return;
    const NxU32 before = bodyFlags;
    bodyFlags &= ~NxU32(flag);
    if (bodyFlags != before)
        ApplyBodyState();
    // Gravity, a released axis or the end of kinematic control may move it.
    if (flag & (NX_BF_DISABLE_GRAVITY | NX_BF_FROZEN | NX_BF_KINEMATIC))
        WakeForApi(true);
}

void TBulletActor::setCMassOffsetLocalPose(const NxMat34& pose)
{
    if (RefuseStatic("setCMassOffsetLocalPose"))
        return;
    // Read before massLocalPose changes, because getGlobalPose uses it. The actor then stays where
    // it is while the body's frame moves within it.
    NxMat34 actorPose = getGlobalPose();
    massLocalPose = pose;
    body->setWorldTransform(ToBullet(actorPose * massLocalPose));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    RebuildCollision();
}

void TBulletActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    setCMassOffsetLocalPose({massLocalPose.M, position});
}

NxVec3 TBulletActor::getCMassGlobalPosition() const
{
    return FromBullet(body->getWorldTransform().getOrigin());
}

void TBulletActor::setMass(NxReal value)
{
    if (RefuseStatic("setMass"))
        return;
    // Written as a negated test so that NaN is refused along with zero and negative values.
    if (!(value > 0))
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "setMass: the mass must be positive");
        return;
    }
    // The inertia is left as it was. On a kinematic actor the new mass is stored here and reaches
    // Bullet once the kinematic flag is cleared.
    mass = value;
    ApplyBodyState();
}

void TBulletActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    if (RefuseStatic("setMassSpaceInertiaTensor"))
        return;
    // Bullet treats a zero component as infinite inertia, so torque does not turn the body about
    // that axis.
    massSpaceInertia = inertia;
    ApplyBodyState();
}

void TBulletActor::ApplyBodyState()
{
    // For a static actor the contact response flag is the one setting carried over.
    if (!dynamic)
    {
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (actorFlags & NX_AF_DISABLE_RESPONSE)
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        return;
    }
    // Bullet sorts a body as static, kinematic or dynamic when it is added, so these properties
    // change while it is out of the world.
    bool inWorld = body->isInWorld();
    if (inWorld)
        scene.RemoveBody(*this);
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (bodyFlags & NX_BF_KINEMATIC)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (actorFlags & NX_AF_DISABLE_RESPONSE)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    if (bodyFlags & NX_BF_KINEMATIC)
    {
        // Zero mass keeps contacts from pushing a kinematic body. The real values stay in mass and
        // massSpaceInertia for when it is released.
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    else
        body->setMassProps(mass, ToBullet(massSpaceInertia));
    // A factor of 0 stops the solver from changing velocity on that axis: freezing Y alone gives
    // (1, 0, 1).
    body->setLinearFactor(btVector3(bodyFlags & NX_BF_FROZEN_POS_X ? 0 : 1, bodyFlags & NX_BF_FROZEN_POS_Y ? 0 : 1,
                                    bodyFlags & NX_BF_FROZEN_POS_Z ? 0 : 1));
    body->setAngularFactor(btVector3(bodyFlags & NX_BF_FROZEN_ROT_X ? 0 : 1, bodyFlags & NX_BF_FROZEN_ROT_Y ? 0 : 1,
                                     bodyFlags & NX_BF_FROZEN_ROT_Z ? 0 : 1));
    if (bodyFlags & NX_BF_DISABLE_GRAVITY)
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    else
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    // setMassProps changes just the local inertia; the world-space inverse must be worked out
    // again from it and the orientation.
    body->updateInertiaTensor();
    if (inWorld)
        scene.AddBody(*this);
    // Bullet gives every body the world's gravity when it is added.
    body->setGravity(bodyFlags & NX_BF_DISABLE_GRAVITY ? btVector3(0, 0, 0) : ToBullet(scene.Gravity()));
}
