/*
 * Owns the physics SDK, one scene and the record arrays from which the scene's objects are built.
 * The records outlive the SDK objects: a cluster load attaches new arrays through SetArray, then
 * OnClusterLoad prepares them, replaces the scene and builds materials, actors and joints from
 * them. State saving and loading use the same release and create pair but keep the scene.
 * Simulation settings are checked and stored by SetBlock and reach the scene later, in
 * _ApplySettings. The awake list threads through the body records, so it is dropped whenever those
 * records or their actors go.
 */
#include "ageia/TNxDynamicsManager.h"

#include "core/cluster/TClusterArray.h"
#include "ageia/DynamicsConsole.h"
#include "ageia/TNxCallbacks.h"
#include "ageia/TNxSimulationReports.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TSceneQueryReport.h"
#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"

#include <cmath>
#include <cstring>

TNxDynamicsManager::TNxDynamicsManager()
{
    tier = TierEveryFrame;
    workerPreference = 2;
    // The five classes registered here are the ones GetArray and SetArray answer for, so another
    // record class has to be added in all three places.
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TNxDynamicsMaterial::GetDescription());
        g_Cluster->AddManager(this, &TNxDynamicsGeometry::GetDescription());
        g_Cluster->AddManager(this, &TNxDynamicsBody::GetDescription());
        g_Cluster->AddManager(this, &TNxDynamicsJoint::GetDescription());
        g_Cluster->AddManager(this, &TDynamicsPropProxy::GetDescription());
        g_Cluster->AddMemoryManager(this, SettingsKey);
    }
}

TNxDynamicsManager::~TNxDynamicsManager()
{
    // Runs while the record arrays still exist, because releasing the objects walks the bodies and
    // joints.
    FinalizeManager();
    propProxies.Clear();
}

// Returns 0 on success and 1 when the SDK cannot be created. A scene that cannot be created does
// not come back as an error code, since _CreateScene aborts.
int TNxDynamicsManager::InitializeManager()
{
    LOG_PRINT("TNxDynamicsManager::InitializeManager(): ", "AGEIA physics SDK version %d.%d.%d", 2, 8, 1);
    NxPhysicsSDKDesc description;
    description.hwPageSize = 65536;
    description.hwPageMax = 256;
    description.hwConvexMax = 2048;
    description.cookerThreadMask = 0;
    description.flags = 0;
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &TNxErrorStream::Get(), description, nullptr);
    if (!sdk)
    {
        LOG_ERROR("TNxDynamicsManager::InitializeManager(): error: ", "unable to create AGEIA physics");
        return 1;
    }
    sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
    _CreateScene();
    return 0;
}

// Tears down from the inside out: objects, query, scene, then SDK, since each is made by the next.
// The pointers are cleared afterwards, so a second call, such as the one from the destructor after
// an explicit one, finds nothing to release.
void TNxDynamicsManager::FinalizeManager()
{
    if (sdk && scene)
    {
        __ReleaseCollisionActors();
        _ReleaseObjects();
        _ReleaseSceneQuery();
        sdk->releaseScene(*scene);
    }
    scene = nullptr;
    if (sdk)
        sdk->release();
    sdk = nullptr;
    debugSnapshot.clear();
}

void TNxDynamicsManager::BeginManager()
{
    begun = true;
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
}

// Expects scene to be null on entry: the software attempt and the final check both test that
// pointer, so an old scene left in it would pass for a new one. OnClusterLoad clears it for this
// reason.
void TNxDynamicsManager::_CreateScene()
{
    TManagerManager::CheckUnlocked("TNxDynamicsManager::_CreateScene");
    if (!sdk)
        return;
    NxSceneDesc description;
    description.gravity = NxVec3(0.0f, -9.8f, 0.0f);
    description.userNotify = &TNxUserNotify::Get();
    description.userContactModify = &TNxContactModify::Get();
    description.userTriggerReport = &TNxTriggerReport::Get();
    description.userContactReport = &TNxContactReport::Get();
    description.userData = this;
    const int hardware = __PhysicsHardwareSetting();
    if (hardware != 0)
    {
        description.simType = NX_SIMULATION_HW;
        scene = sdk->createScene(description);
    }
    // Reached with a null scene both when the hardware setting is 0 and when the hardware attempt
    // failed, so software serves as the default and as the fallback.
    if (!scene)
    {
        description.simType = NX_SIMULATION_SW;
        scene = sdk->createScene(description);
    }
    if (!scene)
        ABORT("TNxDynamicsManager::_CreateScene", "unable to create AGEIA physx scene");
    scene->userData = this;
    // The step maximum covers 0.2 seconds per simulate call: with a step of 1/120 that is about 24
    // steps, twice what a slice of SliceSeconds needs. _ApplySettings replaces both numbers after
    // a cluster load.
    scene->setTiming(fixedStep, static_cast<NxU32>(std::ceil(0.2f / fixedStep)), NX_TIMESTEP_FIXED);
    // Index 0 is the scene's default material. These values hold until _ApplySettings writes those
    // from the settings block.
    if (NxMaterial* material = scene->getMaterialFromIndex(0))
    {
        material->setRestitution(0.0f);
        material->setStaticFriction(0.5f);
        material->setDynamicFriction(0.5f);
    }
    // Each shape's mask is ORed with a constant, the two results are ANDed, and the pair collides
    // when the outcome is non-zero. Masks that share a bit, such as 6 and 3 with bit value 2 in
    // common, therefore let the pair through.
    scene->setFilterOps(NX_FILTEROP_OR, NX_FILTEROP_OR, NX_FILTEROP_AND);
    scene->setFilterBool(true);
    scene->setFilterConstant0(NxGroupsMask());
    scene->setFilterConstant1(NxGroupsMask());
    // The collision manager's batched rays: queued, run on execute, reported
    // at finish.
    NxSceneQueryDesc queryDescription;
    queryDescription.report = &TSceneQueryReport::Get();
    queryDescription.executeMode = NX_SQE_ASYNCHRONOUS;
    sceneQuery = scene->createSceneQuery(queryDescription);
}

void TNxDynamicsManager::_ReleaseSceneQuery()
{
    if (scene && sceneQuery)
    {
        // Waits for outstanding queries to finish, so that none is still running when the query
        // object is released. The query belongs to the scene and has to go before it.
        sceneQuery->finish(true);
        scene->releaseSceneQuery(*sceneQuery);
    }
    sceneQuery = nullptr;
}

// Preparation comes first and happens even without an SDK, because the newly attached records need
// it in either case. The scene is then replaced instead of reused, so pair flags and group
// settings made at run time do not carry over. Settings go in before the objects, which are thus
// created under the right gravity, timing and collision groups.
void TNxDynamicsManager::OnClusterLoad()
{
    _PrepareLoaded();
    if (!sdk)
        return;
    if (scene)
    {
        // Collision meshes heard first made their actors in this scene.
        __ReleaseCollisionActors();
        _ReleaseObjects();
        _ReleaseSceneQuery();
        sdk->releaseScene(*scene);
        scene = nullptr;
    }
    _CreateScene();
    _ApplySettings();
    _CreateObjects();
}

// Each bit in unprepared marks an array attached since the last load. Clearing the bits at the end
// keeps a later load that brings no new array from resetting records already in use. Materials,
// bodies and joints are also handed their position in the array.
void TNxDynamicsManager::_PrepareLoaded()
{
    if (unprepared & PrepareMaterials)
        for (int i = 0; i < materials.Count(); ++i)
            materials[i].__ClearRunTime(i);
    if (unprepared & PrepareGeometries)
        for (int i = 0; i < geometries.Count(); ++i)
            geometries[i].__ClearRunTime();
    if (unprepared & PrepareBodies)
        for (int i = 0; i < bodies.Count(); ++i)
            bodies[i].__ClearRunTime(i);
    if (unprepared & PrepareJoints)
        for (int i = 0; i < joints.Count(); ++i)
            joints[i].__ClearRunTime(i);
    unprepared = 0;
}

// Needs a scene, which _CreateScene guarantees by aborting otherwise. The pair loops rely on the
// counts having been bounded by SetBlock.
void TNxDynamicsManager::_ApplySettings()
{
    scene->setGravity(NxVec3(settings.gravity[0], settings.gravity[1], settings.gravity[2]));
    // The block stores steps per second while the SDK wants seconds per step: a rate of 50 gives
    // 0.02. This is why SetBlock refuses a rate of zero.
    scene->setTiming(1.0f / settings.rate, static_cast<NxU32>(settings.maxSteps), NX_TIMESTEP_FIXED);
    for (int i = 0; i < settings.collisionPairCount; ++i)
    {
        // One 16-bit entry packs both group numbers and the flag; the TSceneSettings helpers take
        // it apart.
        const uint16_t entry = settings.collisionPairs[i];
        scene->setGroupCollisionFlag(TSceneSettings::GroupA(entry), TSceneSettings::GroupB(entry),
                                     TSceneSettings::Flag(entry));
    }
    for (int i = 0; i < settings.dominancePairCount; ++i)
    {
        const uint16_t entry = settings.dominancePairs[i];
        NxConstraintDominance dominance;
        // A set flag gives the uneven pair (0, 1), a one-way interaction; a clear flag gives the
        // even pair (1, 1). SetDominanceGroupPair uses the same mapping.
        dominance.dominance0 = TSceneSettings::Flag(entry) ? 0.0f : 1.0f;
        dominance.dominance1 = 1.0f;
        scene->setDominanceGroupPair(TSceneSettings::GroupA(entry), TSceneSettings::GroupB(entry), dominance);
    }
    if (NxMaterial* material = scene->getMaterialFromIndex(0))
    {
        material->setRestitution(settings.restitution);
        material->setStaticFriction(settings.staticFriction);
        material->setDynamicFriction(settings.dynamicFriction);
    }
}

// The order follows the dependencies: shapes refer to scene materials when their actors are made,
// and joints connect actors that must already exist.
void TNxDynamicsManager::_CreateObjects()
{
    if (!scene)
        return;
    for (int i = 0; i < materials.Count(); ++i)
        materials[i]._CreateMaterial(scene);
    for (int i = 0; i < bodies.Count(); ++i)
        bodies[i]._CreateActor(scene);
    _CreateJoints();
}

// Reverses _CreateObjects, with joints going before the actors they connect. Both list ends are
// cleared first and each body's links before its actor is released, so no body keeps a neighbour
// from the old list. The records themselves stay for the next _CreateObjects.
void TNxDynamicsManager::_ReleaseObjects()
{
    awakeHead = awakeTail = nullptr;
    _ReleaseJoints();
    for (int i = 0; i < bodies.Count(); ++i)
    {
        bodies[i].pNext = bodies[i].pPrevious = nullptr;
        bodies[i]._ReleaseActor(this);
    }
    for (int i = 0; i < materials.Count(); ++i)
        materials[i].material = nullptr;
    // The snapshot describes actors that are now gone; emptying it keeps the debug view from
    // drawing them before the next update.
    debugSnapshot.clear();
}

// Uses each proxy's own state member as the storage between the two passes. Proxies without a prop
// instance, or whose instance has no node, are skipped in both directions. Restoring also asks for
// broken joints and sleep to be brought back, which freshly built SDK objects would otherwise
// lack.
void TNxDynamicsManager::_KeepPropStates(bool capture)
{
    for (int i = 0; i < propProxies.Count(); ++i)
    {
        TDynamicsPropProxy& proxy = propProxies[i];
        TPropData* instance = proxy.pProp ? proxy.pProp->pPropData : nullptr;
        if (!instance || !instance->pNode)
            continue;
        if (capture)
            TDynamicsStateSave::Capture(proxy.state, instance->pNode);
        else
            TDynamicsStateSave::Restore(proxy.state, instance->pNode,
                                        TDynamicsStateSave::RestoreBrokenJoints | TDynamicsStateSave::RestoreSleep);
    }
}

// The capture has to come before the release and the restore after the rebuild, since sleep and
// joint breakage live in the SDK objects. Other passes do nothing and report success. The scene
// stays in place throughout.
int TNxDynamicsManager::OnSaveState(int pass, TStream* stream)
{
    (void)stream;
    if (pass == 0)
    {
        _KeepPropStates(true);
        _ReleaseObjects();
    }
    else if (pass == 4)
    {
        _CreateObjects();
        _KeepPropStates(false);
    }
    return 0;
}

int TNxDynamicsManager::OnLoadState(int pass, TStream* stream)
{
    return OnSaveState(pass, stream);
}

// Arrays are looked up by the type id of the general TDynamics class, but the description handed
// out is that of the Nx record actually stored. The table is built on each call because bases and
// counts change with SetArray and the Create methods.
int TNxDynamicsManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TDynamicsMaterial::TypeId, materials, TNxDynamicsMaterial::GetDescription()),
        ClusterArray(TDynamicsGeometry::TypeId, geometries, TNxDynamicsGeometry::GetDescription()),
        ClusterArray(TDynamicsBody::TypeId, bodies, TNxDynamicsBody::GetDescription()),
        ClusterArray(TDynamicsJoint::TypeId, joints, TNxDynamicsJoint::GetDescription()),
        ClusterArray(TDynamicsPropProxy::TypeId, propProxies, TDynamicsPropProxy::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

// Attaches the data and merely notes that it needs preparing; _PrepareLoaded does the work at
// OnClusterLoad. An unknown type returns 1 and changes nothing.
int TNxDynamicsManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    switch (typeId)
    {
    case TDynamicsMaterial::TypeId:
        materials.Attach(static_cast<TNxDynamicsMaterial*>(data), count);
        unprepared |= PrepareMaterials;
        return 0;
    case TDynamicsGeometry::TypeId:
        geometries.Attach(static_cast<TNxDynamicsGeometry*>(data), count);
        unprepared |= PrepareGeometries;
        return 0;
    case TDynamicsBody::TypeId:
        // The list ends point into the body array being replaced, so they are dropped before the
        // new one is attached.
        awakeHead = awakeTail = nullptr;
        debugSnapshot.clear();
        bodies.Attach(static_cast<TNxDynamicsBody*>(data), count);
        unprepared |= PrepareBodies;
        return 0;
    case TDynamicsJoint::TypeId:
        // The scene's joints point at the records that go.
        _ReleaseJoints();
        joints.Attach(static_cast<TNxDynamicsJoint*>(data), count);
        unprepared |= PrepareJoints;
        return 0;
    case TDynamicsPropProxy::TypeId:
        // Null data counts as an empty array whatever count says: null with a count of 5 attaches
        // 0 proxies.
        propProxies.Attach(static_cast<TDynamicsPropProxy*>(data), data ? count : 0);
        return 0;
    default:
        return 1;
    }
}

int TNxDynamicsManager::GetBlock(int index, const void** data, int32_t* size)
{
    // Index 0 is the single block, in line with GetBlockCount. The caller receives a pointer to
    // the live settings, not a copy, so a gravity set through SetGravity is included.
    if (index != 0)
        return 1;
    *data = &settings;
    *size = TSceneSettings::Bytes;
    return 0;
}

// Checks a local copy and assigns it in one go at the end, so a refused block cannot leave the
// settings half changed. Nothing is sent to the scene here; the new values take effect when
// OnClusterLoad calls _ApplySettings.
int TNxDynamicsManager::SetBlock(int index, const void* data, int32_t size)
{
    static const char* const Prefix = "TNxDynamicsManager::SetBlock(): error: ";
    if (index != 0 || !data || size != TSceneSettings::Bytes)
    {
        LOG_ERROR(Prefix, "settings block %d of %d bytes is not the %d-byte block; the settings stay", index, size,
                  TSceneSettings::Bytes);
        return 1;
    }
    TSceneSettings stored;
    memcpy(&stored, data, sizeof(stored));
    // These counts are loop limits in _ApplySettings, where a larger one would read past the pair
    // arrays.
    if (stored.collisionPairCount < 0 || stored.collisionPairCount > TSceneSettings::MaxPairs ||
        stored.dominancePairCount < 0 || stored.dominancePairCount > TSceneSettings::MaxPairs)
    {
        LOG_ERROR(Prefix, "%d collision and %d dominance pairs, outside 0..%d; the settings stay",
                  stored.collisionPairCount, stored.dominancePairCount, TSceneSettings::MaxPairs);
        return 1;
    }
    // The negated comparison also catches NaN, for which rate > 0 is false. Infinity passes that
    // test and is caught by isfinite; it would otherwise give a step length of 0.
    if (!(stored.rate > 0.0f) || !std::isfinite(stored.rate) || stored.maxSteps < 1)
    {
        LOG_ERROR(Prefix, "rate %g and step maximum %d are no simulation timing; the settings stay",
                  double(stored.rate), stored.maxSteps);
        return 1;
    }
    const float values[] = {stored.gravity[0], stored.gravity[1], stored.gravity[2], stored.gravity[3],
                            stored.restitution, stored.staticFriction, stored.dynamicFriction};
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            LOG_ERROR(Prefix, "gravity or default material values are not finite; the settings stay");
            return 1;
        }
    }
    settings = stored;
    return 0;
}

TDynamicsMaterial* TNxDynamicsManager::CreateMaterial(TName materialName)
{
    TManagerManager::CheckUnlocked("TNxDynamicsManager::CreateMaterial");
    TNxDynamicsMaterial* material = materials.Add("TNxDynamicsManager::CreateMaterial(): error: ");
    if (!material)
        return nullptr;
    material->name = materialName;
    // Taken after the element was added, so numbering starts at 1: the first material gets 1, the
    // second 2.
    material->index = static_cast<uint32_t>(materials.Count());
    return material;
}

TDynamicsBody* TNxDynamicsManager::CreateBody(TNode* node)
{
    TManagerManager::CheckUnlocked("TNxDynamicsManager::CreateBody");
    TNxDynamicsBody* body = bodies.Add("TNxDynamicsManager::CreateBody(): error: ");
    // A null node is accepted and leaves the body unattached. A null result means the array
    // refused another element.
    if (body && node)
        node->AddObject(body);
    return body;
}

TNxDynamicsGeometry* TNxDynamicsManager::__AddGeometry(const char* function)
{
    return geometries.Add(function);
}

// Updates the settings as well as the scene, so the value survives a scene rebuild and shows up in
// GetBlock. The fourth component is stored, but the SDK receives just x, y and z.
void TNxDynamicsManager::SetGravity(const TVector& gravity)
{
    settings.gravity[0] = gravity.x, settings.gravity[1] = gravity.y;
    settings.gravity[2] = gravity.z, settings.gravity[3] = gravity.w;
    if (scene)
        scene->setGravity(NxVec3(gravity.x, gravity.y, gravity.z));
}

TVector TNxDynamicsManager::GetGravity()
{
    NxVec3 gravity;
    if (scene)
        scene->getGravity(gravity);
    // The SDK keeps three components, so w is a constant 1 and not the value given to SetGravity.
    return TVector(gravity.x, gravity.y, gravity.z, 1.0f);
}

// Needs both bodies to have actors and otherwise does nothing. The setting belongs to the actor
// pair and is lost when the actors are released.
void TNxDynamicsManager::EnableBodyPairCollision(TDynamicsBody* a, TDynamicsBody* b, int enable)
{
    NxActor* actorA = a ? static_cast<TNxDynamicsBody*>(a)->actor : nullptr;
    NxActor* actorB = b ? static_cast<TNxDynamicsBody*>(b)->actor : nullptr;
    if (!scene || !actorA || !actorB)
        return;
    // Reads the flags first and changes the one ignore bit, so contact notification flags on the
    // same pair are kept.
    NxU32 flags = scene->getActorPairFlags(*actorA, *actorB);
    flags = enable ? (flags & ~NxU32(NX_IGNORE_PAIR)) : (flags | NX_IGNORE_PAIR);
    scene->setActorPairFlags(*actorA, *actorB, flags);
}

void TNxDynamicsManager::EnableGeometryPairCollision(TDynamicsGeometry* a, TDynamicsGeometry* b, int enable)
{
    NxShape* shapeA = a ? static_cast<TNxDynamicsGeometry*>(a)->shape : nullptr;
    NxShape* shapeB = b ? static_cast<TNxDynamicsGeometry*>(b)->shape : nullptr;
    if (!scene || !shapeA || !shapeB)
        return;
    NxU32 flags = scene->getShapePairFlags(*shapeA, *shapeB);
    flags = enable ? (flags & ~NxU32(NX_IGNORE_PAIR)) : (flags | NX_IGNORE_PAIR);
    scene->setShapePairFlags(*shapeA, *shapeB, flags);
}

void TNxDynamicsManager::SetActorGroupPairFlags(uint16_t groupA, uint16_t groupB, uint32_t flags)
{
    // Replaces the pair's flags as a whole, so callers pass the complete set, unlike the two pair
    // methods above that alter one bit.
    if (scene)
        scene->setActorGroupPairFlags(groupA, groupB, flags);
}

// Changes the live scene but not the settings, so the next cluster load goes back to the stored
// collision pairs.
void TNxDynamicsManager::SetGroupCollision(uint16_t groupA, uint16_t groupB, int enable)
{
    if (scene)
        scene->setGroupCollisionFlag(groupA, groupB, enable != 0);
}

void TNxDynamicsManager::SetDominanceGroupPair(uint16_t groupA, uint16_t groupB, int flag)
{
    // A group paired with itself is skipped, as an uneven dominance has no meaning there.
    if (!scene || groupA == groupB)
        return;
    NxConstraintDominance dominance;
    dominance.dominance0 = flag == 0 ? 1.0f : 0.0f;
    dominance.dominance1 = 1.0f;
    scene->setDominanceGroupPair(groupA, groupB, dominance);
}

// Appends at the tail. The body must not be linked already, because its links are overwritten and
// its old neighbours would still point at it. Adding A to an empty list makes it both head and
// tail; adding B then sets A's pNext and moves the tail to B.
void TNxDynamicsManager::__LinkAwake(TNxDynamicsBody* body)
{
    body->pNext = nullptr;
    body->pPrevious = awakeTail;
    if (awakeTail)
        awakeTail->pNext = body;
    else
        awakeHead = body;
    awakeTail = body;
}

void TNxDynamicsManager::__UnlinkAwake(TNxDynamicsBody* body)
{
    // An unlinked body has two null links, just like the sole member of a list. Without this test,
    // unlinking one would set both head and tail to null and lose the bodies that are really
    // awake.
    if (!body->IsLinked(this))
        return;
    if (body->pPrevious)
        body->pPrevious->pNext = body->pNext;
    else
        awakeHead = body->pNext;
    if (body->pNext)
        body->pNext->pPrevious = body->pPrevious;
    else
        awakeTail = body->pPrevious;
    body->pNext = body->pPrevious = nullptr;
}
