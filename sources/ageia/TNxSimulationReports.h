#pragma once
// The SDK callback objects that report contacts and triggers and change
// contacts while the scene steps. All four are stateless singletons handed
// to every scene (the wheel contact report to wheel shapes) and called on
// the simulating thread; they find the engine objects behind SDK actors and
// shapes through the tagged user data, checking its kind.

#include "platform/physx/NxContactReport.h"
#include "platform/physx/NxWheelShape.h"

// Passes each contact pair to both bodies' listeners (slot 1); nothing when
// either actor was deleted.
class TNxContactReport : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override;
    static TNxContactReport& Get();
};

// Passes each trigger event to the trigger body's and then the other body's
// listener (slot 3) with both geometries.
class TNxTriggerReport : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) override;
    static TNxTriggerReport& Get();
};

// Keeps a wheel's contact no closer than its radius - 0.02, so that the
// wheel rim never sinks into the ground.
class TNxWheelContactReport : public NxUserWheelContactModify
{
public:
    bool onWheelContact(NxWheelShape* wheelShape, NxVec3& contactPoint, NxVec3& contactNormal,
                        NxReal& contactPosition, NxReal& normalForce, NxShape* otherShape,
                        NxMaterialIndex& otherShapeMaterialIndex, NxU32 otherShapeFeatureIndex) override;
    static TNxWheelContactReport& Get();
};

// Conveyor belts push what lies on them along their Z axis; spheres do not
// push each other, and sink into soft ground ("Mud", "Grass") before it
// holds them.
class TNxContactModify : public NxUserContactModify
{
public:
    bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32 featureIndex0,
                             NxU32 featureIndex1, NxContactCallbackData& data) override;
    static TNxContactModify& Get();
};
