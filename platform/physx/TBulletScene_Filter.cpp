// Which shapes collide, what their contacts are made of, and who gives way.
#include "platform/physx/TBulletCallbacks.h"
#include "platform/physx/TBulletContactModify.h"
#include "platform/physx/TBulletMeshes.h"
#include "platform/physx/TBulletScene.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace {

// Works on one 32-bit word of a mask. The swapping operation pairs different words, so Combine
// handles it before coming here; an operation without a case acts as AND.
NxU32 ApplyOp(NxFilterOp op, NxU32 a, NxU32 b)
{
    switch (op)
    {
    case NX_FILTEROP_AND:
        return a & b;
    case NX_FILTEROP_OR:
        return a | b;
    case NX_FILTEROP_XOR:
        return a ^ b;
    case NX_FILTEROP_NAND:
        return ~(a & b);
    case NX_FILTEROP_NOR:
        return ~(a | b);
    case NX_FILTEROP_NXOR:
        return ~(a ^ b);
    default:
        return a & b;
    }
}

// Applies the operation word by word, except that the swapping AND crosses the halves: words 0 and
// 1 of one mask meet words 2 and 3 of the other. With a.bits0 = 1 and b.bits2 = 3, bits0 of the
// result is 1 whatever b.bits0 holds.
NxGroupsMask Combine(NxFilterOp op, const NxGroupsMask& a, const NxGroupsMask& b)
{
    if (op == NX_FILTEROP_SWAP_AND)
        return {a.bits0 & b.bits2, a.bits1 & b.bits3, a.bits2 & b.bits0, a.bits3 & b.bits1};
    return {ApplyOp(op, a.bits0, b.bits0), ApplyOp(op, a.bits1, b.bits1), ApplyOp(op, a.bits2, b.bits2),
            ApplyOp(op, a.bits3, b.bits3)};
}

// The actor's one shape when the body carries it directly, else null.
TShapeCore* DirectShape(const btCollisionObject* object)
{
    return TShapeCore::Of(object->getCollisionShape());
}

// Decides in the broadphase whether a pair of objects is worth a narrowphase test. Actor rules
// come first because they reject a pair whatever its shapes are; shape rules apply here only when
// both bodies carry their single shape directly.
class TOverlapFilter : public btOverlapFilterCallback
{
public:
    explicit TOverlapFilter(TBulletScene& owner) : scene(owner) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        TBulletActor* actor0 = TBulletActor::Of(object0);
        TBulletActor* actor1 = TBulletActor::Of(object1);
        // An object with no actor behind it has no rules to consult, so its pair is let through.
        if (!actor0 || !actor1)
            return true;
        if (!scene.ActorsMayCollide(*actor0, *actor1))
            return false;
        TShapeCore* shape0 = DirectShape(object0);
        TShapeCore* shape1 = DirectShape(object1);
        // Shapes inside compounds are decided pair by pair in the child
        // callbacks.
        return !shape0 || !shape1 || scene.ShapesMayCollide(*shape0, *shape1);
    }

private:
    TBulletScene& scene;
};

// Bullet asks this for each pair of compound children, which the broadphase filter could not
// decide. A child without a core passes, and the scene is reached through the first shape's actor
// because the callback is a plain function without context.
bool ChildShapesMayCollide(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    TShapeCore* core0 = TShapeCore::Of(shape0);
    TShapeCore* core1 = TShapeCore::Of(shape1);
    if (!core0 || !core1)
        return true;
    return core0->actor->Scene().ShapesMayCollide(*core0, *core1);
}

// The SDK shape behind a contact's wrapper: triangles of meshes are wrapped
// below the mesh shape's wrapper.
const TShapeCore* CoreOf(const btCollisionObjectWrapper* wrapper)
{
    // Starts at the innermost wrapper and goes outward, so the nearest shape with a core wins.
    // Null means that no wrapper in the chain has one.
    for (; wrapper; wrapper = wrapper->m_parent)
        if (TShapeCore* core = TShapeCore::Of(wrapper->getCollisionShape()))
            return core;
    return nullptr;
}

// The index names a triangle only for a mesh with its own material table. Other shapes, and
// contacts with a negative index, use the material of the whole shape.
NxMaterialIndex MaterialAt(const TShapeCore& core, int triangle)
{
    if (core.triangles && !core.triangles->Data().materials.empty() && triangle >= 0)
        return core.triangles->getTriangleMaterial(NxU32(triangle));
    return core.material;
}

// Speed along the surface, in scene length units per second, above which a contact uses dynamic
// friction; a speed exactly at the threshold still counts as resting.
constexpr float SlidingThreshold = 0.05f;

// Velocity of the body's material at a world-space point, including its spin. Bullet wants the
// point relative to the centre of mass, hence the subtraction. Objects that are not rigid bodies
// count as standing still.
btVector3 VelocityAt(const btCollisionObjectWrapper* wrapper, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(wrapper->getCollisionObject());
    if (!body)
        return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// Takes the part along the normal out of the relative velocity, so approach or separation does not
// count as sliding. With normal (0, 1, 0) and relative velocity (0.3, -2, 0.4), (0.3, 0, 0.4) is
// left and the speed is 0.5, which is above the threshold.
float SlidingSpeed(const btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0,
                   const btCollisionObjectWrapper* wrapper1)
{
    btVector3 relative = VelocityAt(wrapper0, point.getPositionWorldOnA()) -
                         VelocityAt(wrapper1, point.getPositionWorldOnB());
    btVector3 along = relative - point.m_normalWorldOnB * point.m_normalWorldOnB.dot(relative);
    return float(along.length());
}

// Overwrites the friction and restitution that Bullet mixed from the two bodies with values from
// the materials at the point. Bullet calls it only when one of the objects carries the custom
// material callback flag. Without a core on both sides, Bullet's values stay.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int index0,
                  const btCollisionObjectWrapper* wrapper1, int, int index1)
{
    const TShapeCore* core0 = CoreOf(wrapper0);
    const TShapeCore* core1 = CoreOf(wrapper1);
    if (!core0 || !core1)
        return true;
    TBulletScene& scene = core0->actor->Scene();
    const NxMaterialDesc& a = scene.MaterialOf(MaterialAt(*core0, index0));
    const NxMaterialDesc& b = scene.MaterialOf(MaterialAt(*core1, index1));
    // Static friction holds while the surfaces do not slide along each
    // other; dynamic friction slows them once they do. Bullet adds (and
    // replaces) the points of a touching pair every step, so the choice
    // follows the motion.
    bool sliding = SlidingSpeed(point, wrapper0, wrapper1) > SlidingThreshold;
    // One material with friction disabled is enough to make the contact frictionless, whatever the
    // combine modes say.
    bool frictionless = (a.flags | b.flags) & NX_MF_DISABLE_FRICTION;
    point.m_combinedFriction =
        frictionless ? 0
        : sliding    ? TBulletMaterial::Combine(a.dynamicFriction, a.frictionCombineMode, b.dynamicFriction,
                                                b.frictionCombineMode)
                     : TBulletMaterial::Combine(a.staticFriction, a.frictionCombineMode, b.staticFriction,
                                                b.frictionCombineMode);
    point.m_combinedRestitution =
        TBulletMaterial::Combine(a.restitution, a.restitutionCombineMode, b.restitution, b.restitutionCombineMode);
    // Which shape of each actor the point lies on, for the contact
    // modification.
    auto indexOf = [](const TShapeCore& core) {
        // The part id becomes the shape's position in its actor's core list, so it holds only
        // while that list keeps its order.
        const auto& cores = core.actor->Cores();
        return int(std::find(cores.begin(), cores.end(), &core) - cores.begin());
    };
    point.m_partId0 = indexOf(*core0);
    point.m_partId1 = indexOf(*core1);
    return true;
}

// The sequential impulse solver, with the contact rows of a dominance pair
// changed so that the dominated side alone gives way: the dominating body
// gets no impulse, and the row's effective mass is that of the other body.
class TDominanceSolver : public btSequentialImpulseConstraintSolver
{
public:
    // The solver keeps a reference, so the scene must outlive it.
    explicit TDominanceSolver(const TBulletScene& owner) : scene(owner) {}

protected:
    // The order matters: points are changed first, the base class then builds rows from them, and
    // only finished rows can be limited or adjusted for dominance.
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override
    {
        // Contact rows are solved with both their limits, so that a modified
        // contact's maximum impulse holds. Bullet picks its row functions
        // again when a solve starts, so this is done for every solve.
        m_resolveSingleConstraintRowLowerLimit = m_resolveSingleConstraintRowGeneric;
        // Keys are addresses of contact points, which Bullet reuses, so entries from an earlier
        // solve could match the wrong contact.
        limits.clear();
        ModifyContacts(manifolds, count, limits);
        const bool dominance = scene.HasDominance();
        // With no dominance and no limited contact, the rows need no work after the base class has
        // built them.
        if (!dominance && limits.empty())
        {
            btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
            return;
        }
        // Warm starting would hand last step's impulse to the dominating
        // body before the rows below are changed.
        for (int i = 0; i < count && dominance; ++i)
            if (IsDominancePair(TBulletActor::Of(manifolds[i]->getBody0()), TBulletActor::Of(manifolds[i]->getBody1())))
                for (int p = 0; p < manifolds[i]->getNumContacts(); ++p)
                {
                    btManifoldPoint& point = manifolds[i]->getContactPoint(p);
                    point.m_appliedImpulse = 0;
                    point.m_appliedImpulseLateral1 = 0;
                    point.m_appliedImpulseLateral2 = 0;
                }
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
        for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i)
        {
            btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            // The row points back to the manifold point it was built from, which is the key used
            // in limits.
            auto found = limits.find(row.m_originalContactPoint);
            if (found != limits.end())
            {
                row.m_lowerLimit = found->second.minImpulse;
                row.m_upperLimit = found->second.maxImpulse;
                // The starting impulse must lie within the new limits too: with limits 0 and 5, a
                // start of 8 becomes 5. std::clamp requires that the minimum is not above the
                // maximum.
                row.m_appliedImpulse = std::clamp(row.m_appliedImpulse, row.m_lowerLimit, row.m_upperLimit);
                // No push out of the penetration beside the bounded impulse.
                row.m_rhsPenetration = 0;
            }
            if (dominance)
                Adjust(row);
        }
        // Friction rows need the same change, or the dominating body would still be dragged
        // sideways by the other one.
        for (int i = 0; i < m_tmpSolverContactFrictionConstraintPool.size() && dominance; ++i)
            Adjust(m_tmpSolverContactFrictionConstraintPool[i]);
    }

private:
    const TBulletScene& scene;
    std::unordered_map<const void*, TContactLimits> limits;

    // True when exactly one direction has dominance 0. Values 1 and 0 make a dominance pair; 0 and
    // 0, or 1 and 1, do not, because neither side then stands above the other. Both actors must be
    // moving.
    static bool IsDominancePair(TBulletActor* a, TBulletActor* b)
    {
        if (!a || !b || !a->IsMoving() || !b->IsMoving())
            return false;
        return (a->Scene().DominanceOf(*a, *b) == 0) != (a->Scene().DominanceOf(*b, *a) == 0);
    }

    // Turns a two-body row into one that acts on a single body. The tests at the top match
    // IsDominancePair, so the rows changed here belong to the pairs whose warm start was cleared.
    void Adjust(btSolverConstraint& row)
    {
        btSolverBody& bodyA = m_tmpSolverBodyPool[row.m_solverBodyIdA];
        btSolverBody& bodyB = m_tmpSolverBodyPool[row.m_solverBodyIdB];
        TBulletActor* actorA = TBulletActor::Of(bodyA.m_originalBody);
        TBulletActor* actorB = TBulletActor::Of(bodyB.m_originalBody);
        if (!actorA || !actorB || !actorA->IsMoving() || !actorB->IsMoving())
            return;
        TBulletScene& scene = actorA->Scene();
        // A dominance of 0 towards the other actor marks the side that receives no impulse.
        bool fixA = scene.DominanceOf(*actorA, *actorB) == 0;
        bool fixB = scene.DominanceOf(*actorB, *actorA) == 0;
        if (fixA == fixB)
            return;
        btScalar before = row.m_jacDiagABInv;
        btScalar denominator;
        if (fixA)
        {
            // The solver uses these vectors both to read a body's velocity change and to apply the
            // impulse. Once they are zero, the row neither moves body A nor reacts to its changes
            // during the iterations; its starting velocity is already part of m_rhs.
            row.m_contactNormal1.setZero();
            row.m_relpos1CrossNormal.setZero();
            row.m_angularComponentA.setZero();
            // Inverse effective mass of the remaining body: the linear part from its inverse mass
            // plus the angular part from its lever arm.
            denominator = row.m_contactNormal2.dot(row.m_contactNormal2 * bodyB.internalGetInvMass()) +
                          row.m_relpos2CrossNormal.dot(row.m_angularComponentB);
        }
        else
        {
            row.m_contactNormal2.setZero();
            row.m_relpos2CrossNormal.setZero();
            row.m_angularComponentB.setZero();
            denominator = row.m_contactNormal1.dot(row.m_contactNormal1 * bodyA.internalGetInvMass()) +
                          row.m_relpos1CrossNormal.dot(row.m_angularComponentA);
        }
        // Guards both divisions below. The row then keeps its old factors.
        if (denominator <= SIMD_EPSILON || before == 0)
            return;
        row.m_jacDiagABInv = 1 / denominator;
        // Both right-hand sides were built in proportion to the old effective mass, so they are
        // scaled by the ratio. If the old value is 1 and the remaining body gives a denominator of
        // 0.5, the new value is 2, the scale is 2, and an m_rhs of 3 becomes 6.
        btScalar scale = row.m_jacDiagABInv / before;
        row.m_rhs *= scale;
        row.m_rhsPenetration *= scale;
    }
};

}  // namespace

// The filter refers to the scene, so the scene must outlive the returned object.
std::unique_ptr<btOverlapFilterCallback> MakeOverlapFilter(TBulletScene& scene)
{
    return std::make_unique<TOverlapFilter>(scene);
}

std::unique_ptr<btConstraintSolver> MakeDominanceSolver(const TBulletScene& scene)
{
    return std::make_unique<TDominanceSolver>(scene);
}

// These are Bullet globals shared by every world in the process, so the callbacks find their scene
// through the shapes they are given.
void InstallContactCallbacks()
{
    gCompoundChildShapePairCallback = ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = ChildShapesMayCollide;
    gContactAddedCallback = ContactAdded;
}

bool TBulletScene::ActorsMayCollide(const TBulletActor& a, const TBulletActor& b) const
{
    // Two actors that do not move cannot push each other, and an actor never collides with itself.
    if (&a == &b || (!a.IsMoving() && !b.IsMoving()))
        return false;
    if ((a.ActorFlags() | b.ActorFlags()) & NX_AF_DISABLE_COLLISION)
        return false;
    // Only pairs with flags set have an entry, so a missing one means the pair is not ignored.
    auto found = actorPairFlags.find(KeyOf(&a, &b));
    return found == actorPairFlags.end() || !(found->second & NX_IGNORE_PAIR);
}

// Each mask is first combined with its own constant, then the two results with each other, and the
// pair passes if "some bit is set" equals filterBool. With AND for all three operations and
// constants of all ones, bits0 of 1 and 3 leave 1, which passes when filterBool is true; 1 and 4
// leave 0, which passes only when it is false.
bool TBulletScene::MaskTestPasses(const NxGroupsMask& a, const NxGroupsMask& b) const
{
    NxGroupsMask result =
        Combine(filterOps[2], Combine(filterOps[0], a, filterConstant0), Combine(filterOps[1], b, filterConstant1));
    bool any = result.bits0 | result.bits1 | result.bits2 | result.bits3;
    return any == filterBool;
}

// Shared by the broadphase filter and the compound child callback, so a shape follows the same
// rules alone or inside a compound.
bool TBulletScene::ShapesMayCollide(const TShapeCore& a, const TShapeCore& b) const
{
    // Trigger shapes report overlaps and wheels act through their rays;
    // neither pushes by its volume.
    if (a.IsTrigger() || b.IsTrigger() || a.type == NX_SHAPE_WHEEL || b.type == NX_SHAPE_WHEEL)
        return false;
    return PairFiltersPass(a, b);
}

// Leaves out the trigger and wheel test, so it can accept a pair that ShapesMayCollide refuses.
// All the filters must agree: shape flags, collision groups, group masks and the flags of the
// pair.
bool TBulletScene::PairFiltersPass(const TShapeCore& a, const TShapeCore& b) const
{
    if ((a.flags | b.flags) & NX_SF_DISABLE_COLLISION)
        return false;
    if (!getGroupCollisionFlag(a.group, b.group))
        return false;
    if (!MaskTestPasses(a.groupsMask, b.groupsMask))
        return false;
    // Pair flags are keyed by the shapes' face pointers, not by the cores, so entries must be
    // stored under the same pointers to be found.
    auto found = shapePairFlags.find(KeyOf(a.face, b.face));
    return found == shapePairFlags.end() || !(found->second & NX_IGNORE_PAIR);
}
