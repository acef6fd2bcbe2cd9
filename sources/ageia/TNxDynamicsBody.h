#pragma once
// TNxDynamicsBody: a dynamics body over one SDK actor (class type 80).
//
// The record keeps what the actor is made from (the body description, actor
// and contact-report flags, group, dominance group) so that the manager can
// build the actor again after every release; setters store the value and,
// while the actor exists, give it to the actor. A body without actor
// (before the first creation pass, or whose actor the SDK refused) keeps its
// stored values; the actor operations then do nothing and answer 0.
//
// The awake-body list of the manager is threaded through pNext and
// pPrevious: the SDK's wake notice appends an enabled body, its sleep notice
// unlinks it.

#include "ageia/TNxUserTag.h"
#include "core/math/TMatrix.h"
#include "core/math/TTransformLerp.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "platform/physx/NxActor.h"

class TClassDescription;
class TNxDynamicsGeometry;
class TNxDynamicsManager;
class TScript;

class TNxDynamicsBody : public TDynamicsBody
{
public:
    TNxDynamicsBody();

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override;

    int GetGeometryCount() override { return geometryCount; }
    TDynamicsGeometry* GetGeometry(int index) override;
    TDynamicsGeometry* __CreateGeometry(TCollisionMesh* mesh, int kind) override;
    TDynamicsGeometry* __CreateGeometry(TNode* node, int kind) override;
    void SetSkeletonJoint(TSkeleton* skeleton, TSkeletonBone* joint) override;
    uint32_t& GetFlags() override { return flags; }
    const uint32_t* GetFlagsCopy() override;
    void SetFlags(uint32_t value) override;
    void SetGroup(uint16_t value) override;
    uint16_t GetGroup() override { return static_cast<uint16_t>(group); }
    void SetDominanceGroup(uint16_t value) override;
    uint16_t GetDominanceGroup() override { return static_cast<uint16_t>(dominanceGroup); }
    bool IsDynamic() override { return actor && actor->isDynamic(); }
    float ComputeKineticEnergy() override { return actor ? actor->computeKineticEnergy() : 0.0f; }
    uint32_t GetDynamic() override { return state & StateDynamic; }
    void SetDynamic(int mode) override;
    void SetMass(float mass) override;
    float GetMass() override { return bodyDescription.mass; }
    TVector GetCenterOfMass() override;
    void SetCenterOfMass(const TVector& position) override;
    void SetLinearDamping(float value) override;
    float GetLinearDamping() override { return bodyDescription.linearDamping; }
    void SetAngularDamping(float value) override;
    float GetAngularDamping() override { return bodyDescription.angularDamping; }
    void SetLinearVelocity(const TVector& velocity) override;
    void SetAngularVelocity(const TVector& velocity) override;
    TVector GetLinearVelocity() override;
    TVector GetAngularVelocity() override;
    void SetMaxAngularVelocity(float value) override;
    float GetMaxAngularVelocity() override { return bodyDescription.maxAngularVelocity; }
    void SetLinearMomentum(const TVector& momentum) override;
    void SetAngularMomentum(const TVector& momentum) override;
    TVector GetLinearMomentum() override;
    TVector GetAngularMomentum() override;
    void AddForceAtPosition(const TVector& force, const TVector& position, int mode, int wake) override;
    void AddForce(const TVector& force, int mode, int wake) override;
    void AddTorque(const TVector& torque, int mode, int wake) override;
    TVector GetPointVelocity(const TVector& point) override;
    bool IsGroupSleeping() override { return actor && actor->isGroupSleeping(); }
    bool IsSleeping() override { return sleeping != 0; }
    void WakeUp(float seconds) override;
    void PutToSleep(int mode) override;
    void SetPairFlags(TDynamicsBody* other, uint32_t value) override;
    void SetContactReport(uint32_t value, float threshold) override;
    virtual void SetSkeletonAttachment(TSkeleton* skeleton, TSkeletonAttachmentRequest* request);

    // Builds the actor in the scene from the record and the geometries'
    // descriptions; a refusal is logged and leaves the body without actor.
    void _CreateActor(NxScene* scene);
    // Unlinks the body from the awake list and releases its actor.
    void _ReleaseActor(TNxDynamicsManager* manager);
    // Makes a loaded record usable: no listener (a loaded word cannot point
    // at code), no actor, no list links, its tag, and a geometry count
    // within the record (a bad one is logged and counts as none).
    void __ClearRunTime(int index);

    // Bound to a skeleton joint or attachment entry.
    bool IsBound() const;
    // Writes the body's pose (binding x pose) into the skeleton it drives.
    void __WriteSkeleton(const TMatrix& bodyPose);

    // The SDK's wake and sleep notices.
    void __OnWake(TNxDynamicsManager* manager);
    void __OnSleep(TNxDynamicsManager* manager);
    bool IsLinked(const TNxDynamicsManager* manager) const;

    static TClassDescription& GetDescription();

    TScript* pScript = nullptr;
    TDynamicsBodyMethods* pMethods = nullptr;
    TTransformLerp interpolation{};
    uint32_t state = StateDynamic;
    uint32_t group = 0;
    uint32_t dominanceGroup = 0;
    int32_t frameCounter = 0;
    int32_t sleeping = 0;
    NxActor* actor = nullptr;
    int32_t geometryCount = 0;
    TNxDynamicsGeometry* aGeometry[MaxGeometries] = {};
    TNxDynamicsBody* pNext = nullptr;
    TNxDynamicsBody* pPrevious = nullptr;
    uint32_t flags = 0;
    NxBodyDesc bodyDescription;
    uint32_t actorFlags = 0;
    uint32_t contactReportFlags = 0;
    TNxUserTag tag;
    TSkeleton* pSkeleton = nullptr;
    int32_t skeletonJoint = 0;
    TMatrix binding{};

private:
    void _SetKinematicBit(bool kinematic);
};
