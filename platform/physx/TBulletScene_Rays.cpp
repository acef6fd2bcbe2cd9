// Rays through a scene: the broad phase's trees give the actors along the
// ray, the query's filter takes or leaves each, and Bullet casts the ray on
// what it takes. The awake actors are met by their bounds now: a moving
// body's bounds in the broad phase trail its last step.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletQuery.h"
#include "platform/physx/TConvert.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

// The traversal's stack, kept from ray to ray as the broad phase keeps its
// own; one per thread, since rays run on several threads at once.
thread_local btAlignedObjectArray<const btDbvtNode*> t_RayStack;

template <class Visit>
class TLeavesOnRay : public btDbvt::ICollide
{
public:
    explicit TLeavesOnRay(Visit& visit) : visit(visit) {}
    void Process(const btDbvtNode* leaf) override
    {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        if (TBulletActor* actor = TBulletActor::Of(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
            visit(*actor);
    }

private:
    Visit& visit;
};

// Hands every actor the ray from `from` to `to` may meet to visit once: the
// ones at rest from the broad phase, the awake ones by their bounds now.
template <class Visit>
void ActorsOnRay(const btDbvtBroadphase& broadphase, const std::vector<TBulletActor*>& awake, const btVector3& from,
                 const btVector3& to, Visit visit)
{
    const btVector3 along = to - from;
    const btScalar length = along.length();
    if (!(length > 0))
        return;
    const btVector3 direction = along / length;
    const btVector3 inverse(direction.x() == 0 ? BT_LARGE_FLOAT : 1 / direction.x(),
                            direction.y() == 0 ? BT_LARGE_FLOAT : 1 / direction.y(),
                            direction.z() == 0 ? BT_LARGE_FLOAT : 1 / direction.z());
    unsigned int signs[3] = {inverse.x() < 0, inverse.y() < 0, inverse.z() < 0};
    auto atRest = [&](TBulletActor& actor) {
        if (actor.Sleeping() || !actor.isDynamic())
            visit(actor);
    };
    TLeavesOnRay<decltype(atRest)> leaves(atRest);
    const btVector3 none(0, 0, 0);
    for (const btDbvt& tree : broadphase.m_sets)
        tree.rayTestInternal(tree.m_root, from, to, inverse, signs, length, none, none, t_RayStack, leaves);
    for (TBulletActor* actor : awake)
    {
        btVector3 min, max, normal;
        btScalar fraction = 1;
        actor->Body()->getAabb(min, max);
        if (btRayAabb(from, to, min, max, fraction, normal) || TestPointAgainstAabb2(min, max, from))
            visit(*actor);
    }
}

}  // namespace

NxShape* TBulletScene::raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit,
                                           NxU32 groups, NxReal maxDist, NxU32, const NxGroupsMask* groupsMask,
                                           NxShape**) const
{
    const float length = RayLength(maxDist);
    if (!(length >= 0))
        return nullptr;
    const TQueryFilter filter{NxU32(shapeType), groups, groupsMask, true};
    std::shared_lock guard(lock);
    bool found = false;
    NxRaycastHit best;
    const auto nearer = [&] { return found ? best.distance / length : 1.0f; };
    ActorsOnRay(static_cast<const btDbvtBroadphase&>(*broadphase), awakeActors, ToBullet(worldRay.orig),
                ToBullet(worldRay.orig + worldRay.dir * length), [&](TBulletActor& actor) {
                    if (!QueryTakesActor(actor, filter))
                        return;
                    const std::vector<TShapeCore*>& cores = actor.Cores();
                    // A body of one shape holds it as it is: Bullet casts on the body.
                    if (cores.size() == 1 && actor.Body()->getCollisionShape() == cores[0]->bullet.get())
                    {
                        NxRaycastHit candidate;
                        if (QueryTakesShape(*this, *cores[0], filter) &&
                            RaycastShapeOf(*cores[0], *actor.Body(), worldRay, maxDist, nearer(), candidate))
                        {
                            best = candidate;
                            found = true;
                        }
                        return;
                    }
                    for (TShapeCore* core : cores)
                    {
                        NxRaycastHit candidate;
                        if (QueryTakesShape(*this, *core, filter) && RaycastShape(*core, worldRay, maxDist, candidate) &&
                            (!found || candidate.distance < best.distance))
                        {
                            best = candidate;
                            found = true;
                        }
                    }
                });
    if (!found)
        return nullptr;
    hit = best;
    return hit.shape;
}

NxU32 TBulletScene::raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType,
                                     NxU32 groups, NxReal maxDist, NxU32, const NxGroupsMask* groupsMask) const
{
    const float length = RayLength(maxDist);
    if (!(length >= 0))
        return 0;
    const TQueryFilter filter{NxU32(shapeType), groups, groupsMask, true};
    std::vector<NxRaycastHit> hits;
    {
        std::shared_lock guard(lock);
        ActorsOnRay(static_cast<const btDbvtBroadphase&>(*broadphase), awakeActors, ToBullet(worldRay.orig),
                    ToBullet(worldRay.orig + worldRay.dir * length), [&](TBulletActor& actor) {
                        if (!QueryTakesActor(actor, filter))
                            return;
                        for (TShapeCore* core : actor.Cores())
                        {
                            NxRaycastHit hit;
                            if (QueryTakesShape(*this, *core, filter) && RaycastShape(*core, worldRay, maxDist, hit))
                                hits.push_back(hit);
                        }
                    });
    }
    // Nearest first; hits at the same distance in the order of their actors'
    // creation and then of their shapes, whatever order the broad phase gave
    // the actors in.
    const auto order = [](const NxRaycastHit& hit) {
        return static_cast<const TBulletActor&>(hit.shape->getActor()).Order();
    };
    std::stable_sort(hits.begin(), hits.end(), [&](const NxRaycastHit& a, const NxRaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : order(a) < order(b);
    });
    for (const NxRaycastHit& hit : hits)
        if (!report.onHit(hit))
            break;
    return NxU32(hits.size());
}
