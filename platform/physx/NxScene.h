#pragma once
// A scene: actors and materials simulated together in fixed steps.
//
// Threads: simulate and fetchResults may run on a worker thread; they hold
// the scene's lock, which queries take for reading. Callbacks (the user
// notify) arrive on the thread that calls simulate or fetchResults, never
// from inside another API call.
//
// Filtering: two shapes collide when their actors' flags, the group
// collision flag of their groups, their groups masks and the pair flags all
// allow it. The groups-mask test is
//   ((G0 op0 K0) op2 (G1 op1 K1)) == filterBool
// over 128-bit masks, G the shapes' masks and K the filter constants.

#include "platform/physx/NxActor.h"
#include "platform/physx/NxMaterial.h"
#include "platform/physx/NxSceneQuery.h"

class NxJoint;
class NxJointDesc;
class NxUserContactReport;
class NxUserTriggerReport;
class NxUserContactModify;

enum NxTimeStepMethod
{
    NX_TIMESTEP_FIXED = 0,
    NX_TIMESTEP_VARIABLE = 1,
    NX_TIMESTEP_INHERIT = 2,
};

enum NxSimulationType
{
    NX_SIMULATION_SW = 0,
    NX_SIMULATION_HW = 1,
};

enum NxSimulationStatus
{
    NX_RIGID_BODY_FINISHED = 1 << 0,
    NX_ALL_FINISHED = 1 << 0,
    NX_PRIMARY_FINISHED = 1 << 1,
};

enum NxFilterOp
{
    NX_FILTEROP_AND = 0,
    NX_FILTEROP_OR = 1,
    NX_FILTEROP_XOR = 2,
    NX_FILTEROP_NAND = 3,
    NX_FILTEROP_NOR = 4,
    NX_FILTEROP_NXOR = 5,
    NX_FILTEROP_SWAP_AND = 6,
};

// Pair flags (actor pairs, actor group pairs, actors' contact report
// flags): whether a pair collides, and which contact events it reports.
enum NxContactPairFlag
{
    NX_IGNORE_PAIR = 1 << 0,
    NX_NOTIFY_ON_START_TOUCH = 1 << 1,
    NX_NOTIFY_ON_END_TOUCH = 1 << 2,
    NX_NOTIFY_ON_TOUCH = 1 << 3,
    NX_NOTIFY_ON_IMPACT = 1 << 4,
    NX_NOTIFY_ON_ROLL = 1 << 5,
    NX_NOTIFY_ON_SLIDE = 1 << 6,
    NX_NOTIFY_FORCES = 1 << 7,
    NX_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD = 1 << 8,
    NX_NOTIFY_ON_END_TOUCH_FORCE_THRESHOLD = 1 << 9,
    NX_NOTIFY_ON_TOUCH_FORCE_THRESHOLD = 1 << 10,
    NX_NOTIFY_CONTACT_MODIFICATION = 1 << 16,
};

// How much each actor of a contact gives way: 0 means the actor is not moved
// by the other one.
struct NxConstraintDominance
{
    NxReal dominance0 = 1.0f;
    NxReal dominance1 = 1.0f;
};

class NxUserNotify
{
public:
    virtual ~NxUserNotify() = default;
    virtual bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) = 0;
    virtual void onWake(NxActor** actors, NxU32 count) = 0;
    virtual void onSleep(NxActor** actors, NxU32 count) = 0;
};

class NxSceneDesc
{
public:
    NxVec3 gravity;
    NxUserNotify* userNotify = nullptr;
    NxUserTriggerReport* userTriggerReport = nullptr;
    NxUserContactModify* userContactModify = nullptr;
    NxUserContactReport* userContactReport = nullptr;
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
    NxSimulationType simType = NX_SIMULATION_SW;
    NxU32 flags = 0;
    void* userData = nullptr;

    void setToDefault() { *this = NxSceneDesc(); }
    bool isValid() const;
};

class NxPhysicsSDK;

class NxScene
{
public:
    void* userData = nullptr;

    virtual ~NxScene() = default;
    virtual NxPhysicsSDK& getPhysicsSDK() = 0;

    virtual NxActor* createActor(const NxActorDesc& desc) = 0;
    virtual void releaseActor(NxActor& actor) = 0;
    virtual NxU32 getNbActors() const = 0;
    virtual NxActor** getActors() = 0;

    // Joints (NxJoint.h): null, with an invalid-parameter report, for a
    // descriptor the SDK refuses.
    virtual NxJoint* createJoint(const NxJointDesc& desc) = 0;
    virtual void releaseJoint(NxJoint& joint) = 0;
    virtual NxU32 getNbJoints() const = 0;

    virtual NxMaterial* createMaterial(const NxMaterialDesc& desc) = 0;
    virtual void releaseMaterial(NxMaterial& material) = 0;
    virtual NxU32 getNbMaterials() const = 0;
    virtual NxMaterialIndex getHighestMaterialIndex() const = 0;
    virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;

    virtual void setGravity(const NxVec3& gravity) = 0;
    virtual void getGravity(NxVec3& gravity) = 0;
    virtual void setTiming(NxReal maxTimestep = 1.0f / 60.0f, NxU32 maxIter = 8,
                           NxTimeStepMethod method = NX_TIMESTEP_FIXED) = 0;
    virtual void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method,
                           NxU32* numSubSteps = nullptr) const = 0;

    virtual void simulate(NxReal elapsedTime) = 0;
    virtual void flushStream() = 0;
    virtual bool checkResults(NxSimulationStatus status, bool block = false) = 0;
    virtual bool fetchResults(NxSimulationStatus status, bool block = false, NxU32* errorState = nullptr) = 0;

    virtual void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable) = 0;
    virtual bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const = 0;
    virtual void setDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2,
                                       NxConstraintDominance dominance) = 0;
    virtual NxConstraintDominance getDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2) const = 0;
    virtual void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) = 0;
    virtual NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const = 0;
    virtual void setActorPairFlags(NxActor& actor1, NxActor& actor2, NxU32 flags) = 0;
    virtual NxU32 getActorPairFlags(NxActor& actor1, NxActor& actor2) const = 0;
    virtual void setShapePairFlags(NxShape& shape1, NxShape& shape2, NxU32 flags) = 0;
    virtual NxU32 getShapePairFlags(NxShape& shape1, NxShape& shape2) const = 0;

    virtual void setFilterOps(NxFilterOp op0, NxFilterOp op1, NxFilterOp op2) = 0;
    virtual void setFilterBool(bool flag) = 0;
    virtual void setFilterConstant0(const NxGroupsMask& mask) = 0;
    virtual void setFilterConstant1(const NxGroupsMask& mask) = 0;
    virtual void getFilterOps(NxFilterOp& op0, NxFilterOp& op1, NxFilterOp& op2) const = 0;
    virtual bool getFilterBool() const = 0;
    virtual NxGroupsMask getFilterConstant0() const = 0;
    virtual NxGroupsMask getFilterConstant1() const = 0;

    virtual void setUserNotify(NxUserNotify* callback) = 0;
    virtual NxUserNotify* getUserNotify() const = 0;
    virtual void setUserContactReport(NxUserContactReport* callback) = 0;
    virtual NxUserContactReport* getUserContactReport() const = 0;
    virtual void setUserTriggerReport(NxUserTriggerReport* callback) = 0;
    virtual NxUserTriggerReport* getUserTriggerReport() const = 0;
    virtual void setUserContactModify(NxUserContactModify* callback) = 0;
    virtual NxUserContactModify* getUserContactModify() const = 0;

    // Scene queries (NxSceneQuery.h says which shapes take part). The
    // overlap queries write up to nbShapes shapes to `shapes` (when not
    // null), hand every found shape to the callback (when not null) and
    // answer how many they found; an accurate test compares the shapes
    // themselves, a coarse one their bounding boxes.
    virtual NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit,
                                         NxU32 groups = 0xffffffff, NxReal maxDist = NX_MAX_F32,
                                         NxU32 hintFlags = 0xffffffff, const NxGroupsMask* groupsMask = nullptr,
                                         NxShape** cache = nullptr) const = 0;
    // Answers the number of shapes hit.
    virtual NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType,
                                   NxU32 groups = 0xffffffff, NxReal maxDist = NX_MAX_F32,
                                   NxU32 hintFlags = 0xffffffff, const NxGroupsMask* groupsMask = nullptr) const = 0;
    virtual NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 nbShapes,
                                      NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
                                      NxU32 activeGroups = 0xffffffff, const NxGroupsMask* groupsMask = nullptr,
                                      bool accurateCollision = false) = 0;
    virtual NxU32 overlapOBBShapes(const NxBox& worldBox, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
                                   NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups = 0xffffffff,
                                   const NxGroupsMask* groupsMask = nullptr, bool accurateCollision = false) = 0;
    virtual NxU32 overlapCapsuleShapes(const NxCapsule& worldCapsule, NxShapesType shapeType, NxU32 nbShapes,
                                       NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
                                       NxU32 activeGroups = 0xffffffff, const NxGroupsMask* groupsMask = nullptr,
                                       bool accurateCollision = false) = 0;
    // Whether any shape overlaps (accurate test).
    virtual bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapeType = NX_ALL_SHAPES,
                                    NxU32 activeGroups = 0xffffffff, const NxGroupsMask* groupsMask = nullptr) = 0;
    virtual bool checkOverlapOBB(const NxBox& worldBox, NxShapesType shapeType = NX_ALL_SHAPES,
                                 NxU32 activeGroups = 0xffffffff, const NxGroupsMask* groupsMask = nullptr) = 0;
    virtual bool checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapeType = NX_ALL_SHAPES,
                                     NxU32 activeGroups = 0xffffffff, const NxGroupsMask* groupsMask = nullptr) = 0;
    // Null when the description is not valid.
    virtual NxSceneQuery* createSceneQuery(const NxSceneQueryDesc& desc) = 0;
    // False when the object is not one of this scene's.
    virtual bool releaseSceneQuery(NxSceneQuery& query) = 0;
};
