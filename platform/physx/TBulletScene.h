#pragma once
// A scene on a Bullet dynamics world, stepped in fixed steps by simulate.
// Filtering runs in our broadphase filter and in Bullet's compound child
// pair callbacks; materials are combined when a contact point is added;
// dominance is applied to the solver's contact rows.

#include "platform/physx/NxContactReport.h"
#include "platform/physx/NxJoint.h"
#include "platform/physx/NxScene.h"
#include "platform/physx/TBulletActor.h"
#include "platform/physx/TBulletMaterial.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <unordered_set>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btVector3;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btOverlapFilterCallback;
class TBulletJointCore;
class TBulletSdk;
class TBulletSceneQuery;
class TBulletWorld;
class TWheelShape;
struct TQueryVolume;

class TBulletScene : public NxScene
{
public:
    TBulletScene(TBulletSdk& owner, const NxSceneDesc& desc);
    ~TBulletScene() override;

    TBulletSdk& Sdk() const { return sdk; }
    NxUserOutputStream* Output() const;
    TBulletWorld& World() const { return *world; }
    const NxVec3& Gravity() const { return gravity; }
    // The lock simulate and fetch hold; queries take it shared.
    std::shared_mutex& Lock() { return lock; }

    void AddBody(TBulletActor& actor);
    void RemoveBody(TBulletActor& actor);
    // Drops the actor's pairs so that the filter decides them again (all
    // actors when null).
    void Refilter(TBulletActor* actor);
    // The actor's sleep state changed; reported at the next simulate or
    // fetch.
    void NoteSleepChange(TBulletActor& actor);
    // The awake dynamic actors, in creation order: what a step looks at.
    // Actors at rest cost a step nothing.
    const std::vector<TBulletActor*>& AwakeActors() const { return awakeActors; }
    void NoteAwake(TBulletActor& actor);
    void NoteAsleep(TBulletActor& actor);
    // Sets a static or sleeping kinematic actor's body aside from the work
    // of a step, or puts it back once it may move (see TBulletWorld).
    void UpdateSetAside(TBulletActor& actor);
    // The actor holds forces or a move for the next simulate.
    void NotePending(TBulletActor& actor);
    uint64_t NextActorOrder() { return actorOrder++; }

    const NxMaterialDesc& MaterialOf(NxMaterialIndex index) const;
    bool ActorsMayCollide(const TBulletActor& a, const TBulletActor& b) const;
    // The actors whose bounds in the broad phase meet the box: the near few
    // of a level's thousands. A body at rest keeps the bounds its last move
    // gave it; a moving body's were measured at its last step's start and
    // sweep that step.
    std::vector<TBulletActor*> ActorsInBox(const btVector3& min, const btVector3& max) const;
    bool ShapesMayCollide(const TShapeCore& a, const TShapeCore& b) const;
    // The flags, groups, groups masks and pair flags of two shapes allow
    // them to touch (what kind of shapes they are aside).
    bool PairFiltersPass(const TShapeCore& a, const TShapeCore& b) const;
    // Dominance of actor a against actor b: 0 when b's contacts do not move a.
    float DominanceOf(const TBulletActor& a, const TBulletActor& b) const;
    // True once a dominance pair lets one side alone give way.
    bool HasDominance() const { return hasDominance; }
    int StepsOfLastSimulate() const { return lastSteps; }
    // True while Bullet steps: callbacks (contact modification) run then,
    // and force calls they make wait for the next step.
    bool Stepping() const { return stepping; }
    void Defer(TBulletActor& actor, std::function<void()> call);
    // The groups-mask test of the filter operations and constants.
    bool MaskTestPasses(const NxGroupsMask& a, const NxGroupsMask& b) const;

    NxPhysicsSDK& getPhysicsSDK() override;

    NxActor* createActor(const NxActorDesc& desc) override;
    void releaseActor(NxActor& actor) override;
    NxU32 getNbActors() const override { return NxU32(actorList.size()); }
    NxActor** getActors() override { return actorList.data(); }

    NxJoint* createJoint(const NxJointDesc& desc) override;
    void releaseJoint(NxJoint& joint) override;
    NxU32 getNbJoints() const override { return NxU32(joints.size()); }

    NxMaterial* createMaterial(const NxMaterialDesc& desc) override;
    void releaseMaterial(NxMaterial& material) override;
    NxU32 getNbMaterials() const override;
    NxMaterialIndex getHighestMaterialIndex() const override { return NxMaterialIndex(materials.size() - 1); }
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) override;

    void setGravity(const NxVec3& value) override;
    void getGravity(NxVec3& value) override { value = gravity; }
    void setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method) override;
    void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method,
                   NxU32* numSubSteps) const override;

    void simulate(NxReal elapsedTime) override;
    void flushStream() override;
    bool checkResults(NxSimulationStatus status, bool block) override;
    bool fetchResults(NxSimulationStatus status, bool block, NxU32* errorState) override;

    void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable) override;
    bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const override;
    void setDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2,
                               NxConstraintDominance dominance) override;
    NxConstraintDominance getDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2) const override;
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) override;
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const override;
    void setActorPairFlags(NxActor& actor1, NxActor& actor2, NxU32 flags) override;
    NxU32 getActorPairFlags(NxActor& actor1, NxActor& actor2) const override;
    void setShapePairFlags(NxShape& shape1, NxShape& shape2, NxU32 flags) override;
    NxU32 getShapePairFlags(NxShape& shape1, NxShape& shape2) const override;

    void setFilterOps(NxFilterOp op0, NxFilterOp op1, NxFilterOp op2) override;
    void setFilterBool(bool flag) override;
    void setFilterConstant0(const NxGroupsMask& mask) override;
    void setFilterConstant1(const NxGroupsMask& mask) override;
    void getFilterOps(NxFilterOp& op0, NxFilterOp& op1, NxFilterOp& op2) const override;
    bool getFilterBool() const override { return filterBool; }
    NxGroupsMask getFilterConstant0() const override { return filterConstant0; }
    NxGroupsMask getFilterConstant1() const override { return filterConstant1; }

    void setUserNotify(NxUserNotify* callback) override { userNotify = callback; }
    NxUserNotify* getUserNotify() const override { return userNotify; }
    void setUserContactReport(NxUserContactReport* callback) override { userContactReport = callback; }
    NxUserContactReport* getUserContactReport() const override { return userContactReport; }
    void setUserTriggerReport(NxUserTriggerReport* callback) override { userTriggerReport = callback; }
    NxUserTriggerReport* getUserTriggerReport() const override { return userTriggerReport; }
    void setUserContactModify(NxUserContactModify* callback) override { userContactModify = callback; }
    NxUserContactModify* getUserContactModify() const override { return userContactModify; }

    NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit, NxU32 groups,
                                 NxReal maxDist, NxU32 hintFlags, const NxGroupsMask* groupsMask,
                                 NxShape** cache) const override;
    NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType,
                           NxU32 groups, NxReal maxDist, NxU32 hintFlags,
                           const NxGroupsMask* groupsMask) const override;
    NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
                              NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                              const NxGroupsMask* groupsMask, bool accurateCollision) override;
    NxU32 overlapOBBShapes(const NxBox& worldBox, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
                           NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                           const NxGroupsMask* groupsMask, bool accurateCollision) override;
    NxU32 overlapCapsuleShapes(const NxCapsule& worldCapsule, NxShapesType shapeType, NxU32 nbShapes,
                               NxShape** shapes, NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                               const NxGroupsMask* groupsMask, bool accurateCollision) override;
    bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 activeGroups,
                            const NxGroupsMask* groupsMask) override;
    bool checkOverlapOBB(const NxBox& worldBox, NxShapesType shapeType, NxU32 activeGroups,
                         const NxGroupsMask* groupsMask) override;
    bool checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapeType, NxU32 activeGroups,
                             const NxGroupsMask* groupsMask) override;
    NxSceneQuery* createSceneQuery(const NxSceneQueryDesc& desc) override;
    bool releaseSceneQuery(NxSceneQuery& query) override;

private:
    using PairKey = std::pair<const void*, const void*>;
    static PairKey KeyOf(const void* a, const void* b) { return a < b ? PairKey(a, b) : PairKey(b, a); }
    // The shapes overlapping a volume, found under the lock, then handed to
    // the buffer and the callback.
    NxU32 OverlapShapes(const TQueryVolume& volume, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
                        NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups, const NxGroupsMask* groupsMask,
                        bool accurate, bool firstOnly);
    void StepOnce(float step, int index, int count);
    // Where a body set aside goes back into the world's list: before the
    // first body of a later actor, so that a list in creation order stays
    // in it.
    int PlaceInWorld(const TBulletActor& actor) const;
    // The wheels of the awake moving actors act before Bullet's step.
    void StepWheels(float step);
    void ForgetWheelContacts(const TBulletActor& actor);
    // Contact pairs and trigger overlaps after a step, reported at the next
    // fetch; a released actor ends its touches and drops its overlaps.
    void CollectContacts(float step);
    void CollectTriggers();
    // The actors a trigger shape may report: those its bounds meet in the
    // broad phase, and the awake moving ones by their bounds now (a body's
    // bounds in the broad phase trail its last step's motion).
    std::vector<TBulletActor*> TriggerCandidates(const btVector3& min, const btVector3& max) const;
    // Keeps the actor among the trigger owners exactly while it has a
    // trigger shape.
    void UpdateTriggerOwner(TBulletActor& actor);
    void DeliverReports();
    void ForgetReportsOf(TBulletActor& actor);
    void RunDeferred();
    void UpdateSleep(float step);
    // Actors asleep for the stand-in whom Bullet woke in this step: those
    // sharing an island with an awake body, and those a moving kinematic
    // body touches.
    void WakeWhatBulletWoke();
    void ApplyRefilter();
    // Reports the sleep changes since the last report to the user notify.
    void DeliverSleepReports();
    // Joints around a step: prepared before it (feedback cleared, free
    // spinning motors), breaks found after it and reported at the next
    // fetch; the joints of a released actor
    // stop acting.
    void PrepareJointsForStep();
    void FindJointBreaks(float step);
    void DeliverJointBreaks();
    void UnbindJoints(const TBulletActor& actor);
    void ReleaseJoints();

    TBulletSdk& sdk;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<TBulletWorld> world;
    mutable std::shared_mutex lock;

    std::vector<std::unique_ptr<TBulletActor>> actors;
    std::vector<NxActor*> actorList;
    uint64_t actorOrder = 0;
    size_t dynamicActors = 0;
    // Sorted by creation order.
    std::vector<TBulletActor*> awakeActors;
    std::vector<TBulletActor*> triggerOwners;
    // The actors with wheels (a shape's kind never changes), in creation
    // order.
    std::vector<TBulletActor*> wheelOwners;
    std::vector<TBulletActor*> pendingActors;
    // Actors woken while Bullet steps, put back into its lists after it.
    std::vector<TBulletActor*> restoreAfterStep;
    // The sleep update's working lists, kept from step to step: the actors
    // the step ran, those whose counters ran out, and whether each island
    // may sleep, by Bullet's island tag.
    std::vector<TBulletActor*> steppedActors;
    std::vector<TBulletActor*> sleepCandidates;
    std::vector<signed char> islandCanSleep;
    // The wheels stepped, each actor's range of them, in turn.
    std::vector<TWheelShape*> steppedWheels;
    std::vector<std::pair<size_t, size_t>> actorWheels;
    std::vector<std::unique_ptr<TBulletMaterial>> materials;  // by index; null when released
    struct TJointEntry
    {
        std::unique_ptr<NxJoint> joint;
        TBulletJointCore* core;
    };
    std::vector<TJointEntry> joints;
    std::vector<std::pair<NxJoint*, NxReal>> brokenJoints;

    NxVec3 gravity;
    NxReal stepLength = 1.0f / 60.0f;
    NxU32 maxSteps = 8;
    NxTimeStepMethod stepMethod = NX_TIMESTEP_FIXED;
    double accumulator = 0;
    int lastSteps = 0;
    bool simulating = false;

    NxUserNotify* userNotify = nullptr;
    NxUserContactReport* userContactReport = nullptr;
    NxUserTriggerReport* userTriggerReport = nullptr;
    NxUserContactModify* userContactModify = nullptr;

    NxU32 groupCollision[32];
    NxConstraintDominance dominance[32][32];
    bool hasDominance = false;
    std::map<std::pair<NxActorGroup, NxActorGroup>, NxU32> actorGroupPairFlags;
    std::map<PairKey, NxU32> actorPairFlags;
    std::map<PairKey, NxU32> shapePairFlags;
    NxFilterOp filterOps[3] = {NX_FILTEROP_AND, NX_FILTEROP_AND, NX_FILTEROP_AND};
    bool filterBool = false;
    NxGroupsMask filterConstant0, filterConstant1;
    bool refilterAll = false;
    std::unordered_set<TBulletActor*> refilterActors;
    std::unordered_set<TBulletActor*> sleepChanges;
    struct TTouch
    {
        NxActor* actors[2];
        bool above;  // the normal force was above the pair's threshold
    };
    // Sorted by pair.
    std::vector<std::pair<PairKey, TTouch>> touches;
    struct TContactReportEntry
    {
        NxContactPair pair;
        NxU32 events;
    };
    std::vector<TContactReportEntry> contactReports;
    std::set<std::pair<NxShape*, NxShape*>> overlaps;  // trigger shape, other shape
    struct TTriggerReportEntry
    {
        NxShape* trigger;
        NxShape* other;
        NxTriggerFlag status;
    };
    std::vector<TTriggerReportEntry> triggerReports;
    bool stepping = false;
    // The wheels' tires are solved in turn, the other way round every other
    // step, so that no wheel always has the last word.
    bool wheelsReversed = false;
    struct TDeferredCall
    {
        TBulletActor* actor;
        std::function<void()> call;
    };
    std::vector<TDeferredCall> deferred;
    // Last, so that query workers stop before anything they read goes.
    std::vector<std::unique_ptr<TBulletSceneQuery>> sceneQueries;
};
