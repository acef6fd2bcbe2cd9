/*
 * Puts contact points before the scene's callback when either actor of the pair asks for it, and
 * applies the answers. Each manifold goes through three passes: the callback is asked while the
 * point indexes hold still, refused points are then removed, and last the impulse bounds are
 * recorded under the addresses of the points that remain. Friction and restitution are written
 * into the point itself, while the bounds go into the caller's map, which is filled here but not
 * cleared.
 */
#include "platform/physx/TBulletContactModify.h"

#include "platform/physx/TBulletActor.h"
#include "platform/physx/TBulletScene.h"
#include "platform/physx/TConvert.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <vector>

namespace {

// Any one of these bits makes ModifyContacts write both the combined friction and the restitution,
// so a value the callback left alone is written back from the data it was given.
constexpr NxU32 FrictionChanges = NX_CCC_STATICFRICTION0 | NX_CCC_STATICFRICTION1 | NX_CCC_DYNAMICFRICTION0 |
                                  NX_CCC_DYNAMICFRICTION1 | NX_CCC_RESTITUTION;

// The point's shape: its index among the actor's shapes was noted when the
// point was added.
TShapeCore* CoreAt(const TBulletActor& actor, int index)
{
    return index >= 0 && size_t(index) < actor.Cores().size() ? actor.Cores()[size_t(index)] : nullptr;
}

// The answer for one point, held at the same index as the point in its manifold. The defaults keep
// the point with no bounds, which is what a point gets when one of its shapes is not found and the
// callback is not asked.
struct TDecision
{
    bool keep = true;
    bool limited = false;
    TContactLimits limits;
};

}  // namespace

void ModifyContacts(btPersistentManifold** manifolds, int count,
                    std::unordered_map<const void*, TContactLimits>& limits)
{
    for (int m = 0; m < count; ++m)
    {
        btPersistentManifold* manifold = manifolds[m];
        TBulletActor* actor0 = TBulletActor::Of(manifold->getBody0());
        TBulletActor* actor1 = TBulletActor::Of(manifold->getBody1());
        if (!actor0 || !actor1 || !((actor0->ActorFlags() | actor1->ActorFlags()) & NX_AF_CONTACT_MODIFICATION))
            continue;
        TBulletScene& scene = actor0->Scene();
        NxUserContactModify* modify = scene.getUserContactModify();
        if (!modify)
            continue;
        std::vector<TDecision> decisions(size_t(manifold->getNumContacts()));
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            btManifoldPoint& point = manifold->getContactPoint(p);
            TShapeCore* core0 = CoreAt(*actor0, point.m_partId0);
            TShapeCore* core1 = CoreAt(*actor1, point.m_partId1);
            if (!core0 || !core1)
                continue;
            const NxMaterialDesc& material0 = scene.MaterialOf(core0->material);
            const NxMaterialDesc& material1 = scene.MaterialOf(core1->material);
            NxContactCallbackData data;
            // Bullet's distance is negative in penetration, so the sign is turned: a point 0.02
            // deep has the distance -0.02 and gives an error of 0.02 along the normal.
            data.error = FromBullet(point.m_normalWorldOnB) * float(-point.getDistance());
            data.localpos0 = core0->GlobalPose().inverseRigid() * FromBullet(point.getPositionWorldOnA());
            data.localpos1 = core1->GlobalPose().inverseRigid() * FromBullet(point.getPositionWorldOnB());
            data.staticFriction0 = material0.staticFriction;
            data.staticFriction1 = material1.staticFriction;
            data.dynamicFriction0 = material0.dynamicFriction;
            data.dynamicFriction1 = material1.dynamicFriction;
            data.restitution = float(point.m_combinedRestitution);
            NxU32 changes = 0;
            TDecision& decision = decisions[size_t(p)];
            decision.keep = modify->onContactConstraint(changes, core0->face, core1->face, NxU32(point.m_index0),
                                                        NxU32(point.m_index1), data);
            if (!decision.keep)
                continue;
            if (changes & FrictionChanges)
            {
                // The callback replaces the friction values but not the combine modes, which still
                // come from the two materials.
                point.m_combinedFriction =
                    TBulletMaterial::Combine(data.dynamicFriction0, material0.frictionCombineMode,
                                             data.dynamicFriction1, material1.frictionCombineMode);
                point.m_combinedRestitution = data.restitution;
            }
            if (changes & (NX_CCC_MINIMPULSE | NX_CCC_MAXIMPULSE))
            {
                // A bound whose bit is not set stays open: a maximum of 5 alone gives 0 to 5, a
                // minimum of 2 alone gives 2 to NX_MAX_REAL.
                decision.limited = true;
                decision.limits.minImpulse = changes & NX_CCC_MINIMPULSE ? data.minImpulse : 0.0f;
                decision.limits.maxImpulse = changes & NX_CCC_MAXIMPULSE ? data.maxImpulse : NX_MAX_REAL;
                // Warm starting must not push past the bound either.
                point.m_appliedImpulse = std::clamp(float(point.m_appliedImpulse), decision.limits.minImpulse,
                                                    decision.limits.maxImpulse);
            }
        }
        // Removing a point moves the last one into its place.
        for (int p = manifold->getNumContacts() - 1; p >= 0; --p)
            if (!decisions[size_t(p)].keep)
            {
                // Going down from the last index, the point moved in has been examined already.
                // Its decision must move with it: with points 0 to 3 of which 1 and 3 are refused,
                // 3 goes first, then point 2 lands in slot 1 together with its decision.
                manifold->removeContactPoint(p);
                decisions[size_t(p)] = decisions.back();
                decisions.pop_back();
            }
        // The addresses are taken only after the removals, because a removal copies a point into
        // another slot and a key taken earlier could name the wrong point.
        for (int p = 0; p < manifold->getNumContacts(); ++p)
            if (decisions[size_t(p)].limited)
                limits[&manifold->getContactPoint(p)] = decisions[size_t(p)].limits;
    }
}
