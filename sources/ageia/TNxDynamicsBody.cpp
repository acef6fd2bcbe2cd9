/*
 * Wraps a dynamics body whose settings live twice: in the record's fields and body description,
 * and in the SDK actor when there is one. Most setters write the stored copy first and then the
 * actor, so they can be called before the actor exists. Forces, momentum and pair flags have no
 * stored copy and are dropped without an actor, while velocity and momentum getters answer zero.
 * Geometries are added through __CreateGeometry, which takes them from the dynamics manager and
 * links them to body, node and collision mesh. After an image load, __ClearRunTime must drop the
 * stale pointers before the body is used.
 */
#include "ageia/TNxDynamicsBody.h"

#include "ageia/TNxCollisionMesh.h"
#include "ageia/TNxDynamicsManager.h"
#include "ageia/TNxPose.h"
#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

namespace {

TNxDynamicsManager* Manager()
{
    // Gives null both when no dynamics manager is set and when it is of another class; callers
    // have to check.
    return dynamic_cast<TNxDynamicsManager*>(g_DynamicsManager);
}

// Engine body flags and the SDK flags they switch, in the order they are
// applied.
struct TFlagRow
{
    uint32_t engineBit;
    // Chooses the flag family: true for the SDK's actor flags, false for its body flags. The two
    // use overlapping bit values, so they must not be mixed.
    bool actorFlag;
    uint32_t sdkFlags;
};

// Engine bits without a row, such as 0x800 and 0x1000, are kept in the body's flags but switch
// nothing in the SDK.
constexpr TFlagRow FlagRows[] = {
    {0x1, false, NX_BF_DISABLE_GRAVITY},
    {0x2, false, NX_BF_FROZEN_POS_X},
    {0x4, false, NX_BF_FROZEN_POS_Y},
    {0x8, false, NX_BF_FROZEN_POS_Z},
    {0x10, false, NX_BF_FROZEN_ROT_X},
    {0x20, false, NX_BF_FROZEN_ROT_Y},
    {0x40, false, NX_BF_FROZEN_ROT_Z},
    {0x80, false, NX_BF_FROZEN_POS},
    {0x100, false, NX_BF_FROZEN_ROT},
    {0x200, false, NX_BF_FROZEN},
    {0x400, false, NX_BF_KINEMATIC},
    {0x2000, false, NX_BF_FILTER_SLEEP_VEL},
    {0x4000, false, NX_BF_ENERGY_SLEEP_TEST},
    {0x100000, true, NX_AF_DISABLE_COLLISION},
    {0x200000, true, NX_AF_DISABLE_RESPONSE},
    {0x400000, true, NX_AF_CONTACT_MODIFICATION},
    {0x800000, true, NX_AF_FORCE_CONE_FRICTION},
    {0x1000000, true, NX_AF_USER_ACTOR_PAIR_FILTERING},
};

// Raises or clears every single bit of an SDK flag set on the actor.
void SwitchActorFlags(NxActor* actor, bool actorFlag, uint32_t sdkFlags, bool raise)
{
    // Goes bit by bit up to the highest one set: for 0x6 it passes over 1, then switches 2 and 4.
    // The test against zero ends the loop when the shift runs out of the top bit, where the size
    // comparison alone would never fail.
    for (uint32_t bit = 1; bit != 0 && bit <= sdkFlags; bit <<= 1)
    {
        if (!(sdkFlags & bit))
            continue;
        if (actorFlag)
            raise ? actor->raiseActorFlag(NxActorFlag(bit)) : actor->clearActorFlag(NxActorFlag(bit));
        else
            raise ? actor->raiseBodyFlag(NxBodyFlag(bit)) : actor->clearBodyFlag(NxBodyFlag(bit));
    }
}

} // namespace

TClassDescription& TNxDynamicsBody::GetDescription()
{
    using F = TFieldDescription;
    // Supplies the values that the run-time fields below take at load.
    static const TNxDynamicsBody prototype;
    // A loaded word cannot point at listener code or at SDK objects of this
    // run: those fields take the prototype's values at load.
    static const TRunTimeField runTime[] = {
        {"pMethods", offsetof(TNxDynamicsBody, pMethods), sizeof(TNxDynamicsBody::pMethods)},
        {"actor", offsetof(TNxDynamicsBody, actor), sizeof(TNxDynamicsBody::actor)},
        {"pNext", offsetof(TNxDynamicsBody, pNext), sizeof(TNxDynamicsBody::pNext)},
        {"pPrevious", offsetof(TNxDynamicsBody, pPrevious), sizeof(TNxDynamicsBody::pPrevious)},
        {"tag", offsetof(TNxDynamicsBody, tag), sizeof(TNxDynamicsBody::tag)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TDynamicsBody", TypeId, sizeof(TNxDynamicsBody), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TNxDynamicsBody, pNode), TNode::TypeId),
            F(F::Pointer, "pScript", offsetof(TNxDynamicsBody, pScript), 60),
            F(F::Pointer, "pMethods", offsetof(TNxDynamicsBody, pMethods), 0),
            F(F::Pointer, "aGeometry", offsetof(TNxDynamicsBody, aGeometry), TDynamicsGeometry::TypeId,
              MaxGeometries),
            F(F::Pointer, "pSkeleton", offsetof(TNxDynamicsBody, pSkeleton), 53),
        },
        &rules);
    return description;
}

TNxDynamicsBody::TNxDynamicsBody() : TDynamicsBody(TName("TDynamicsBody"))
{
    tag.kind = TNxUserTag::KindBody;
    tag.object = this;
}

// Resets what belongs to the process that wrote the image and renews the tag with this record's
// present address. The index serves the log line only.
void TNxDynamicsBody::__ClearRunTime(int index)
{
    pMethods = nullptr;
    actor = nullptr;
    pNext = pPrevious = nullptr;
    tag.kind = TNxUserTag::KindBody;
    tag.object = this;
    // The count bounds walks over the fixed aGeometry array, so a value outside 0..MaxGeometries
    // is replaced by 0 before anyone relies on it.
    if (geometryCount < 0 || geometryCount > MaxGeometries)
    {
        LOG_ERROR("TNxDynamicsBody::__ClearRunTime(): error: ",
                  "body %d has %d geometries, outside 0..%d; it keeps none", index, geometryCount, MaxGeometries);
        geometryCount = 0;
    }
}

TDynamicsGeometry* TNxDynamicsBody::GetGeometry(int index)
{
    // Does no range check: the index must lie below geometryCount.
    return aGeometry[index];
}

TDynamicsGeometry* TNxDynamicsBody::__CreateGeometry(TCollisionMesh* mesh, int kind)
{
    // The primitive form does the common part on the mesh's node.
    auto* collisionMesh = static_cast<TNxCollisionMesh*>(mesh);
    // The node argument selects the overload below, which may return null; a null mesh simply
    // means no node.
    TDynamicsGeometry* made = __CreateGeometry(collisionMesh ? collisionMesh->pNode : nullptr, kind);
    auto* geometry = static_cast<TNxDynamicsGeometry*>(made);
    // Other kinds use the mesh just to find the node and take no mesh data from it.
    const bool meshKind = kind == TDynamicsGeometry::KindConvex || kind == TDynamicsGeometry::KindTriangleMesh;
    if (geometry && collisionMesh && meshKind)
    {
        geometry->pCollisionData = collisionMesh->pCollisionMeshData;
        // The link back lets the mesh's SetGroup and SetGroupsMask reach this geometry.
        collisionMesh->SetGeometry(geometry);
    }
    return geometry;
}

TDynamicsGeometry* TNxDynamicsBody::__CreateGeometry(TNode* node, int kind)
{
    TManagerManager::CheckUnlocked("TNxDynamicsBody::__CreateGeometry");
    // Checked before a geometry is requested, so a full body takes nothing from the manager.
    if (geometryCount >= MaxGeometries)
    {
        LOG_ERROR("TNxDynamicsBody::__CreateGeometry(): error: ", "the body holds %d geometries already",
                  MaxGeometries);
        return nullptr;
    }
    TNxDynamicsManager* manager = Manager();
    if (!manager)
    {
        LOG_PRINT("TNxDynamicsBody::__CreateGeometry(): ", "no dynamics manager; no geometry is made");
        return nullptr;
    }
    TNxDynamicsGeometry* geometry = manager->__AddGeometry("TNxDynamicsBody::__CreateGeometry(): error: ");
    if (!geometry)
        return nullptr;
    if (node)
    {
        node->AddObject(geometry);
        node->flags &= ~TNode::FlagDeferred;
    }
    // Reached after the last early return, so a failed call leaves the array and geometryCount as
    // they were.
    aGeometry[geometryCount++] = geometry;
    geometry->pBody = this;
    geometry->kind = kind;
    geometry->__ResetDescription();
    if (kind == TDynamicsGeometry::KindWheel)
    {
        geometry->storedAxleSpeed = 0.0f;
        geometry->storedSuspension = 0.0f;
    }
    return geometry;
}

const uint32_t* TNxDynamicsBody::GetFlagsCopy()
{
    // One word shared by all bodies: the next call, on whichever body, overwrites it. Callers
    // should read the value at once and not keep the pointer.
    static uint32_t copy;
    copy = flags;
    return &copy;
}

// Takes the complete set of flags, not a change to it: a row whose bit is absent from value is
// cleared.
void TNxDynamicsBody::SetFlags(uint32_t value)
{
    flags = value;
    for (const TFlagRow& row : FlagRows)
    {
        // Each row goes to the stored word of its family: 0x400 puts NX_BF_KINEMATIC into
        // bodyDescription.flags, 0x100000 puts NX_AF_DISABLE_COLLISION into actorFlags. This
        // happens with or without an actor.
        uint32_t& stored = row.actorFlag ? actorFlags : bodyDescription.flags;
        if (value & row.engineBit)
            stored |= row.sdkFlags;
        else
            stored &= ~row.sdkFlags;
    }
    if (!actor)
        return;
    // Two passes over the table: body flags first, then actor flags.
    for (bool actorRows : {false, true})
    {
        for (const TFlagRow& row : FlagRows)
        {
            if (row.actorFlag == actorRows)
                SwitchActorFlags(actor, row.actorFlag, row.sdkFlags, (value & row.engineBit) != 0);
        }
    }
}

void TNxDynamicsBody::SetGroup(uint16_t value)
{
    group = value;
    if (actor)
        actor->setGroup(value);
}

void TNxDynamicsBody::SetDominanceGroup(uint16_t value)
{
    dominanceGroup = value;
    if (actor)
        actor->setDominanceGroup(value);
}

// Touches the stored description alone; SetDynamic switches the live actor itself.
void TNxDynamicsBody::_SetKinematicBit(bool kinematic)
{
    if (kinematic)
        bodyDescription.flags |= NX_BF_KINEMATIC;
    else
        bodyDescription.flags &= ~uint32_t(NX_BF_KINEMATIC);
}

// Mode 0 makes the body kinematic and any other value makes it dynamic. Bit 2 additionally applies
// the transform and wakes the actor, so mode 1 only switches while 2 and 3 do both.
void TNxDynamicsBody::SetDynamic(int mode)
{
    const bool dynamic = mode != 0;
    state = dynamic ? (state | StateDynamic) : (state & ~StateDynamic);
    _SetKinematicBit(!dynamic);
    // State and description are already updated here, so the choice is kept even without an actor.
    if (!actor)
        return;
    if (!dynamic)
    {
        actor->raiseBodyFlag(NX_BF_KINEMATIC);
        return;
    }
    actor->clearBodyFlag(NX_BF_KINEMATIC);
    // The body starts its dynamic life at rest, without motion left from before the switch.
    actor->setLinearVelocity(NxVec3());
    actor->setAngularVelocity(NxVec3());
    if (mode & 2)
    {
        OnTransform(TName());
        // Sets the wake counter to ten seconds, so the body does not fall asleep again right after
        // the switch.
        actor->wakeUp(10.0f);
    }
}

void TNxDynamicsBody::SetMass(float mass)
{
    bodyDescription.mass = mass;
    if (actor)
        actor->setMass(mass);
}

TVector TNxDynamicsBody::GetCenterOfMass()
{
    // Answers from the stored description, so it works without an actor.
    return FromNx(bodyDescription.massLocalPose.t);
}

void TNxDynamicsBody::SetCenterOfMass(const TVector& position)
{
    // Replaces the translation only; the rotation part of the mass pose is left as it is.
    bodyDescription.massLocalPose.t = ToNx(position);
    if (actor)
        actor->setCMassOffsetLocalPosition(ToNx(position));
}

void TNxDynamicsBody::SetLinearDamping(float value)
{
    bodyDescription.linearDamping = value;
    if (actor)
        actor->setLinearDamping(value);
}

void TNxDynamicsBody::SetAngularDamping(float value)
{
    bodyDescription.angularDamping = value;
    if (actor)
        actor->setAngularDamping(value);
}

void TNxDynamicsBody::SetLinearVelocity(const TVector& velocity)
{
    // Stored as the description's velocity too, but the stored value does not follow the
    // simulation; GetLinearVelocity asks the actor.
    bodyDescription.linearVelocity = ToNx(velocity);
    if (actor)
        actor->setLinearVelocity(ToNx(velocity));
}

void TNxDynamicsBody::SetAngularVelocity(const TVector& velocity)
{
    bodyDescription.angularVelocity = ToNx(velocity);
    if (actor)
        actor->setAngularVelocity(ToNx(velocity));
}

TVector TNxDynamicsBody::GetLinearVelocity()
{
    // Without an actor the answer is zero with w = 1, even if a velocity has been set in the
    // description.
    return actor ? FromNx(actor->getLinearVelocity()) : TVector(0, 0, 0, 1);
}

TVector TNxDynamicsBody::GetAngularVelocity()
{
    return actor ? FromNx(actor->getAngularVelocity()) : TVector(0, 0, 0, 1);
}

void TNxDynamicsBody::SetMaxAngularVelocity(float value)
{
    bodyDescription.maxAngularVelocity = value;
    if (actor)
        actor->setMaxAngularVelocity(value);
}

void TNxDynamicsBody::SetLinearMomentum(const TVector& momentum)
{
    // Momentum has no field in the description, so a call without an actor leaves no trace.
    if (actor)
        actor->setLinearMomentum(ToNx(momentum));
}

void TNxDynamicsBody::SetAngularMomentum(const TVector& momentum)
{
    if (actor)
        actor->setAngularMomentum(ToNx(momentum));
}

TVector TNxDynamicsBody::GetLinearMomentum()
{
    return actor ? FromNx(actor->getLinearMomentum()) : TVector(0, 0, 0, 1);
}

TVector TNxDynamicsBody::GetAngularMomentum()
{
    return actor ? FromNx(actor->getAngularMomentum()) : TVector(0, 0, 0, 1);
}

void TNxDynamicsBody::AddForceAtPosition(const TVector& force, const TVector& position, int mode, int wake)
{
    // The mode is cast straight to the SDK's enum, so callers must pass NxForceMode values; a
    // nonzero wake lets the force wake a sleeping actor.
    if (actor)
        actor->addForceAtPos(ToNx(force), ToNx(position), NxForceMode(mode), wake != 0);
}

void TNxDynamicsBody::AddForce(const TVector& force, int mode, int wake)
{
    if (actor)
        actor->addForce(ToNx(force), NxForceMode(mode), wake != 0);
}

void TNxDynamicsBody::AddTorque(const TVector& torque, int mode, int wake)
{
    if (actor)
        actor->addTorque(ToNx(torque), NxForceMode(mode), wake != 0);
}

TVector TNxDynamicsBody::GetPointVelocity(const TVector& point)
{
    // The SDK expects the point in world space, not relative to the body.
    return actor ? FromNx(actor->getPointVelocity(ToNx(point))) : TVector(0, 0, 0, 1);
}

void TNxDynamicsBody::WakeUp(float seconds)
{
    if (actor)
        actor->wakeUp(seconds);
}

void TNxDynamicsBody::PutToSleep(int mode)
{
    // The actor is not put to sleep again while the body already counts as sleeping.
    if (!sleeping && actor)
        actor->putToSleep();
    // Modes 1 and 2 each set their state bit and restart frameCounter, even without an actor or
    // when already asleep. Any other mode leaves both alone.
    if (mode == 1)
        state |= StateSleepRequested, frameCounter = 0;
    else if (mode == 2)
        state |= StateHoldStill, frameCounter = 0;
}

void TNxDynamicsBody::SetPairFlags(TDynamicsBody* other, uint32_t value)
{
    TNxDynamicsBody* otherBody = static_cast<TNxDynamicsBody*>(other);
    // Needs actors on both sides. Unlike EnableMeshPairCollision, it replaces the pair's whole
    // flag word, so value must hold all the flags wanted.
    if (actor && otherBody && otherBody->actor)
        actor->getScene().setActorPairFlags(*actor, *otherBody->actor, value);
}

void TNxDynamicsBody::SetContactReport(uint32_t value, float threshold)
{
    // Exactly -1 stands for the largest real, a threshold that ordinary contact forces do not
    // reach. The replaced value is what gets stored, so -1 itself never arrives at the description
    // or the actor.
    if (threshold == -1.0f)
        threshold = NX_MAX_REAL;
    bodyDescription.contactReportThreshold = threshold;
    contactReportFlags = value;
    if (actor)
    {
        actor->setContactReportThreshold(threshold);
        actor->setContactReportFlags(value);
    }
}
