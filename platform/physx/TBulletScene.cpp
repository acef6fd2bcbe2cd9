/*
 * Owns a Bullet world with its actors and materials, and keeps the rules that decide which pairs
 * collide. Creating an actor builds it, enters it in the lists the step works from and adds its
 * body to the world; releasing one takes it out of these lists before it is freed, since they hold
 * plain pointers. Changes to filtering are only noted by Refilter, and ApplyRefilter later adds
 * the bodies concerned again so that their pairs are judged anew. The lists by creation order are
 * searched by halving, so they must stay sorted.
 */
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletCallbacks.h"
#include "platform/physx/TBulletSceneQuery.h"
#include "platform/physx/TBulletSdk.h"
#include "platform/physx/TBulletWorld.h"
#include "platform/physx/TConvert.h"
#include "platform/physx/TRefusals.h"
#include "platform/physx/TSdkReport.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletDynamics/ConstraintSolver/btConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

TBulletScene::TBulletScene(TBulletSdk& owner, const NxSceneDesc& desc)
    : sdk(owner),
      dispatcher(std::make_unique<btCollisionDispatcher>(&owner.CollisionConfiguration())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(MakeDominanceSolver(*this)),
      filter(MakeOverlapFilter(*this))
{
    InstallContactCallbacks();
    // Bullet has no collision algorithm for GImpact meshes until it is registered with the
    // dispatcher.
    btGImpactCollisionAlgorithm::registerAlgorithm(dispatcher.get());
    // Made after the dispatcher, broad phase and solver, whose pointers it takes. It is also
    // declared after them, so it is destroyed before them.
    world = std::make_unique<TBulletWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                           &owner.CollisionConfiguration());
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Bodies at rest keep their bounds: a level's thousands of sleeping and
    // static actors are not measured again every step. Whatever moves one
    // of them updates its bounds itself (TBulletActor::UpdateBounds, or a
    // new collision puts it back into the world).
    world->setForceUpdateAllAabbs(false);
    userData = desc.userData;
    userNotify = desc.userNotify;
    userContactReport = desc.userContactReport;
    userTriggerReport = desc.userTriggerReport;
    userContactModify = desc.userContactModify;
    stepLength = desc.maxTimestep;
    maxSteps = desc.maxIter;
    stepMethod = desc.timeStepMethod;
    // Writes to the world as well, so it cannot move above the world's creation.
    setGravity(desc.gravity);
    // All bits set: at first each group collides with each other group and with itself.
    std::fill(std::begin(groupCollision), std::end(groupCollision), ~NxU32(0));
    NxMaterialDesc defaults;
    defaults.dynamicFriction = 0.5f;
    defaults.staticFriction = 0.5f;
    // Index 0 must exist from the start: MaterialOf falls back on it without a check, and
    // releaseMaterial refuses to remove it.
    materials.push_back(std::make_unique<TBulletMaterial>(*this, 0, defaults));
}

TBulletScene::~TBulletScene()
{
    // Joints go before the bodies they link, and bodies leave the world while their actors still
    // exist, so the world is not left with pointers to freed bodies.
    ReleaseJoints();
    for (auto& actor : actors)
        RemoveBody(*actor);
    actors.clear();
}

NxUserOutputStream* TBulletScene::Output() const
{
    return sdk.getOutputStream();
}

NxPhysicsSDK& TBulletScene::getPhysicsSDK()
{
    return sdk;
}

void TBulletScene::AddBody(TBulletActor& actor)
{
    btRigidBody* body = actor.Body();
    world->addRigidBody(body);
    // Must follow addRigidBody, which gives a body the world's gravity and would undo a disabled
    // one.
    if (actor.isDynamic())
        body->setGravity(actor.readBodyFlag(NX_BF_DISABLE_GRAVITY) ? btVector3(0, 0, 0) : ToBullet(gravity));
    // Has an effect only on a body in the world, so it comes after the adding.
    UpdateSetAside(actor);
}

void TBulletScene::RemoveBody(TBulletActor& actor)
{
    if (actor.Body()->isInWorld())
        world->removeRigidBody(actor.Body());
}

void TBulletScene::Refilter(TBulletActor* actor)
{
    if (actor)
    {
        // Only noted here; a set keeps several changes to one actor down to one removal and
        // adding.
        refilterActors.insert(actor);
        // A shape's flags may have made it a trigger or a plain shape.
        UpdateTriggerOwner(*actor);
    }
    else
        refilterAll = true;
}

namespace {

bool EarlierActor(const TBulletActor* a, const TBulletActor* b)
{
    return a->Order() < b->Order();
}

// Puts the actor into a list sorted by creation order, or takes it out.
void KeepInOrder(std::vector<TBulletActor*>& list, TBulletActor& actor, bool keep)
{
    // Orders are handed out by a rising counter, so the search finds either the actor itself or
    // its place. In a list of orders 2, 5, 9 an actor of order 7 goes in before 9. Asking for the
    // state the list already has changes nothing.
    auto at = std::lower_bound(list.begin(), list.end(), &actor, EarlierActor);
    bool held = at != list.end() && *at == &actor;
    if (keep && !held)
        list.insert(at, &actor);
    else if (!keep && held)
        list.erase(at);
}

}  // namespace

void TBulletScene::NoteAwake(TBulletActor& actor)
{
    KeepInOrder(awakeActors, actor, true);
    UpdateSetAside(actor);
}

void TBulletScene::NoteAsleep(TBulletActor& actor)
{
    KeepInOrder(awakeActors, actor, false);
    UpdateSetAside(actor);
}

void TBulletScene::UpdateSetAside(TBulletActor& actor)
{
    btRigidBody& body = *actor.Body();
    // A body outside the world has no place to be set aside from; AddBody calls this again when it
    // enters.
    if (!body.isInWorld())
        return;
    // A sleeping dynamic actor that is not kinematic does not count as at rest here, so its body
    // stays in the world's lists.
    const bool atRest = !actor.isDynamic() || (actor.IsKinematic() && actor.Sleeping());
    const bool aside = TBulletWorld::IsSetAside(body);
    if (atRest && !aside)
        world->SetAside(body);
    else if (!atRest && aside)
    {
        // Bullet's lists may not change under its step.
        if (stepping)
            restoreAfterStep.push_back(&actor);
        else
            world->Restore(body, PlaceInWorld(actor));
    }
}

int TBulletScene::PlaceInWorld(const TBulletActor& actor) const
{
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        // Objects without an actor are stepped over. With orders 1, 4, 8 in the list, an actor of
        // order 5 gets index 2; without a later actor it goes to the end.
        const TBulletActor* other = TBulletActor::Of(objects[i]);
        if (other && other->Order() > actor.Order())
            return i;
    }
    return objects.size();
}

void TBulletScene::NotePending(TBulletActor& actor)
{
    // Repeated notes are not filtered out here; releaseActor erases all entries of the actor.
    pendingActors.push_back(&actor);
}

void TBulletScene::UpdateTriggerOwner(TBulletActor& actor)
{
    KeepInOrder(triggerOwners, actor, actor.HasTrigger());
}

void TBulletScene::ApplyRefilter()
{
    if (refilterActors.empty() && !refilterAll)
        return;
    // By creation, newest first (the order the set of addresses mostly gave,
    // which the scenes' contacts were tuned under): a body added again goes
    // to the end of the world's list, whose order the solver follows, so an
    // order by address would make the same scene step differently from run
    // to run.
    for (auto owned = actors.rbegin(); owned != actors.rend(); ++owned)
    {
        TBulletActor* actor = owned->get();
        if ((refilterAll || refilterActors.count(actor)) && actor->Body()->isInWorld())
        {
            // Removing a body drops its pairs from the broad phase, and adding it makes the
            // overlap filter decide each new pair under the current rules. AddBody also restores
            // the actor's own gravity and its set-aside state.
            RemoveBody(*actor);
            AddBody(*actor);
        }
    }
    refilterActors.clear();
    refilterAll = false;
}

void TBulletScene::NoteSleepChange(TBulletActor& actor)
{
    // A set, so an actor that changes several times between two reports is held once.
    sleepChanges.insert(&actor);
}

NxActor* TBulletScene::createActor(const NxActorDesc& desc)
{
    if (TakeRefusal(TRefusedCreation::Actor))
    {
        SDK_REPORT(Output(), NXE_OUT_OF_MEMORY, "createActor: creation refused");
        return nullptr;
    }
    auto actor = std::make_unique<TBulletActor>(*this);
    const char* reason = "";
    if (!actor->Build(desc, reason))
    {
        // Build may have noted the actor as awake or changed before it failed. These pointers must
        // go before the actor is freed on return.
        sleepChanges.erase(actor.get());
        KeepInOrder(awakeActors, *actor, false);
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "createActor: %s", reason);
        return nullptr;
    }
    UpdateTriggerOwner(*actor);
    const auto& cores = actor->Cores();
    // The newest actor has the highest order, so appending keeps the list sorted, as
    // releaseActor's search in it requires.
    if (std::any_of(cores.begin(), cores.end(), [](const TShapeCore* core) { return core->type == NX_SHAPE_WHEEL; }))
        wheelOwners.push_back(actor.get());
    dynamicActors += actor->isDynamic() ? 1 : 0;
    AddBody(*actor);
    // Appended in step with the owning list, which gives callers a plain array of pointers in the
    // same order.
    actorList.push_back(actor.get());
    actors.push_back(std::move(actor));
    return actorList.back();
}

void TBulletScene::releaseActor(NxActor& released)
{
    auto found = std::find_if(actors.begin(), actors.end(), [&](auto& actor) { return actor.get() == &released; });
    if (found == actors.end())
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "releaseActor: the actor is not in this scene");
        return;
    }
    TBulletActor* actor = found->get();
    // From here to the end, all that refers to the actor lets go of it while it is still alive.
    UnbindJoints(*actor);
    ForgetWheelContacts(*actor);
    ForgetReportsOf(*actor);
    RemoveBody(*actor);
    sleepChanges.erase(actor);
    refilterActors.erase(actor);
    KeepInOrder(awakeActors, *actor, false);
    KeepInOrder(triggerOwners, *actor, false);
    KeepInOrder(wheelOwners, *actor, false);
    std::erase(restoreAfterStep, actor);
    dynamicActors -= actor->isDynamic() ? 1 : 0;
    std::erase(pendingActors, actor);
    std::erase_if(actorPairFlags, [&](auto& entry) { return entry.first.first == actor || entry.first.second == actor; });
    // The flags are keyed by address: an entry left behind would apply to a later shape that
    // happened to get the same memory.
    for (NxShape* shape : std::vector<NxShape*>(actor->getShapes(), actor->getShapes() + actor->getNbShapes()))
        std::erase_if(shapePairFlags,
                      [&](auto& entry) { return entry.first.first == shape || entry.first.second == shape; });
    std::erase(actorList, static_cast<NxActor*>(actor));
    // Frees the actor, so it comes after the steps that still read its order, shapes and kind.
    actors.erase(found);
}

NxMaterial* TBulletScene::createMaterial(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "createMaterial: an invalid material description");
        return nullptr;
    }
    // A new material takes the index after the highest.
    if (materials.size() > 0xFFFF)
    {
        SDK_REPORT(Output(), NXE_OUT_OF_MEMORY, "createMaterial: no material index left");
        return nullptr;
    }
    // Gaps left by released materials are not filled, so an index still held by a shape does not
    // pass to a new material while a higher one exists. The last index given out is 65535.
    NxMaterialIndex index = NxMaterialIndex(materials.size());
    materials.emplace_back();
    materials[index] = std::make_unique<TBulletMaterial>(*this, index, desc);
    return materials[index].get();
}

void TBulletScene::releaseMaterial(NxMaterial& material)
{
    NxMaterialIndex index = material.getMaterialIndex();
    if (index == 0)
    {
        SDK_REPORT(Output(), NXE_INVALID_OPERATION, "releaseMaterial: the default material stays");
        return;
    }
    // The slot stays empty so that higher materials keep their indices; only empty slots at the
    // end are cut. With 0 to 3 in use, releasing 2 leaves a gap, then releasing 3 cuts both, and
    // the next material gets index 2.
    materials[index].reset();
    while (materials.size() > 1 && !materials.back())
        materials.pop_back();
}

NxU32 TBulletScene::getNbMaterials() const
{
    // Gaps are not counted, so the number can be lower than the highest index plus one.
    return NxU32(std::count_if(materials.begin(), materials.end(), [](auto& m) { return m != nullptr; }));
}

NxMaterial* TBulletScene::getMaterialFromIndex(NxMaterialIndex index)
{
    return index < materials.size() ? materials[index].get() : nullptr;
}

const NxMaterialDesc& TBulletScene::MaterialOf(NxMaterialIndex index) const
{
    // A shape may still carry the index of a released material; it then behaves like the default
    // one.
    if (index < materials.size() && materials[index])
        return materials[index]->Desc();
    return materials[0]->Desc();
}

void TBulletScene::setGravity(const NxVec3& value)
{
    gravity = value;
    world->setGravity(ToBullet(value));
    // Bullet only hands the new gravity to awake bodies.
    for (auto& actor : actors)
        if (actor->isDynamic() && !actor->readBodyFlag(NX_BF_DISABLE_GRAVITY))
            actor->Body()->setGravity(ToBullet(value));
}

void TBulletScene::setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method)
{
    // The negated test also refuses NaN. Other methods take the step unchecked.
    if (method == NX_TIMESTEP_FIXED && !(maxTimestep > 0))
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "setTiming: the step must be positive");
        return;
    }
    stepLength = maxTimestep;
    maxSteps = maxIter;
    stepMethod = method;
    // Time saved up towards a step of the old length is dropped.
    accumulator = 0;
}

void TBulletScene::getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method, NxU32* numSubSteps) const
{
    maxTimestep = stepLength;
    maxIter = maxSteps;
    method = stepMethod;
    if (numSubSteps)
        *numSubSteps = NxU32(lastSteps);
}

void TBulletScene::setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable)
{
    if (group1 >= 32 || group2 >= 32)
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "setGroupCollisionFlag: groups are 0 to 31");
        return;
    }
    // Both directions are written to keep the table symmetric: disabling 1 and 3 clears bit 3 of
    // row 1 and bit 1 of row 3.
    for (auto [a, b] : {std::pair(group1, group2), std::pair(group2, group1)})
        groupCollision[a] = enable ? groupCollision[a] | (1u << b) : groupCollision[a] & ~(1u << b);
    // Pairs already in the broad phase keep their old verdict until their bodies are added again.
    Refilter(nullptr);
}

bool TBulletScene::getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const
{
    return group1 < 32 && group2 < 32 && (groupCollision[group1] >> group2 & 1);
}

void TBulletScene::setDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2,
                                         NxConstraintDominance value)
{
    if (group1 >= 32 || group2 >= 32)
    {
        SDK_REPORT(Output(), NXE_INVALID_PARAMETER, "setDominanceGroupPair: groups are 0 to 31");
        return;
    }
    dominance[group1][group2] = value;
    // The mirrored entry swaps the sides: (1, 0) for groups 2 and 5 is stored as (0, 1) for 5 and
    // 2, so DominanceOf can read the first value whichever actor comes first.
    dominance[group2][group1] = {value.dominance1, value.dominance0};
    // Once true it stays true, even if the pair is later set back to equal values.
    hasDominance = hasDominance || value.dominance0 == 0 || value.dominance1 == 0;
}

NxConstraintDominance TBulletScene::getDominanceGroupPair(NxDominanceGroup group1, NxDominanceGroup group2) const
{
    return group1 < 32 && group2 < 32 ? dominance[group1][group2] : NxConstraintDominance();
}

float TBulletScene::DominanceOf(const TBulletActor& a, const TBulletActor& b) const
{
    // Indexed without a range check: both actors' groups must be below 32.
    return dominance[a.getDominanceGroup()][b.getDominanceGroup()].dominance0;
}

void TBulletScene::setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags)
{
    // The smaller group comes first in the key, so (5, 2) and (2, 5) share one entry.
    actorGroupPairFlags[std::minmax(group1, group2)] = flags;
}

NxU32 TBulletScene::getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const
{
    auto found = actorGroupPairFlags.find(std::minmax(group1, group2));
    return found == actorGroupPairFlags.end() ? 0 : found->second;
}

void TBulletScene::setActorPairFlags(NxActor& actor1, NxActor& actor2, NxU32 flags)
{
    actorPairFlags[KeyOf(&actor1, &actor2)] = flags;
    // Adding one of the two bodies again is enough to renew the pair they share.
    Refilter(static_cast<TBulletActor*>(&actor1));
}

NxU32 TBulletScene::getActorPairFlags(NxActor& actor1, NxActor& actor2) const
{
    auto found = actorPairFlags.find(KeyOf(&actor1, &actor2));
    return found == actorPairFlags.end() ? 0 : found->second;
}

void TBulletScene::setShapePairFlags(NxShape& shape1, NxShape& shape2, NxU32 flags)
{
    shapePairFlags[KeyOf(&shape1, &shape2)] = flags;
    // Bullet's broad phase pairs whole bodies, so the shape's actor is refiltered.
    Refilter(static_cast<TBulletActor*>(&shape1.getActor()));
}

NxU32 TBulletScene::getShapePairFlags(NxShape& shape1, NxShape& shape2) const
{
    auto found = shapePairFlags.find(KeyOf(&shape1, &shape2));
    return found == shapePairFlags.end() ? 0 : found->second;
}

void TBulletScene::setFilterOps(NxFilterOp op0, NxFilterOp op1, NxFilterOp op2)
{
    filterOps[0] = op0;
    filterOps[1] = op1;
    filterOps[2] = op2;
    // The operations bear on pairs throughout the scene, so all actors are refiltered. Since that
    // only sets a mark, changing several filter settings in a row costs one pass.
    Refilter(nullptr);
}

void TBulletScene::setFilterBool(bool flag)
{
    filterBool = flag;
    Refilter(nullptr);
}

void TBulletScene::setFilterConstant0(const NxGroupsMask& mask)
{
    filterConstant0 = mask;
    Refilter(nullptr);
}

void TBulletScene::setFilterConstant1(const NxGroupsMask& mask)
{
    filterConstant1 = mask;
    Refilter(nullptr);
}

void TBulletScene::getFilterOps(NxFilterOp& op0, NxFilterOp& op1, NxFilterOp& op2) const
{
    op0 = filterOps[0];
    op1 = filterOps[1];
    op2 = filterOps[2];
}
