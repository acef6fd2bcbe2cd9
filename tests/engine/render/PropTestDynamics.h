/*
 * Stands in for physics objects without simulating anything. The body stores the velocities and
 * the sleep state it is given and logs those calls to a list shared with other fakes, while the
 * joint keeps only whether it is broken and whether it is enabled. A test sets the public fields,
 * runs the code that drives the interfaces, and then reads the fields and the list. The remaining
 * operations do nothing or return zero, false or null, so code under test gets no useful answer
 * from them.
 */
#pragma once
// Recording fakes of the physics body and joint interfaces for the prop
// dynamics tests: a body sleeps or wakes as the test says and records its
// velocity and sleep calls; a joint is broken or not as the test says and,
// like the physics joint, is made whole again when its node is enabled.
#include "core/cluster/ClassNames.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"

#include <string>
#include <vector>

// Only the velocity setters and PutToSleep leave an event. A test that expects some other call has
// to extend that method first, because a silent one looks the same as one never called.
class TPropTestBody : public TDynamicsBody
{
public:
    // The event list is kept by reference and must outlive the body. The label starts each event,
    // as in "A.SetLinearVelocity" for a body labelled A.
    TPropTestBody(std::vector<std::string>& events, std::string label)
        : TDynamicsBody(ClassNames::TDynamicsBody), events(events), label(std::move(label))
    {
    }
    // The body reports no geometry, so a loop over its shapes ends at once and GetGeometry has
    // nothing to return.
    int GetGeometryCount() override { return 0; }
    TDynamicsGeometry* GetGeometry(int) override { return nullptr; }
    TDynamicsGeometry* __CreateGeometry(TCollisionMesh*, int) override { return nullptr; }
    TDynamicsGeometry* __CreateGeometry(TNode*, int) override { return nullptr; }
    void SetSkeletonJoint(TSkeleton*, TSkeletonBone*) override {}
    // Returns the word itself, not a copy, so a caller can change the flags through the reference
    // and a test can read them in flagsWord. SetFlags does not touch that word.
    uint32_t& GetFlags() override { return flagsWord; }
    const uint32_t* GetFlagsCopy() override { return nullptr; }
    void SetFlags(uint32_t) override {}
    void SetGroup(uint16_t) override {}
    uint16_t GetGroup() override { return 0; }
    void SetDominanceGroup(uint16_t) override {}
    uint16_t GetDominanceGroup() override { return 0; }
    bool IsDynamic() override { return false; }
    float ComputeKineticEnergy() override { return 0.0f; }
    uint32_t GetDynamic() override { return 0; }
    void SetDynamic(int) override {}
    void SetMass(float) override {}
    float GetMass() override { return 0.0f; }
    TVector GetCenterOfMass() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    void SetCenterOfMass(const TVector&) override {}
    void SetLinearDamping(float) override {}
    float GetLinearDamping() override { return 0.0f; }
    void SetAngularDamping(float) override {}
    float GetAngularDamping() override { return 0.0f; }
    // The last velocity is kept for the test to read from the field. GetLinearVelocity does not
    // report it but returns zero, and the angular pair works the same way.
    void SetLinearVelocity(const TVector& velocity) override
    {
        linear = velocity;
        events.push_back(label + ".SetLinearVelocity");
    }
    void SetAngularVelocity(const TVector& velocity) override
    {
        angular = velocity;
        events.push_back(label + ".SetAngularVelocity");
    }
    TVector GetLinearVelocity() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    TVector GetAngularVelocity() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    void SetMaxAngularVelocity(float) override {}
    float GetMaxAngularVelocity() override { return 0.0f; }
    void SetLinearMomentum(const TVector&) override {}
    void SetAngularMomentum(const TVector&) override {}
    TVector GetLinearMomentum() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    TVector GetAngularMomentum() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    void AddForceAtPosition(const TVector&, const TVector&, int, int) override {}
    void AddForce(const TVector&, int, int) override {}
    void AddTorque(const TVector&, int, int) override {}
    TVector GetPointVelocity(const TVector&) override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    bool IsGroupSleeping() override { return false; }
    bool IsSleeping() override { return sleeping; }
    // Leaves the sleep state alone: after PutToSleep the body stays asleep until the test clears
    // the field.
    void WakeUp(float) override {}
    // The mode is part of the event, so a test can tell the kinds of sleep apart: mode 1 on body A
    // gives "A.PutToSleep 1".
    void PutToSleep(int mode) override
    {
        sleeping = true;
        events.push_back(label + ".PutToSleep " + std::to_string(mode));
    }
    void SetPairFlags(TDynamicsBody*, uint32_t) override {}
    void SetContactReport(uint32_t, float) override {}

    std::vector<std::string>& events;
    std::string label;
    bool sleeping = false;
    // Both velocities start away from zero, so a body that has been stopped can be told from one
    // that was never touched.
    TVector linear{1.0f, 1.0f, 1.0f, 0.0f};
    TVector angular{1.0f, 1.0f, 1.0f, 0.0f};
    uint32_t flagsWord = 0;
};

// Has no event list; a test looks at its two fields instead.
class TPropTestJoint : public TDynamicsJoint
{
public:
    TPropTestJoint() : TDynamicsJoint(ClassNames::TDynamicsJoint) {}
    // Enabling clears the break and disabling keeps it. A test that wants a broken joint therefore
    // sets the field after the joint has been enabled, or the break is lost.
    void OnEnable(int flag) override
    {
        live = flag != 0;
        if (live)
            broken = 0;
    }
    TDynamicsBody* GetBodyA() override { return nullptr; }
    TDynamicsBody* GetBodyB() override { return nullptr; }
    void SetBodyA(TDynamicsBody*) override {}
    void SetBodyB(TDynamicsBody*, const TMatrix&) override {}
    int32_t GetState() override { return 0; }
    int32_t GetKind() override { return 0; }
    void SetGlobalAnchor(const TVector&) override {}
    void SetGlobalAxis(const TVector&) override {}
    TVector GetGlobalAnchor() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    TVector GetGlobalAxis() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    void SetLocalFrameA(const TMatrix&) override {}
    void SetLocalFrameB(const TMatrix&) override {}
    void SetBreakable(float, float) override {}
    void GetBreakable(float&, float&) override {}
    bool IsBreakable() override { return false; }
    // Returns the number as the test set it, without reducing it to 0 or 1.
    int32_t IsBroken() override { return broken; }
    void SetSpring(float, float, float, int32_t) override {}
    void SetLimits(float, float) override {}
    void SetDrivePosition(const TVector&) override {}
    void SetDriveOrientation(const TVector&) override {}
    void SetDriveLinearVelocity(const TVector&) override {}
    void SetDriveAngularVelocity(const TVector&) override {}
    void SetMotor(float, float, float) override {}
    float GetAngle() override { return 0.0f; }
    float GetVelocity() override { return 0.0f; }

    int32_t broken = 0;
    bool live = false;
};
