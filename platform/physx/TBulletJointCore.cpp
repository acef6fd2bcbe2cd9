/*
 * Keeps one joint's descriptor and turns it into Bullet constraints: a main one, an optional one
 * for springs, and one for limit planes. Changes go into the descriptor or the plane data first,
 * and Rebuild or RebuildPlanes then replaces the constraints, which exist only while the state is
 * NX_JS_SIMULATING. Around a step, BeforeStep clears the force feedback, the solver fills it, and
 * PastLimits compares it with the breaking limits. Break and Unbind end the simulation of the
 * joint. Anchors, axes, the limit point and planes are stored in actor space, or in world space on
 * a side without an actor.
 */
#include "platform/physx/TBulletJointCore.h"

#include "platform/physx/TBulletActor.h"
#include "platform/physx/TBulletJoint.h"
#include "platform/physx/TBulletJointSprings.h"
#include "platform/physx/TBulletOwnConstraints.h"
#include "platform/physx/TBulletScene.h"
#include "platform/physx/TBulletWorld.h"
#include "platform/physx/TConvert.h"
#include "platform/physx/TSdkReport.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int SolverIterations = 60;

// A vector too short to have a usable direction gives the fallback, which is returned as it is and
// so must be a unit vector already.
NxVec3 Normalized(const NxVec3& v, const NxVec3& fallback)
{
    const NxReal length = v.magnitude();
    return length > 1e-9f ? v * (1.0f / length) : fallback;
}

// A unit vector at right angles to the unit axis, as close to the wish as
// can be.
NxVec3 Perpendicular(const NxVec3& axis, const NxVec3& wish)
{
    // Taking away the part along the axis leaves the part at right angles: axis (0,0,1) and wish
    // (1,0,1) give (1,0,0).
    NxVec3 normal = wish - axis * axis.dot(wish);
    if (normal.magnitude() > 1e-5f)
        return Normalized(normal, {1, 0, 0});
    // The wish was parallel to the axis or zero, so a world axis stands in. X is passed over once
    // the axis lies within 0.9 of it, which keeps the remainder long enough to normalize.
    const NxVec3 other = std::abs(axis.x) < 0.9f ? NxVec3(1, 0, 0) : NxVec3(0, 1, 0);
    return Normalized(other - axis * axis.dot(other), {0, 1, 0});
}

}  // namespace

TBulletJointCore::TBulletJointCore(TBulletScene& owner, NxJoint& joint) : scene(owner), face(joint) {}

// The world holds plain pointers to the constraints, so they must leave it before they are
// destroyed. The scene and the bodies therefore have to be alive here.
TBulletJointCore::~TBulletJointCore()
{
    RemoveConstraints();
}

// Copies a descriptor of the joint's type and builds from it. The source is not checked here;
// Accepts does that for loadFromDesc. With takeActors the source's actors are cast to TBulletActor
// without a test, so they must come from this implementation.
void TBulletJointCore::Load(const NxJointDesc& source, bool takeActors)
{
    TBulletActor* kept[2] = {actors[0], actors[1]};
    memcpy(desc, &source, NxGetUtilLib()->NxGetJointDescSize(source.type));
    if (takeActors)
        for (int side = 0; side < 2; ++side)
            kept[side] = static_cast<TBulletActor*>(source.actor[side]);
    // The copy has overwritten the actor pointers in the descriptor, so they are set again to
    // agree with the actors array that the other methods use.
    for (int side = 0; side < 2; ++side)
    {
        actors[side] = kept[side];
        Desc<NxJointDesc>().actor[side] = kept[side];
    }
    Desc<NxJointDesc>().userData = nullptr;
    Rebuild();
}

bool TBulletJointCore::Save(NxJointDesc& target, const char* operation) const
{
    // The types must match before the copy, because the byte count follows the joint's type and a
    // smaller target would be overrun.
    if (target.type != Type())
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "%s: a descriptor of type %d for a joint of type %d",
                   operation, int(target.type), int(Type()));
        return false;
    }
    memcpy(static_cast<void*>(&target), desc, NxGetUtilLib()->NxGetJointDescSize(Type()));
    return true;
}

bool TBulletJointCore::Accepts(const NxJointDesc& source, const char* operation) const
{
    if (source.type != Type())
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "%s: a descriptor of type %d for a joint of type %d",
                   operation, int(source.type), int(Type()));
        return false;
    }
    if (const char* problem = JointDescProblem(source))
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "%s: %s", operation, problem);
        return false;
    }
    return true;
}

btRigidBody& TBulletJointCore::BodyOf(int side) const
{
    // A side without an actor is tied to Bullet's shared immovable body, so constraints always get
    // two bodies.
    return actors[side] ? *actors[side]->Body() : btTypedConstraint::getFixedBody();
}

NxMat34 TBulletJointCore::PoseOf(int side) const
{
    // The identity pose for a missing actor makes its local coordinates world coordinates, and
    // callers need no special case.
    return actors[side] ? actors[side]->getGlobalPose() : NxMat34();
}

// The joint's frame as Bullet wants it, relative to the centre of mass instead of the actor's
// origin. The joint axis becomes the X column, which is why the revolute methods read angle 0 and
// column 0.
btTransform TBulletJointCore::FrameInBody(int side) const
{
    const NxJointDesc& d = Desc<NxJointDesc>();
    const NxVec3 axis = Normalized(d.localAxis[side], {0, 0, 1});
    const NxVec3 normal = Perpendicular(axis, d.localNormal[side]);
    // Axis cross normal completes a right-handed basis, so the matrix is a pure rotation.
    const NxVec3 third = axis.cross(normal);
    NxMat33 basis;
    basis.setColumn(0, axis);
    basis.setColumn(1, normal);
    basis.setColumn(2, third);
    const btTransform inActor(ToBullet(basis), ToBullet(d.localAnchor[side]));
    if (!actors[side])
        return inActor;
    // With the centre of mass at (0.25,0,0), unrotated, an anchor at (1,0,0) in the actor becomes
    // (0.75,0,0) in the body.
    return ToBullet(actors[side]->getCMassLocalPose()).inverse() * inActor;
}

// Each constraint leaves the world before any is freed. Repeated calls do no harm, since the
// pointers are null after the first.
void TBulletJointCore::RemoveConstraints()
{
    btDiscreteDynamicsWorld& world = scene.World();
    if (constraint)
        world.removeConstraint(constraint.get());
    if (springsConstraint)
        world.removeConstraint(springsConstraint.get());
    if (planesConstraint)
        world.removeConstraint(planesConstraint.get());
    springsConstraint.reset();
    constraint.reset();
    planesConstraint.reset();
}

void TBulletJointCore::Rebuild()
{
    // The old constraints go even when the joint is no longer simulating; the test below then
    // keeps new ones from being made.
    RemoveConstraints();
    if (state != NX_JS_SIMULATING)
        return;
    constraint = MakeConstraint();
    if (constraint)
    {
        constraint->setJointFeedback(&feedback);
        constraint->enableFeedback(true);
        // Joints meet bodies of very different effective masses (a small
        // box on a long arm); more iterations let the rows agree.
        constraint->setOverrideNumSolverIterations(SolverIterations);
        const bool collide = (Desc<NxJointDesc>().jointFlags & NX_JF_COLLISION_ENABLED) != 0;
        scene.World().addConstraint(constraint.get(), !collide);
        // Springs are made only beside a main constraint. They report into a feedback of their
        // own, and PastLimits adds the two.
        springsConstraint = MakeSprings();
        if (springsConstraint)
        {
            springsConstraint->setJointFeedback(&springsFeedback);
            springsConstraint->enableFeedback(true);
            springsConstraint->setOverrideNumSolverIterations(SolverIterations);
            scene.World().addConstraint(springsConstraint.get(), true);
        }
    }
    // RemoveConstraints has dropped the planes as well, so they are made again even when no main
    // constraint came about.
    RebuildPlanes();
    for (TBulletActor* actor : actors)
        if (actor && actor->IsMoving())
            actor->wakeUp(0.4f);
}

// Also called on its own when only the point or the planes change, so it first takes out its own
// constraint. It needs a limit point, at least one plane and at least one actor.
void TBulletJointCore::RebuildPlanes()
{
    if (planesConstraint)
        scene.World().removeConstraint(planesConstraint.get());
    planesConstraint.reset();
    if (state != NX_JS_SIMULATING || !hasLimitPoint || planes.empty())
        return;
    // The planes belong to the side opposite the limit point: 0 for a point on side 1, and 1 for a
    // point on side 0.
    const int planeSide = 1 - pointSide;
    if (!actors[pointSide] && !actors[planeSide])
        return;
    const btTransform pointToBody =
        actors[pointSide] ? ToBullet(actors[pointSide]->getCMassLocalPose()).inverse() : btTransform::getIdentity();
    const btTransform planeToBody =
        actors[planeSide] ? ToBullet(actors[planeSide]->getCMassLocalPose()).inverse() : btTransform::getIdentity();
    planesConstraint = std::make_unique<TLimitPlanesConstraint>(BodyOf(pointSide), BodyOf(planeSide),
                                                                pointToBody * ToBullet(limitPoint));
    // A normal is a direction and is only rotated, while the plane's point also takes the shift to
    // the centre of mass.
    for (const TPlane& plane : planes)
        planesConstraint->planes.push_back({planeToBody.getBasis() * ToBullet(plane.normal),
                                            planeToBody * ToBullet(plane.point), plane.restitution});
    scene.World().addConstraint(planesConstraint.get(), true);
}

NxVec3 TBulletJointCore::GlobalAnchor() const
{
    // The first side answers unless only the second has an actor. The two sides may stand slightly
    // apart during simulation, so one has to be chosen.
    const int side = actors[0] || !actors[1] ? 0 : 1;
    return PoseOf(side) * Desc<NxJointDesc>().localAnchor[side];
}

NxVec3 TBulletJointCore::GlobalAxis() const
{
    const int side = actors[0] || !actors[1] ? 0 : 1;
    return PoseOf(side).M * Desc<NxJointDesc>().localAxis[side];
}

void TBulletJointCore::SetGlobalAnchor(const NxVec3& anchor)
{
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y) || !std::isfinite(anchor.z))
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "setGlobalAnchor: an anchor that is not finite");
        return;
    }
    // Each side stores the same world point in its own space, so the anchors coincide at the
    // actors' present poses.
    for (int side = 0; side < 2; ++side)
        Desc<NxJointDesc>().localAnchor[side] = PoseOf(side).inverseRigid() * anchor;
    Rebuild();
}

void TBulletJointCore::SetGlobalAxis(const NxVec3& axis)
{
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z))
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "setGlobalAxis: an axis that is not finite");
        return;
    }
    NxJointDesc& d = Desc<NxJointDesc>();
    // A zero axis becomes world Z instead of being refused.
    const NxVec3 worldAxis = Normalized(axis, {0, 0, 1});
    // Both sides keep one world normal, the first side's as far as it is
    // at right angles to the new axis.
    const NxVec3 worldNormal = Perpendicular(worldAxis, PoseOf(0).M * d.localNormal[0]);
    for (int side = 0; side < 2; ++side)
    {
        // The transpose of a rotation is its inverse, enough for directions, which take no
        // translation.
        const NxMat33 toLocal = PoseOf(side).M.transposed();
        d.localAxis[side] = toLocal * worldAxis;
        d.localNormal[side] = toLocal * worldNormal;
    }
    Rebuild();
}

void TBulletJointCore::SetLimitPoint(const NxVec3& point, bool onActor2)
{
    // One test covers all three coordinates, as a NaN or infinity carries through the sum of
    // squares. Coordinates whose squares overflow, such as 1e20, are refused too.
    if (!std::isfinite(point.magnitudeSquared()))
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "setLimitPoint: a point that is not finite");
        return;
    }
    // The side is set before the conversion, which depends on it. AddLimitPlane reads it as well
    // to choose the planes' space, so the limit point comes before the planes.
    pointSide = onActor2 ? 1 : 0;
    limitPoint = PoseOf(pointSide).inverseRigid() * point;
    hasLimitPoint = true;
    RebuildPlanes();
}

bool TBulletJointCore::GetLimitPoint(NxVec3& point) const
{
    if (!hasLimitPoint)
        return false;
    point = PoseOf(pointSide) * limitPoint;
    return true;
}

bool TBulletJointCore::AddLimitPlane(const NxVec3& normal, const NxVec3& point, NxReal restitution)
{
    if (planes.size() >= MaxLimitPlanes)
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_OPERATION, "addLimitPlane: the joint holds %zu planes already",
                   MaxLimitPlanes);
        return false;
    }
    if (!std::isfinite(normal.magnitudeSquared() + point.magnitudeSquared() + restitution))
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "addLimitPlane: a plane that is not finite");
        return false;
    }
    const NxMat34 toLocal = PoseOf(1 - pointSide).inverseRigid();
    // A zero normal becomes (0,1,0), and a restitution of 1.5 is stored as 1.
    planes.push_back({toLocal.M * Normalized(normal, {0, 1, 0}), toLocal * point, std::clamp(restitution, 0.0f, 1.0f)});
    RebuildPlanes();
    return true;
}

void TBulletJointCore::PurgeLimitPlanes()
{
    planes.clear();
    // The iterator is an index into the planes, so it starts over with the emptied list.
    planeIterator = 0;
    RebuildPlanes();
}

// Hands out the next plane in world space at the actor's present pose, and false after the last.
// The value d is the world normal dotted with the plane's world point: normal (0,1,0) through
// height 2 gives 2.
bool TBulletJointCore::NextPlane(NxVec3& normal, NxReal& d, NxReal* restitution)
{
    if (planeIterator >= planes.size())
        return false;
    const TPlane& plane = planes[planeIterator++];
    const NxMat34 pose = PoseOf(1 - pointSide);
    normal = pose.M * plane.normal;
    d = normal.dot(pose * plane.point);
    if (restitution)
        *restitution = plane.restitution;
    return true;
}

NxReal TBulletJointCore::RevoluteAngle() const
{
    auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(constraint.get());
    if (!c || Type() != NX_JOINT_REVOLUTE)
        return 0;
    // Bullet keeps the angles from its last calculation, so they are refreshed from the present
    // body poses before reading.
    c->calculateTransforms();
    return NxReal(c->getAngle(0));
}

NxReal TBulletJointCore::RevoluteVelocity() const
{
    auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(constraint.get());
    if (!c || Type() != NX_JOINT_REVOLUTE)
        return 0;
    c->calculateTransforms();
    const btVector3 axis = c->getCalculatedTransformA().getBasis().getColumn(0);
    // The first body's spin relative to the second, along the joint axis: 3 and 1 about it give 2.
    return NxReal((BodyOf(0).getAngularVelocity() - BodyOf(1).getAngularVelocity()).dot(axis));
}

void TBulletJointCore::BeforeStep()
{
    if (Type() == NX_JOINT_REVOLUTE)
    {
        const NxRevoluteJointDesc& d = Desc<NxRevoluteJointDesc>();
        auto* c = dynamic_cast<btGeneric6DofSpring2Constraint*>(constraint.get());
        if (c && (d.flags & NX_RJF_MOTOR_ENABLED) && d.motor.freeSpin)
        {
            const NxReal velocity = RevoluteVelocity(), target = d.motor.velTarget;
            // A free-spinning motor may speed the joint up but not brake it. With target 5 the
            // motor is off at 7 and on at 4; with target -5 it is off at -7. Index 3 is the first
            // angular axis, after the three linear ones.
            const bool faster = target >= 0 ? velocity > target : velocity < target;
            c->enableMotor(3, !faster);
        }
    }
    // A constraint the solver passes over, as in a sleeping island, would otherwise keep the
    // forces of an earlier step, and PastLimits would count them again.
    for (btJointFeedback* f : {&feedback, &springsFeedback})
    {
        *f = btJointFeedback();
        f->m_appliedForceBodyA.setZero();
        f->m_appliedTorqueBodyA.setZero();
        f->m_appliedForceBodyB.setZero();
        f->m_appliedTorqueBodyB.setZero();
    }
}

// Tells whether the last step's load went over a breaking limit and, if so, gives the impulse. The
// impulse is left untouched when the result is false. A load equal to its limit holds.
bool TBulletJointCore::PastLimits(float step, NxReal& impulse) const
{
    const NxJointDesc& d = Desc<NxJointDesc>();
    if (state != NX_JS_SIMULATING || !constraint || (d.maxForce >= NX_MAX_REAL && d.maxTorque >= NX_MAX_REAL))
        return false;
    // Force and torque on the first actor (the second without a first),
    // the torque taken about the anchor.
    const int side = actors[0] ? 0 : 1;
    // Picks the half of the feedback that belongs to the chosen side: side 0 reads body A, or body
    // B when swapped is set, and side 1 the reverse.
    const bool bulletFirst = (side == 0) != swapped;
    btVector3 force(0, 0, 0), torqueAtCentre(0, 0, 0);
    for (const btJointFeedback* f : {&feedback, &springsFeedback})
    {
        force += bulletFirst ? f->m_appliedForceBodyA : f->m_appliedForceBodyB;
        torqueAtCentre += bulletFirst ? f->m_appliedTorqueBodyA : f->m_appliedTorqueBodyB;
    }
    const btVector3 arm = ToBullet(GlobalAnchor()) - BodyOf(side).getCenterOfMassPosition();
    const btScalar forceSize = force.length();
    // Bullet reports torque about the centre of mass, so the share the force makes through the arm
    // is taken off. Arm (1,0,0) and force (0,10,0) account for (0,0,10); a reported torque of just
    // that leaves 0 at the anchor.
    const btScalar torqueSize = (torqueAtCentre - arm.cross(force)).length();
    if (forceSize > d.maxForce)
        impulse = NxReal(forceSize * step);
    else if (torqueSize > d.maxTorque)
        impulse = NxReal(torqueSize * step);
    else
        return false;
    return true;
}

// The actors and the descriptor stay readable. The new state stops later setters from bringing the
// constraints back through Rebuild.
void TBulletJointCore::Break()
{
    state = NX_JS_BROKEN;
    RemoveConstraints();
}

void TBulletJointCore::Unbind()
{
    state = NX_JS_UNBOUND;
    // The constraints refer to the actors' bodies and must go before the actors are forgotten.
    // Afterwards both sides count as the world.
    RemoveConstraints();
    actors[0] = actors[1] = nullptr;
    Desc<NxJointDesc>().actor[0] = Desc<NxJointDesc>().actor[1] = nullptr;
}
