#include "platform/physx/TBulletJointCore.h"

#include "platform/physx/TBulletActor.h"
#include "platform/physx/TBulletJoint.h"
#include "platform/physx/TBulletOwnConstraints.h"
#include "platform/physx/TBulletScene.h"
#include "platform/physx/TConvert.h"
#include "platform/physx/TSdkReport.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Spans a cone-twist joint without limits never reaches.
constexpr btScalar NoSpan = 1e6f;
// Target speeds and forces Bullet can compute with.
constexpr btScalar MaxFinite = 1e18f;
constexpr int SolverIterations = 60;

btScalar Finite(NxReal value)
{
    return std::clamp<btScalar>(value, -MaxFinite, MaxFinite);
}

NxVec3 Normalized(const NxVec3& v, const NxVec3& fallback)
{
    const NxReal length = v.magnitude();
    return length > 1e-9f ? v * (1.0f / length) : fallback;
}

// A unit vector at right angles to the unit axis, as close to the wish as
// can be.
NxVec3 Perpendicular(const NxVec3& axis, const NxVec3& wish)
{
    NxVec3 normal = wish - axis * axis.dot(wish);
    if (normal.magnitude() > 1e-5f)
        return Normalized(normal, {1, 0, 0});
    const NxVec3 other = std::abs(axis.x) < 0.9f ? NxVec3(1, 0, 0) : NxVec3(0, 1, 0);
    return Normalized(other - axis * axis.dot(other), {0, 1, 0});
}

void SetMotion(btGeneric6DofSpring2Constraint& c, int index, NxD6JointMotion motion, btScalar low, btScalar high)
{
    if (motion == NX_D6JOINT_MOTION_LOCKED)
        c.setLimit(index, 0, 0);
    else if (motion == NX_D6JOINT_MOTION_LIMITED)
        c.setLimit(index, low, high);
    else
        c.setLimit(index, 1, -1);
}

void SetDrive(btGeneric6DofSpring2Constraint& c, int index, const NxJointDriveDesc& drive, btScalar target,
              btScalar velocity)
{
    if ((drive.driveType & NX_D6JOINT_DRIVE_POSITION) && (drive.spring > 0 || drive.damping > 0))
    {
        c.enableSpring(index, true);
        c.setStiffness(index, Finite(drive.spring));
        c.setDamping(index, Finite(drive.damping));
        c.setEquilibriumPoint(index, target);
    }
    if (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY)
    {
        c.enableMotor(index, true);
        c.setTargetVelocity(index, velocity);
        c.setMaxMotorForce(index, Finite(drive.forceLimit));
    }
}

}  // namespace

TBulletJointCore::TBulletJointCore(TBulletScene& owner, NxJoint& joint) : scene(owner), face(joint) {}

TBulletJointCore::~TBulletJointCore()
{
    RemoveConstraints();
}

void TBulletJointCore::Load(const NxJointDesc& source, bool takeActors)
{
    TBulletActor* kept[2] = {actors[0], actors[1]};
    memcpy(desc, &source, NxGetUtilLib()->NxGetJointDescSize(source.type));
    if (takeActors)
        for (int side = 0; side < 2; ++side)
            kept[side] = static_cast<TBulletActor*>(source.actor[side]);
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
    return actors[side] ? *actors[side]->Body() : btTypedConstraint::getFixedBody();
}

NxMat34 TBulletJointCore::PoseOf(int side) const
{
    return actors[side] ? actors[side]->getGlobalPose() : NxMat34();
}

btTransform TBulletJointCore::FrameInBody(int side) const
{
    const NxJointDesc& d = Desc<NxJointDesc>();
    const NxVec3 axis = Normalized(d.localAxis[side], {0, 0, 1});
    const NxVec3 normal = Perpendicular(axis, d.localNormal[side]);
    const NxVec3 third = axis.cross(normal);
    NxMat33 basis;
    basis.setColumn(0, axis);
    basis.setColumn(1, normal);
    basis.setColumn(2, third);
    const btTransform inActor(ToBullet(basis), ToBullet(d.localAnchor[side]));
    if (!actors[side])
        return inActor;
    return ToBullet(actors[side]->getCMassLocalPose()).inverse() * inActor;
}

void TBulletJointCore::RemoveConstraints()
{
    btDiscreteDynamicsWorld& world = scene.World();
    if (constraint)
        world.removeConstraint(constraint.get());
    if (planesConstraint)
        world.removeConstraint(planesConstraint.get());
    constraint.reset();
    planesConstraint.reset();
}

void TBulletJointCore::Rebuild()
{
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
    }
    RebuildPlanes();
    for (TBulletActor* actor : actors)
        if (actor && actor->IsMoving())
            actor->wakeUp(0.4f);
}

std::unique_ptr<btTypedConstraint> TBulletJointCore::MakeConstraint()
{
    // The line or plane of these kinds lies on the second actor (the world
    // without one), the point on the first; Bullet measures the free
    // translation in its first body's frame.
    swapped = Type() == NX_JOINT_POINT_ON_LINE || Type() == NX_JOINT_POINT_IN_PLANE;
    const int first = swapped ? 1 : 0;
    btRigidBody& a = BodyOf(first);
    btRigidBody& b = BodyOf(1 - first);
    const btTransform frameA = FrameInBody(first), frameB = FrameInBody(1 - first);
    switch (Type())
    {
    case NX_JOINT_FIXED:
        return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
    case NX_JOINT_SPHERICAL:
    {
        const NxSphericalJointDesc& d = Desc<NxSphericalJointDesc>();
        auto c = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
        const btScalar swing = (d.flags & NX_SJF_SWING_LIMIT_ENABLED) ? d.swingLimit.value : NoSpan;
        const btScalar twist = (d.flags & NX_SJF_TWIST_LIMIT_ENABLED)
                                   ? std::max(std::abs(d.twistLimit.low.value), std::abs(d.twistLimit.high.value))
                                   : NoSpan;
        c->setLimit(swing, swing, twist);
        return c;
    }
    case NX_JOINT_DISTANCE:
    {
        const NxDistanceJointDesc& d = Desc<NxDistanceJointDesc>();
        auto c = std::make_unique<TDistanceConstraint>(a, b, frameA.getOrigin(), frameB.getOrigin());
        c->useMax = (d.flags & NX_DJF_MAX_DISTANCE_ENABLED) != 0;
        c->useMin = (d.flags & NX_DJF_MIN_DISTANCE_ENABLED) != 0;
        c->useSpring = (d.flags & NX_DJF_SPRING_ENABLED) != 0;
        c->maxDistance = d.maxDistance;
        c->minDistance = d.minDistance;
        c->spring = d.spring.spring;
        c->damper = d.spring.damper;
        return c;
    }
    case NX_JOINT_PULLEY:
    {
        const NxPulleyJointDesc& d = Desc<NxPulleyJointDesc>();
        auto c = std::make_unique<TPulleyConstraint>(a, b, frameA.getOrigin(), frameB.getOrigin());
        c->pulleyA = ToBullet(d.pulley[0]);
        c->pulleyB = ToBullet(d.pulley[1]);
        c->distance = d.distance;
        c->ratio = d.ratio;
        c->stiffness = d.stiffness;
        c->rigid = (d.flags & NX_PJF_IS_RIGID) != 0;
        c->motor = (d.flags & NX_PJF_MOTOR_ENABLED) != 0;
        c->motorVelocity = Finite(d.motor.velTarget);
        c->motorForce = Finite(d.motor.maxForce);
        return c;
    }
    default:
    {
        auto c = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
        ConfigureSixDof(*c);
        return c;
    }
    }
}

// Indices 0-2 move along x (the axis), y (the normal) and z; 3-5 turn
// about them.
void TBulletJointCore::ConfigureSixDof(btGeneric6DofSpring2Constraint& c) const
{
    constexpr NxD6JointMotion L = NX_D6JOINT_MOTION_LOCKED, F = NX_D6JOINT_MOTION_FREE;
    struct TMotions
    {
        NxD6JointMotion m[6];
    };
    TMotions motions;
    switch (Type())
    {
    case NX_JOINT_PRISMATIC:
        motions = {{F, L, L, L, L, L}};
        break;
    case NX_JOINT_CYLINDRICAL:
        motions = {{F, L, L, F, L, L}};
        break;
    case NX_JOINT_POINT_ON_LINE:
        motions = {{F, L, L, F, F, F}};
        break;
    case NX_JOINT_POINT_IN_PLANE:
        motions = {{L, F, F, F, F, F}};
        break;
    case NX_JOINT_REVOLUTE:
    {
        const NxRevoluteJointDesc& d = Desc<NxRevoluteJointDesc>();
        const bool limited = (d.flags & NX_RJF_LIMIT_ENABLED) != 0;
        motions = {{L, L, L, limited ? NX_D6JOINT_MOTION_LIMITED : F, L, L}};
        for (int i = 0; i < 6; ++i)
            SetMotion(c, i, motions.m[i], d.limit.low.value, d.limit.high.value);
        if (limited)
            c.setBounce(3, std::max(d.limit.low.restitution, d.limit.high.restitution));
        if (d.flags & NX_RJF_MOTOR_ENABLED)
        {
            c.enableMotor(3, true);
            c.setTargetVelocity(3, Finite(d.motor.velTarget));
            c.setMaxMotorForce(3, Finite(d.motor.maxForce));
        }
        if (d.flags & NX_RJF_SPRING_ENABLED)
        {
            c.enableSpring(3, true);
            c.setStiffness(3, Finite(d.spring.spring));
            c.setDamping(3, Finite(d.spring.damper));
            c.setEquilibriumPoint(3, d.spring.targetValue);
        }
        return;
    }
    case NX_JOINT_D6:
    {
        const NxD6JointDesc& d = Desc<NxD6JointDesc>();
        const NxD6JointMotion linear[3] = {d.xMotion, d.yMotion, d.zMotion};
        for (int i = 0; i < 3; ++i)
            SetMotion(c, i, linear[i], -d.linearLimit.value, d.linearLimit.value);
        SetMotion(c, 3, d.twistMotion, d.twistLimit.low.value, d.twistLimit.high.value);
        SetMotion(c, 4, d.swing1Motion, -d.swing1Limit.value, d.swing1Limit.value);
        SetMotion(c, 5, d.swing2Motion, -d.swing2Limit.value, d.swing2Limit.value);
        const NxJointDriveDesc* linearDrives[3] = {&d.xDrive, &d.yDrive, &d.zDrive};
        const NxVec3& position = d.drivePosition;
        const btScalar targets[3] = {position.x, position.y, position.z};
        const btScalar velocities[3] = {d.driveLinearVelocity.x, d.driveLinearVelocity.y, d.driveLinearVelocity.z};
        for (int i = 0; i < 3; ++i)
            SetDrive(c, i, *linearDrives[i], targets[i], velocities[i]);
        const NxQuat& q = d.driveOrientation;
        btVector3 angles(0, 0, 0);
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(btQuaternion(q.x, q.y, q.z, q.w)), angles);
        const bool slerp = (d.flags & NX_D6JOINT_SLERP_DRIVE) != 0;
        const NxJointDriveDesc* angularDrives[3] = {slerp ? &d.slerpDrive : &d.twistDrive,
                                                    slerp ? &d.slerpDrive : &d.swingDrive,
                                                    slerp ? &d.slerpDrive : &d.swingDrive};
        const NxVec3& spin = d.driveAngularVelocity;
        const btScalar spins[3] = {spin.x, spin.y, spin.z};
        for (int i = 0; i < 3; ++i)
            SetDrive(c, 3 + i, *angularDrives[i], angles[i], spins[i]);
        return;
    }
    default:
        motions = {{L, L, L, L, L, L}};
        break;
    }
    for (int i = 0; i < 6; ++i)
        SetMotion(c, i, motions.m[i], 0, 0);
}

void TBulletJointCore::RebuildPlanes()
{
    if (planesConstraint)
        scene.World().removeConstraint(planesConstraint.get());
    planesConstraint.reset();
    if (state != NX_JS_SIMULATING || !hasLimitPoint || planes.empty())
        return;
    const int planeSide = 1 - pointSide;
    if (!actors[pointSide] && !actors[planeSide])
        return;
    const btTransform pointToBody =
        actors[pointSide] ? ToBullet(actors[pointSide]->getCMassLocalPose()).inverse() : btTransform::getIdentity();
    const btTransform planeToBody =
        actors[planeSide] ? ToBullet(actors[planeSide]->getCMassLocalPose()).inverse() : btTransform::getIdentity();
    planesConstraint = std::make_unique<TLimitPlanesConstraint>(BodyOf(pointSide), BodyOf(planeSide),
                                                                pointToBody * ToBullet(limitPoint));
    for (const TPlane& plane : planes)
        planesConstraint->planes.push_back({planeToBody.getBasis() * ToBullet(plane.normal),
                                            planeToBody * ToBullet(plane.point), plane.restitution});
    scene.World().addConstraint(planesConstraint.get(), true);
}

NxVec3 TBulletJointCore::GlobalAnchor() const
{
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
    const NxVec3 worldAxis = Normalized(axis, {0, 0, 1});
    // Both sides keep one world normal, the first side's as far as it is
    // at right angles to the new axis.
    const NxVec3 worldNormal = Perpendicular(worldAxis, PoseOf(0).M * d.localNormal[0]);
    for (int side = 0; side < 2; ++side)
    {
        const NxMat33 toLocal = PoseOf(side).M.transposed();
        d.localAxis[side] = toLocal * worldAxis;
        d.localNormal[side] = toLocal * worldNormal;
    }
    Rebuild();
}

void TBulletJointCore::SetLimitPoint(const NxVec3& point, bool onActor2)
{
    if (!std::isfinite(point.magnitudeSquared()))
    {
        SDK_REPORT(scene.Output(), NXE_INVALID_PARAMETER, "setLimitPoint: a point that is not finite");
        return;
    }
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
    planes.push_back({toLocal.M * Normalized(normal, {0, 1, 0}), toLocal * point, std::clamp(restitution, 0.0f, 1.0f)});
    RebuildPlanes();
    return true;
}

void TBulletJointCore::PurgeLimitPlanes()
{
    planes.clear();
    planeIterator = 0;
    RebuildPlanes();
}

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
    return NxReal((BodyOf(0).getAngularVelocity() - BodyOf(1).getAngularVelocity()).dot(axis));
}

void TBulletJointCore::ClearFeedback()
{
    feedback = btJointFeedback();
    feedback.m_appliedForceBodyA.setZero();
    feedback.m_appliedTorqueBodyA.setZero();
    feedback.m_appliedForceBodyB.setZero();
    feedback.m_appliedTorqueBodyB.setZero();
}

bool TBulletJointCore::PastLimits(float step, NxReal& impulse) const
{
    const NxJointDesc& d = Desc<NxJointDesc>();
    if (state != NX_JS_SIMULATING || !constraint || (d.maxForce >= NX_MAX_REAL && d.maxTorque >= NX_MAX_REAL))
        return false;
    // Force and torque on the first actor (the second without a first),
    // the torque taken about the anchor.
    const int side = actors[0] ? 0 : 1;
    const bool bulletFirst = (side == 0) != swapped;
    const btVector3 force = bulletFirst ? feedback.m_appliedForceBodyA : feedback.m_appliedForceBodyB;
    const btVector3 torqueAtCentre = bulletFirst ? feedback.m_appliedTorqueBodyA : feedback.m_appliedTorqueBodyB;
    const btVector3 arm = ToBullet(GlobalAnchor()) - BodyOf(side).getCenterOfMassPosition();
    const btScalar forceSize = force.length();
    const btScalar torqueSize = (torqueAtCentre - arm.cross(force)).length();
    if (forceSize > d.maxForce)
        impulse = NxReal(forceSize * step);
    else if (torqueSize > d.maxTorque)
        impulse = NxReal(torqueSize * step);
    else
        return false;
    return true;
}

void TBulletJointCore::Break()
{
    state = NX_JS_BROKEN;
    RemoveConstraints();
}

void TBulletJointCore::Unbind()
{
    state = NX_JS_UNBOUND;
    RemoveConstraints();
    actors[0] = actors[1] = nullptr;
    Desc<NxJointDesc>().actor[0] = Desc<NxJointDesc>().actor[1] = nullptr;
}
