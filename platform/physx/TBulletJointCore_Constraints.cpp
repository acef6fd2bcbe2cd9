// The Bullet constraint of each joint type, configured from the descriptor.
#include "platform/physx/TBulletJointCore.h"

#include "platform/physx/TBulletJoint.h"
#include "platform/physx/TBulletJointSprings.h"
#include "platform/physx/TBulletOwnConstraints.h"
#include "platform/physx/TConvert.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Spans a cone-twist joint without limits never reaches.
constexpr btScalar NoSpan = 1e6f;
// Target speeds and forces Bullet can compute with.
constexpr btScalar MaxFinite = 1e18f;

// Caps a number rather than rejecting it: a force limit of 3.4e38, the usual way to say
// "unlimited", comes out as 1e18, whose square of 1e36 still fits in a float.
btScalar Finite(NxReal value)
{
    return std::clamp<btScalar>(value, -MaxFinite, MaxFinite);
}

// Bullet reads the kind of motion from the order of the two bounds: equal bounds lock the
// coordinate, low below high limits it, low above high frees it. That is why a free motion passes
// 1 and -1, and why a limited one with low equal to high behaves as locked.
void SetMotion(btGeneric6DofSpring2Constraint& c, int index, NxD6JointMotion motion, btScalar low, btScalar high)
{
    if (motion == NX_D6JOINT_MOTION_LOCKED)
        c.setLimit(index, 0, 0);
    else if (motion == NX_D6JOINT_MOTION_LIMITED)
        c.setLimit(index, low, high);
    else
        c.setLimit(index, 1, -1);
}

// A position drive (with its velocity target) runs on our own rows, which
// hold its force limit; a velocity drive alone is Bullet's motor.
bool DrivesPosition(const NxJointDriveDesc& drive)
{
    // The position bit alone is not enough. With spring and damping both 0 the drive does not
    // count as a position drive, so a velocity bit set beside it still gets Bullet's motor in
    // SetDrive.
    return (drive.driveType & NX_D6JOINT_DRIVE_POSITION) && (drive.spring > 0 || drive.damping > 0);
}

void SetDrive(btGeneric6DofSpring2Constraint& c, int index, const NxJointDriveDesc& drive, btScalar velocity)
{
    // The exact counterpart of the test in SetSpringDrive: a drive goes to Bullet's motor or to
    // our own rows, so no coordinate is driven twice. With neither bit set, the motor stays
    // untouched.
    if (!DrivesPosition(drive) && (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY))
    {
        c.enableMotor(index, true);
        c.setTargetVelocity(index, velocity);
        c.setMaxMotorForce(index, Finite(drive.forceLimit));
    }
}

void SetSpringDrive(TJointSpringsConstraint::TDrive& target, const NxJointDriveDesc& drive, btScalar position,
                    btScalar velocity)
{
    // Leaves the target as it was constructed when the drive is not a position drive; SetDrive
    // deals with that case.
    if (!DrivesPosition(drive))
        return;
    target.on = true;
    target.spring = std::max<btScalar>(Finite(drive.spring), 0);
    target.damping = std::max<btScalar>(Finite(drive.damping), 0);
    target.forceLimit = std::max<btScalar>(Finite(drive.forceLimit), 0);
    target.target = position;
    // Without the velocity bit the descriptor's velocity is ignored and the damping works toward a
    // rate of 0.
    target.targetVelocity = (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY) ? Finite(velocity) : 0;
}

// A limit side as our rows take it.
TJointSpringsConstraint::TLimitSide Side(const NxJointLimitSoftDesc& limit, btScalar value)
{
    // The bound comes in as its own argument because one descriptor limit can serve both sides: a
    // swing limit of 0.5 is passed once as -0.5 and once as 0.5, with the same spring, damping and
    // restitution.
    return {value, std::max<btScalar>(Finite(limit.spring), 0), std::max<btScalar>(Finite(limit.damping), 0),
            std::clamp<btScalar>(limit.restitution, 0, 1)};
}

// The limits of a D6 joint in the order of its six coordinates. One that is
// soft or bounces on either side runs on our own rows.
struct TD6Limits
{
    TJointSpringsConstraint::TLimit limit[6];

    // Called with the same descriptor and radial flag by ConfigureSixDof and MakeSprings. The
    // first frees the coordinates that are on here, the second gives them to our rows, so the two
    // must agree or a limit would act twice or not at all.
    TD6Limits(const NxD6JointDesc& d, bool radial)
    {
        const NxD6JointMotion motions[6] = {d.xMotion,     d.yMotion,      d.zMotion,
                                            d.twistMotion, d.swing1Motion, d.swing2Motion};
        const NxJointLimitSoftDesc* lows[6] = {&d.linearLimit,    &d.linearLimit, &d.linearLimit,
                                               &d.twistLimit.low, &d.swing1Limit, &d.swing2Limit};
        const NxJointLimitSoftDesc* highs[6] = {&d.linearLimit,     &d.linearLimit, &d.linearLimit,
                                                &d.twistLimit.high, &d.swing1Limit, &d.swing2Limit};
        for (int i = 0; i < 6; ++i)
        {
            // Only the twist has a low limit of its own, which is taken with its sign. The other
            // five are symmetric: a linear limit of 2 spans -2 to 2.
            const btScalar low = i == 3 ? lows[i]->value : -lows[i]->value;
            const btScalar high = highs[i]->value;
            // One soft or bouncing side moves both sides to our rows, since Bullet's coordinate
            // can only be freed as a whole.
            const bool ownRows =
                lows[i]->spring > 0 || highs[i]->spring > 0 || lows[i]->restitution > 0 || highs[i]->restitution > 0;
            // A hard limit stays with Bullet. So does one with low above high, which SetMotion
            // turns into a free coordinate. Under a radial limit the three translations are left
            // out, because the single row over their distance takes their place.
            limit[i].on = motions[i] == NX_D6JOINT_MOTION_LIMITED && ownRows && low <= high && !(radial && i < 3);
            limit[i].low = Side(*lows[i], low);
            limit[i].high = Side(*highs[i], high);
        }
    }
};

// The drives of a D6 joint in the order of its six coordinates, with their
// position and velocity targets.
struct TD6Drives
{
    // Points into the descriptor given to the constructor, so this object must not outlive it.
    const NxJointDriveDesc* drive[6];
    btScalar position[6];
    btScalar velocity[6];

    explicit TD6Drives(const NxD6JointDesc& d)
    {
        // The slerp flag puts one drive in all three angular places, and the twist and swing
        // drives are then ignored.
        const bool slerp = (d.flags & NX_D6JOINT_SLERP_DRIVE) != 0;
        const NxJointDriveDesc* drives[6] = {&d.xDrive,
                                             &d.yDrive,
                                             &d.zDrive,
                                             slerp ? &d.slerpDrive : &d.twistDrive,
                                             slerp ? &d.slerpDrive : &d.swingDrive,
                                             slerp ? &d.slerpDrive : &d.swingDrive};
        const NxQuat& q = d.driveOrientation;
        btVector3 angles(0, 0, 0);
        // Splits the target orientation into turns about x, y and z in the same order as the
        // RO_XYZ constraint measures them, so each angular drive gets a target it can compare with
        // its own coordinate. The identity gives 0 for all three.
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(btQuaternion(q.x, q.y, q.z, q.w)), angles);
        const btScalar positions[6] = {d.drivePosition.x, d.drivePosition.y, d.drivePosition.z,
                                       angles[0],         angles[1],         angles[2]};
        const btScalar velocities[6] = {d.driveLinearVelocity.x,  d.driveLinearVelocity.y,
                                        d.driveLinearVelocity.z,  d.driveAngularVelocity.x,
                                        d.driveAngularVelocity.y, d.driveAngularVelocity.z};
        for (int i = 0; i < 6; ++i)
        {
            drive[i] = drives[i];
            position[i] = positions[i];
            velocity[i] = velocities[i];
        }
    }
};

}  // namespace

// Sets swapped, which MakeSprings reads to put its bodies in the same order, so this has to run
// first. For a D6 joint the result must also be stored in constraint before MakeSprings is called.
std::unique_ptr<btTypedConstraint> TBulletJointCore::MakeConstraint()
{
    // The line or plane of these kinds lies on the second actor (the world
    // without one), the point on the first; Bullet measures the free
    // translation in its first body's frame.
    swapped = Type() == NX_JOINT_POINT_ON_LINE || Type() == NX_JOINT_POINT_IN_PLANE;
    // For a point-on-line joint this is 1: the second actor becomes Bullet's first body, and the
    // free coordinate 0 then follows the line as that actor carries it. Other types keep the
    // actors' own order.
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
        // An enabled spring with a stiffness of 0 falls through to the cone-twist constraint,
        // which holds the anchors together rigidly.
        if ((d.flags & NX_SJF_JOINT_SPRING_ENABLED) && d.jointSpring.spring > 0)
        {
            // The joint spring works against the anchors' separation: the
            // ball holds like a spring, turning freely.
            auto c = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
            // Bullet starts the translations of this constraint locked, so they have to be freed
            // before the springs below can let the anchors move apart.
            for (int i = 0; i < 6; ++i)
                c->setLimit(i, 1, -1);
            for (int i = 0; i < 3; ++i)
            {
                c->enableSpring(i, true);
                c->setStiffness(i, Finite(d.jointSpring.spring));
                c->setDamping(i, Finite(d.jointSpring.damper));
                c->setEquilibriumPoint(i, 0);
            }
            return c;
        }
        auto c = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
        const btScalar swing = (d.flags & NX_SJF_SWING_LIMIT_ENABLED) ? d.swingLimit.value : NoSpan;
        // The cone-twist constraint takes one twist span for both directions, so the larger of the
        // two magnitudes is used: -0.3 and 0.8 give 0.8 either way. The same swing span is passed
        // twice, which makes the cone round.
        const btScalar twist = (d.flags & NX_SJF_TWIST_LIMIT_ENABLED)
                                   ? std::max(std::abs(d.twistLimit.low.value), std::abs(d.twistLimit.high.value))
                                   : NoSpan;
        c->setLimit(swing, swing, twist);
        return c;
    }
    case NX_JOINT_DISTANCE:
    {
        const NxDistanceJointDesc& d = Desc<NxDistanceJointDesc>();
        // Only the anchors matter here, so the frames' axes are dropped. The three flags are
        // independent: a maximum, a minimum and a spring can act together.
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
        // The pulley points are passed as the descriptor has them, while the anchors are in their
        // bodies' frames. Pulleys are never swapped, so point 0 belongs to the first actor.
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
        // Takes prismatic, revolute, cylindrical, point on line, point in plane and D6 joints.
        // MakeSprings relies on D6 landing here when it casts the constraint.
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
    // The plain types only fill the table of motions and leave the loop at the end to apply it.
    // Revolute and D6 joints need bounds, motors or springs, so they set up everything themselves
    // and return early.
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
        // The axis is the plane's normal here, so x is the one locked coordinate and the point
        // slides along y and z.
        motions = {{L, F, F, F, F, F}};
        break;
    case NX_JOINT_REVOLUTE:
    {
        const NxRevoluteJointDesc& d = Desc<NxRevoluteJointDesc>();
        const bool limited = (d.flags & NX_RJF_LIMIT_ENABLED) != 0;
        motions = {{L, L, L, limited ? NX_D6JOINT_MOTION_LIMITED : F, L, L}};
        // The bounds are passed for all six, but SetMotion reads them only for a limited motion,
        // which here can only be coordinate 3.
        for (int i = 0; i < 6; ++i)
            SetMotion(c, i, motions.m[i], d.limit.low.value, d.limit.high.value);
        // Bullet keeps one bounce value per coordinate, so the livelier stop decides for both: 0.2
        // and 0.5 give 0.5.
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
        const bool radial = RadialLinearLimit();
        // Limits on our own rows leave Bullet's coordinate free.
        const TD6Limits limits(d, radial);
        const auto motion = [&](int i, NxD6JointMotion m) { return limits.limit[i].on ? NX_D6JOINT_MOTION_FREE : m; };
        // With x and y limited, z locked and a limit of 2, Bullet gets x and y free and z locked;
        // the radial row from MakeSprings then keeps the distance over x and y within 2.
        for (int i = 0; i < 3; ++i)
            SetMotion(c, i,
                      radial && linear[i] == NX_D6JOINT_MOTION_LIMITED ? NX_D6JOINT_MOTION_FREE : motion(i, linear[i]),
                      -d.linearLimit.value, d.linearLimit.value);
        SetMotion(c, 3, motion(3, d.twistMotion), d.twistLimit.low.value, d.twistLimit.high.value);
        SetMotion(c, 4, motion(4, d.swing1Motion), -d.swing1Limit.value, d.swing1Limit.value);
        SetMotion(c, 5, motion(5, d.swing2Motion), -d.swing2Limit.value, d.swing2Limit.value);
        const TD6Drives drives(d);
        // Sets motors for pure velocity drives only; MakeSprings goes through the same six drives
        // and picks up the position drives.
        for (int i = 0; i < 6; ++i)
            SetDrive(c, i, *drives.drive[i], drives.velocity[i]);
        return;
    }
    default:
        motions = {{L, L, L, L, L, L}};
        break;
    }
    // The tables hold no limited motion, so the bounds of 0 are never read.
    for (int i = 0; i < 6; ++i)
        SetMotion(c, i, motions.m[i], 0, 0);
}


// Only D6 and spherical joints can have such rows; other types return null. Reads swapped and, for
// a D6 joint, the stored constraint, so it must follow MakeConstraint.
std::unique_ptr<TJointSpringsConstraint> TBulletJointCore::MakeSprings()
{
    std::unique_ptr<TJointSpringsConstraint> springs;
    const int first = swapped ? 1 : 0;
    btRigidBody& a = BodyOf(first);
    btRigidBody& b = BodyOf(1 - first);
    if (Type() == NX_JOINT_D6)
    {
        auto* sixDof = static_cast<btGeneric6DofSpring2Constraint*>(constraint.get());
        springs = std::make_unique<TJointSpringsConstraint>(a, b, *sixDof);
        const NxD6JointDesc& d = Desc<NxD6JointDesc>();
        const TD6Drives drives(d);
        // A linear velocity target is the first body's velocity against the
        // second, as Bullet's motor takes it, while the position is the
        // second frame's origin in the first: the rows' rate runs the other
        // way.
        for (int i = 0; i < 6; ++i)
            SetSpringDrive(springs->drives[i], *drives.drive[i], drives.position[i],
                           i < 3 ? -drives.velocity[i] : drives.velocity[i]);
        if (RadialLinearLimit())
        {
            const NxD6JointMotion linear[3] = {d.xMotion, d.yMotion, d.zMotion};
            for (int i = 0; i < 3; ++i)
                springs->radialAxes[i] = linear[i] == NX_D6JOINT_MOTION_LIMITED;
            // The radius is given as one upper side; the lower bound of a distance needs no row.
            springs->radial = Side(d.linearLimit, Finite(d.linearLimit.value));
        }
        // Drives 3 to 5 already carry the slerp drive's spring, damping and force limit from the
        // loop above. This adds the target as a single rotation, so it need not be followed as
        // three separate angles.
        if ((d.flags & NX_D6JOINT_SLERP_DRIVE) && DrivesPosition(d.slerpDrive))
        {
            const NxQuat& q = d.driveOrientation;
            springs->slerp = true;
            // D6Problem accepts a squared length that is off by a little under 0.001, so the rest
            // of the error is taken out here.
            springs->slerpTarget = btQuaternion(q.x, q.y, q.z, q.w).normalized();
            springs->slerpVelocity = btVector3(Finite(d.driveAngularVelocity.x), Finite(d.driveAngularVelocity.y),
                                               Finite(d.driveAngularVelocity.z));
        }
        const TD6Limits limits(d, RadialLinearLimit());
        std::copy(std::begin(limits.limit), std::end(limits.limit), std::begin(springs->limits));
    }
    if (Type() == NX_JOINT_SPHERICAL)
    {
        const NxSphericalJointDesc& d = Desc<NxSphericalJointDesc>();
        springs = std::make_unique<TJointSpringsConstraint>(a, b, FrameInBody(first), FrameInBody(1 - first));
        // Holds references into the descriptor and into the new springs object, so writing to
        // kind.drive below fills the object's own drives: 3 for twist, 4 for swing.
        const struct
        {
            NxU32 flag;
            const NxSpringDesc& spring;
            TJointSpringsConstraint::TDrive& drive;
        } kinds[2] = {{NX_SJF_TWIST_SPRING_ENABLED, d.twistSpring, springs->drives[3]},
                      {NX_SJF_SWING_SPRING_ENABLED, d.swingSpring, springs->drives[4]}};
        for (const auto& kind : kinds)
        {
            // A flag with neither a positive spring nor a positive damper leaves the drive off, so
            // it does not keep the object from being empty.
            kind.drive.on = (d.flags & kind.flag) && (kind.spring.spring > 0 || kind.spring.damper > 0);
            kind.drive.spring = std::max<btScalar>(Finite(kind.spring.spring), 0);
            kind.drive.damping = std::max<btScalar>(Finite(kind.spring.damper), 0);
            kind.drive.target = Finite(kind.spring.targetValue);
        }
    }
    // A joint with no soft limit, no position drive and no such spring gets no second constraint.
    if (springs && springs->Empty())
        springs.reset();
    return springs;
}

// With x and y limited to 2, the point (1.5, 1.5) is inside both single limits but 2.12 from the
// centre, so it is outside the radial one. MakeSprings and ConfigureSixDof both ask here, so they
// make the same choice.
bool TBulletJointCore::RadialLinearLimit() const
{
    if (Type() != NX_JOINT_D6)
        return false;
    const NxD6JointDesc& d = Desc<NxD6JointDesc>();
    const int limited = (d.xMotion == NX_D6JOINT_MOTION_LIMITED) + (d.yMotion == NX_D6JOINT_MOTION_LIMITED) +
                        (d.zMotion == NX_D6JOINT_MOTION_LIMITED);
    // One limited axis is a segment either way; a zero radius holds the
    // point as the per-axis limits do.
    return limited > 1 && d.linearLimit.value > 0;
}
