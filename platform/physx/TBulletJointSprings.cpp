#include "platform/physx/TBulletJointSprings.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>
#include <iterator>

TJointSpringsConstraint::TJointSpringsConstraint(btRigidBody& a, btRigidBody& b, btGeneric6DofSpring2Constraint& c)
    : TOwnConstraint(a, b), sixDof(&c)
{
}

TJointSpringsConstraint::TJointSpringsConstraint(btRigidBody& a, btRigidBody& b, const btTransform& inA,
                                                 const btTransform& inB)
    : TOwnConstraint(a, b), frameA(inA), frameB(inB)
{
}

bool TJointSpringsConstraint::HasRadialLimit() const
{
    return sixDof && (radialAxes[0] || radialAxes[1] || radialAxes[2]);
}

bool TJointSpringsConstraint::Empty() const
{
    return !HasRadialLimit() &&
           std::none_of(std::begin(drives), std::end(drives), [](const TDrive& d) { return d.on; }) &&
           std::none_of(std::begin(limits), std::end(limits), [](const TLimit& l) { return l.on; });
}

namespace {

// A soft side pushes once passed; a hard one takes part from a margin
// before, so that a fast approach is caught.
bool Reached(const TJointSpringsConstraint::TLimitSide& side, btScalar separation)
{
    return side.spring > 0 ? separation < 0 : separation < LimitMargin;
}

}  // namespace

const TJointSpringsConstraint::TDrive& TJointSpringsConstraint::DriveOf(int coordinate) const
{
    // A spherical joint's one swing spring works on both swing coordinates.
    return !sixDof && coordinate == 5 ? drives[4] : drives[coordinate];
}

int TJointSpringsConstraint::Measure(TCoordinate (&coordinates)[6], TLimitRow (&limitRows)[MaxLimitRows])
{
    for (int i = 0; i < 6; ++i)
    {
        coordinates[i].target = drives[i].target;
        coordinates[i].targetVelocity = DriveOf(i).targetVelocity;
    }
    int count = 0;
    const auto add = [&](const TConstraintRow& row, btScalar separation, const TLimitSide& side) {
        if (Reached(side, separation))
            limitRows[count++] = {row, separation, &side};
    };
    if (sixDof)
    {
        sixDof->calculateTransforms(m_rbA.getCenterOfMassTransform(), m_rbB.getCenterOfMassTransform());
        const btTransform& a = sixDof->getCalculatedTransformA();
        const btTransform& b = sixDof->getCalculatedTransformB();
        btVector3 offset(0, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            const btVector3 axis = a.getBasis().getColumn(i);
            coordinates[i].row = TConstraintRow::AtPoints(m_rbA, a.getOrigin(), m_rbB, b.getOrigin(), -axis, axis);
            coordinates[i].value = sixDof->getRelativePivotPosition(i);
            if (radialAxes[i])
                offset += axis * coordinates[i].value;
            // Bullet's angles grow as the first body turns about the axis
            // against the second.
            coordinates[3 + i].row = TConstraintRow::About(sixDof->getAxis(i), -sixDof->getAxis(i));
            coordinates[3 + i].value = sixDof->getAngle(i);
        }
        for (int i = 0; i < 6; ++i)
        {
            if (!limits[i].on)
                continue;
            const TCoordinate& c = coordinates[i];
            add(c.row, c.value - limits[i].low.value, limits[i].low);
            add(c.row.Negated(), limits[i].high.value - c.value, limits[i].high);
        }
        if (slerp)
            MeasureSlerp(coordinates);
        const btScalar distance = offset.length();
        if (HasRadialLimit() && distance >= 1e-6f)
        {
            // The row's velocity is the rate at which the separation grows.
            const btVector3 n = offset / distance;
            add(TConstraintRow::AtPoints(m_rbA, a.getOrigin(), m_rbB, b.getOrigin(), n, -n), radial.value - distance,
                radial);
        }
        return count;
    }
    const btTransform a = m_rbA.getCenterOfMassTransform() * frameA;
    const btTransform b = m_rbB.getCenterOfMassTransform() * frameB;
    // The first frame is the second turned by the swing, then by the twist
    // about its own x axis (the first body's turn against the second, as
    // Bullet's angles count).
    btQuaternion relative = b.getRotation().inverse() * a.getRotation();
    if (relative.w() < 0)
        relative = -relative;
    const btScalar twist = btNormalizeAngle(2 * std::atan2(relative.x(), relative.w()));
    const btQuaternion twistTurn(btVector3(1, 0, 0), twist);
    const btQuaternion swingTurn = relative * twistTurn.inverse();
    const btVector3 swingVector(swingTurn.x(), swingTurn.y(), swingTurn.z());
    const btScalar sine = swingVector.length();
    const btScalar swing = 2 * std::atan2(sine, swingTurn.w());
    const btVector3 swingAxis = sine > 1e-6f ? swingVector / sine : btVector3(0, 1, 0);
    const btVector3 twistAxis = a.getBasis().getColumn(0);
    coordinates[3] = {TConstraintRow::About(twistAxis, -twistAxis), twist, drives[3].target};
    for (int i = 1; i < 3; ++i)
    {
        const btVector3 axis = b.getBasis().getColumn(i);
        coordinates[3 + i] = {TConstraintRow::About(axis, -axis), swing * swingAxis[i], drives[4].target * swingAxis[i]};
    }
    return count;
}

void TJointSpringsConstraint::MeasureSlerp(TCoordinate (&coordinates)[6]) const
{
    const btQuaternion turnA = sixDof->getCalculatedTransformA().getRotation();
    const btQuaternion current = turnA.inverse() * sixDof->getCalculatedTransformB().getRotation();
    // The rest of the turn, in the first frame, the short way round.
    btQuaternion rest = slerpTarget * current.inverse();
    if (rest.w() < 0)
        rest = -rest;
    const btVector3 restVector(rest.x(), rest.y(), rest.z());
    const btScalar sine = restVector.length();
    const btScalar angle = 2 * std::atan2(sine, rest.w());
    const btVector3 axisInA = sine > 1e-6f ? restVector / sine : btVector3(1, 0, 0);
    // The second frame turns towards the target in the first as the first
    // body turns the other way about the axis against the second.
    btVector3 axes[3];
    axes[0] = quatRotate(turnA, -axisInA);
    btPlaneSpace1(axes[0], axes[1], axes[2]);
    const btVector3 velocity = quatRotate(turnA, slerpVelocity);
    for (int i = 0; i < 3; ++i)
        coordinates[3 + i] = {TConstraintRow::About(axes[i], -axes[i]), 0, i == 0 ? angle : 0,
                              velocity.dot(axes[i])};
}

void TJointSpringsConstraint::getInfo1(btConstraintInfo1* info)
{
    TCoordinate coordinates[6];
    TLimitRow limitRows[MaxLimitRows];
    info->m_numConstraintRows = Measure(coordinates, limitRows);
    info->nub = 0;
    for (int i = 0; i < 6; ++i)
        info->m_numConstraintRows += DriveOf(i).on ? 1 : 0;
}

void TJointSpringsConstraint::WriteLimit(btConstraintInfo2* info, int index, const TLimitRow& limit) const
{
    const TLimitSide& side = *limit.side;
    const btScalar step = 1 / info->fps;
    if (side.spring > 0)
    {
        // Past a soft side a spring and damper push back towards it, never
        // pulling.
        const btScalar mass = limit.row.EffectiveMass(m_rbA, m_rbB);
        const btScalar velocity = limit.row.FreeVelocity(m_rbA, m_rbB, step);
        const btScalar impulse = std::max<btScalar>(
            SpringImpulse(mass, velocity, step, side.spring, side.damping, -limit.separation, 0), 0);
        limit.row.Write(info, index, SpringTarget, 0, impulse);
        return;
    }
    btScalar target = OneSidedTarget(info, limit.separation);
    const btScalar approach = limit.row.Velocity(m_rbA, m_rbB);
    // An approach that reaches the side within the step bounds back.
    if (side.restitution > 0 && approach < -BounceThreshold && limit.separation < -approach * step)
        target = std::max(target, -side.restitution * approach);
    limit.row.Write(info, index, target, 0, SIMD_INFINITY);
}

void TJointSpringsConstraint::getInfo2(btConstraintInfo2* info)
{
    TCoordinate coordinates[6];
    TLimitRow limitRows[MaxLimitRows];
    const int limitCount = Measure(coordinates, limitRows);
    int index = 0;
    for (; index < limitCount; ++index)
        WriteLimit(info, index, limitRows[index]);
    const btScalar step = 1 / info->fps;
    for (int i = 0; i < 6; ++i)
    {
        const TDrive& drive = DriveOf(i);
        if (!drive.on)
            continue;
        const TCoordinate& c = coordinates[i];
        // Implicit Euler on the row's effective mass: the velocity at the
        // step's end feeds the spring and the damper.
        const btScalar limit = drive.forceLimit * step;
        const btScalar impulse =
            std::clamp(SpringImpulse(c.row.EffectiveMass(m_rbA, m_rbB), c.row.FreeVelocity(m_rbA, m_rbB, step), step,
                                     drive.spring, drive.damping, c.target - c.value, c.targetVelocity),
                       -limit, limit);
        c.row.Write(info, index++, impulse >= 0 ? SpringTarget : -SpringTarget, std::min<btScalar>(impulse, 0),
                    std::max<btScalar>(impulse, 0));
    }
}
