#pragma once
// What a scene reports of its contacts, and how contacts may be changed.
//
// Contact reports: after each step, one pair per touching actor pair whose
// actors' contact report flags, actor group pair flags or actor pair flags
// ask for an event of NxContactPairFlag (start touch, touch, end touch,
// forces and the force-threshold variants, the latter against the smaller
// of the two dynamic actors' thresholds). The forces are the step's summed normal
// and friction impulses over the step length. An actor released while
// touching gives an end-touch pair with its deleted flag at the next fetch.
//
// Trigger reports: a trigger shape pushes nothing; each step it reports the
// other shapes that begin (enter), go on (stay) or stop (leave) to overlap
// it, as far as its trigger bits ask. Two triggers do not report.
//
// Contact modification: for pairs in which an actor has
// NX_AF_CONTACT_MODIFICATION, one call per contact point before the solver
// runs. The data comes with the pair's values; the flags the callback
// raises say which of them the contact takes; false drops the contact.
//
// All reports arrive inside simulate or fetchResults on the calling thread.

#include "platform/physx/NxJointDesc.h"
#include "platform/physx/NxScene.h"

class NxContactPair
{
public:
    NxActor* actors[2] = {nullptr, nullptr};
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    bool isDeletedActor[2] = {false, false};
};

class NxUserContactReport
{
public:
    virtual ~NxUserContactReport() = default;
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;
};

// The status is one of NX_TRIGGER_ON_ENTER, NX_TRIGGER_ON_LEAVE and
// NX_TRIGGER_ON_STAY.
using NxTriggerFlag = NxShapeFlag;

class NxUserTriggerReport
{
public:
    virtual ~NxUserTriggerReport() = default;
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) = 0;
};

enum NxContactCallbackChange
{
    NX_CCC_MINIMPULSE = 1 << 0,
    NX_CCC_MAXIMPULSE = 1 << 1,
    NX_CCC_ERROR = 1 << 2,
    NX_CCC_TARGET = 1 << 3,
    NX_CCC_LOCALPOSITION0 = 1 << 4,
    NX_CCC_LOCALPOSITION1 = 1 << 5,
    NX_CCC_LOCALORIENTATION0 = 1 << 6,
    NX_CCC_LOCALORIENTATION1 = 1 << 7,
    NX_CCC_STATICFRICTION0 = 1 << 8,
    NX_CCC_STATICFRICTION1 = 1 << 9,
    NX_CCC_DYNAMICFRICTION0 = 1 << 10,
    NX_CCC_DYNAMICFRICTION1 = 1 << 11,
    NX_CCC_RESTITUTION = 1 << 12,
};

// One contact point: the bounds of its normal impulse, its error (normal x
// penetration), its target velocity, where it lies in each shape's space,
// and the frictions and restitution it uses.
struct NxContactCallbackData
{
    NxReal minImpulse = 0;
    NxReal maxImpulse = NX_MAX_REAL;
    NxVec3 error;
    NxVec3 target;
    NxVec3 localpos0;
    NxVec3 localpos1;
    NxQuat localorientation0;
    NxQuat localorientation1;
    NxReal staticFriction0 = 0;
    NxReal staticFriction1 = 0;
    NxReal dynamicFriction0 = 0;
    NxReal dynamicFriction1 = 0;
    NxReal restitution = 0;
};

class NxUserContactModify
{
public:
    virtual ~NxUserContactModify() = default;
    virtual bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1,
                                     NxU32 featureIndex0, NxU32 featureIndex1, NxContactCallbackData& data) = 0;
};
