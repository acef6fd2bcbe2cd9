#pragma once
// An actor on a Bullet rigid body. The body's frame is the actor's centre of
// mass: body pose = actor pose * mass-local pose. Shapes hang below it
// directly when there is one at the body's frame, else in a compound.
//
// Sleep is the SDK's, not Bullet's: an awake body keeps Bullet from
// deactivating it; a sleeping one is held in Bullet's sleeping state, and
// Bullet waking it (an awake body in its island) wakes the actor.

#include "platform/physx/NxActor.h"
#include "platform/physx/TBulletShape.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class btCollisionObject;
class btCompoundShape;
class btRigidBody;
class TBulletScene;

class TBulletActor : public NxActor
{
public:
    explicit TBulletActor(TBulletScene& owner);
    ~TBulletActor() override;

    // Builds shapes, mass and body from a description; false with the
    // reason when the SDK would refuse it.
    bool Build(const NxActorDesc& desc, const char*& reason);

    // The actor a body of the world belongs to (its user pointer), or null.
    static TBulletActor* Of(const btCollisionObject* object);

    btRigidBody* Body() const { return body.get(); }
    TBulletScene& Scene() const { return scene; }
    const std::vector<TShapeCore*>& Cores() const { return cores; }
    // True for a dynamic actor that is not kinematic.
    bool IsMoving() const { return dynamic && !(bodyFlags & NX_BF_KINEMATIC); }
    bool IsKinematic() const { return dynamic && (bodyFlags & NX_BF_KINEMATIC); }
    NxU32 ActorFlags() const { return actorFlags; }
    bool Sleeping() const { return sleeping; }
    // The actor's place in its scene's creation order.
    uint64_t Order() const { return order; }
    // True for an actor that has a trigger shape.
    bool HasTrigger() const;
    bool ReportedAwake() const { return reportedAwake; }
    void SetReportedAwake(bool awake) { reportedAwake = awake; }

    // Puts the shapes under the body again after a shape or centre of mass
    // change.
    void RebuildCollision();
    // The body's bounds in the broad phase, after a move or a margin change
    // that no step measures (a body at rest keeps its bounds).
    void UpdateBounds();
    // Filtering changed: the body's pairs are found again.
    void Refilter();
    // The step loop: forces and kinematic moves before a step, damping and
    // the sleep counter after it.
    void BeforeStep(float step, int index, int count);
    void AfterStep(float step);
    void EndSimulate();
    bool CounterElapsed() const { return wakeCounter <= 0; }
    void Wake(float counter);
    void Sleep();

    // Where the actor stands after the next simulate's steps: the target of
    // a kinematic move given since the last one, or where it is.
    NxMat34 PoseAhead() const { return moving ? moveTo : getGlobalPose(); }

    NxScene& getScene() const override;
    void setGlobalPose(const NxMat34& pose) override;
    void setGlobalPosition(const NxVec3& position) override;
    void setGlobalOrientation(const NxMat33& orientation) override;
    NxMat34 getGlobalPose() const override;
    NxVec3 getGlobalPosition() const override { return getGlobalPose().t; }
    NxMat33 getGlobalOrientation() const override { return getGlobalPose().M; }
    void moveGlobalPose(const NxMat34& pose) override;
    void moveGlobalPosition(const NxVec3& position) override;

    NxU32 getNbShapes() const override { return NxU32(faces.size()); }
    NxShape* const* getShapes() const override { return faces.data(); }

    void setGroup(NxActorGroup value) override { group = value; }
    NxActorGroup getGroup() const override { return group; }
    void setDominanceGroup(NxDominanceGroup value) override { dominanceGroup = value & 31; }
    NxDominanceGroup getDominanceGroup() const override { return dominanceGroup; }
    void raiseActorFlag(NxActorFlag flag) override;
    void clearActorFlag(NxActorFlag flag) override;
    bool readActorFlag(NxActorFlag flag) const override { return (actorFlags & flag) != 0; }
    bool isDynamic() const override { return dynamic; }

    void setCMassOffsetLocalPose(const NxMat34& pose) override;
    void setCMassOffsetLocalPosition(const NxVec3& position) override;
    NxMat34 getCMassLocalPose() const override { return massLocalPose; }
    NxVec3 getCMassGlobalPosition() const override;
    void setMass(NxReal value) override;
    NxReal getMass() const override { return mass; }
    void setMassSpaceInertiaTensor(const NxVec3& inertia) override;
    NxVec3 getMassSpaceInertiaTensor() const override { return massSpaceInertia; }

    void setLinearDamping(NxReal damping) override { linearDamping = damping; }
    NxReal getLinearDamping() const override { return linearDamping; }
    void setAngularDamping(NxReal damping) override { angularDamping = damping; }
    NxReal getAngularDamping() const override { return angularDamping; }
    void setLinearVelocity(const NxVec3& velocity) override;
    NxVec3 getLinearVelocity() const override;
    void setAngularVelocity(const NxVec3& velocity) override;
    NxVec3 getAngularVelocity() const override;
    void setMaxAngularVelocity(NxReal velocity) override { maxAngularVelocity = velocity; }
    NxReal getMaxAngularVelocity() const override { return maxAngularVelocity; }
    void setLinearMomentum(const NxVec3& momentum) override;
    NxVec3 getLinearMomentum() const override;
    void setAngularMomentum(const NxVec3& momentum) override;
    NxVec3 getAngularMomentum() const override;

    void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup) override;
    void addForce(const NxVec3& force, NxForceMode mode, bool wakeup) override;
    void addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup) override;
    NxReal computeKineticEnergy() const override;
    NxVec3 getPointVelocity(const NxVec3& point) const override;

    bool isGroupSleeping() const override;
    bool isSleeping() const override { return dynamic && sleeping; }
    NxReal getSleepLinearVelocity() const override { return sleepLinearVelocity; }
    void setSleepLinearVelocity(NxReal threshold) override;
    NxReal getSleepAngularVelocity() const override { return sleepAngularVelocity; }
    void setSleepAngularVelocity(NxReal threshold) override;
    NxReal getSleepEnergyThreshold() const override { return sleepEnergyThreshold; }
    void setSleepEnergyThreshold(NxReal threshold) override;
    void wakeUp(NxReal wakeCounterValue) override;
    void putToSleep() override;

    void raiseBodyFlag(NxBodyFlag flag) override;
    void clearBodyFlag(NxBodyFlag flag) override;
    bool readBodyFlag(NxBodyFlag flag) const override { return (bodyFlags & flag) != 0; }

    void setContactReportFlags(NxU32 flags) override { contactReportFlags = flags; }
    NxU32 getContactReportFlags() const override { return contactReportFlags; }
    void setContactReportThreshold(NxReal threshold) override { contactReportThreshold = threshold; }
    NxReal getContactReportThreshold() const override { return contactReportThreshold; }
    void setSolverIterationCount(NxU32 count) override { solverIterationCount = count; }
    NxU32 getSolverIterationCount() const override { return solverIterationCount; }

private:
    bool ComputeMass(const NxActorDesc& desc, const char*& reason);
    // Mass, inertia and the body flags given to Bullet.
    void ApplyBodyState();
    // True (and an invalid-operation report) when a body call reaches a
    // static actor.
    bool RefuseStatic(const char* operation) const;
    void AddMassScaled(const NxVec3& force, NxForceMode mode);
    void AddMassScaledTorque(const NxVec3& torque, NxForceMode mode);
    void WakeForApi(bool wakeup);
    // Forces or a move wait for the next simulate: its end clears them,
    // whether the actor slept through it or not.
    void NotePending();
    float SleepMeasure() const;

    TBulletScene& scene;
    const uint64_t order;
    std::vector<std::unique_ptr<NxShape>> shapes;
    std::vector<NxShape*> faces;
    std::vector<TShapeCore*> cores;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;

    bool dynamic = false;
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;
    NxReal mass = 0;
    NxU32 bodyFlags = 0;
    NxU32 actorFlags = 0;
    NxActorGroup group = 0;
    NxDominanceGroup dominanceGroup = 0;
    NxU32 contactReportFlags = 0;
    NxReal contactReportThreshold = NX_MAX_REAL;
    NxU32 solverIterationCount = 4;
    NxReal linearDamping = 0, angularDamping = 0;
    NxReal maxAngularVelocity = 7;
    NxReal sleepLinearVelocity = 0.15f, sleepAngularVelocity = 0.14f, sleepEnergyThreshold = 0.005f;
    NxReal sleepDamping = 0;

    bool sleeping = false;
    bool reportedAwake = false;
    float wakeCounter = 0;
    float filteredMeasure = 0;

    // Force and torque applied over the next simulate, as accelerations,
    // and the smooth modes' velocity changes spread over its steps.
    NxVec3 linearAcceleration, angularAcceleration;
    NxVec3 linearSpread, angularSpread;

    bool moving = false;
    NxMat34 moveFrom, moveTo;
    bool pending = false;
};
