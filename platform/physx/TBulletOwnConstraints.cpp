/*
 * Implements a distance limit, a pulley and a set of limit planes as rows for Bullet's solver. For
 * each step the solver asks getInfo1 for the number of rows and then getInfo2 for their contents,
 * so both must reach the same decisions from the same poses and settings. Limits are written as a
 * separation c that should stay at or above 0, with a row whose velocity is the rate at which c
 * grows. A one-sided row allows impulses from 0 upwards, so it pushes back but never pulls.
 */
#include "platform/physx/TBulletOwnConstraints.h"

#include "platform/physx/TBulletConstraintRow.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>

TDistanceConstraint::TDistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pA, const btVector3& pB)
    : TOwnConstraint(a, b), pivotA(pA), pivotB(pB)
{
}

btScalar TDistanceConstraint::CurrentDistance() const
{
    return (m_rbB.getCenterOfMassTransform() * pivotB - m_rbA.getCenterOfMassTransform() * pivotA).length();
}

bool TDistanceConstraint::Reached(btVector3& direction, btScalar& distance, btScalar& sign) const
{
    // Direction runs from A's pivot to B's. The sign is set only when the result is true: 1 at the
    // maximum, -1 at the minimum.
    const btVector3 delta = m_rbB.getCenterOfMassTransform() * pivotB - m_rbA.getCenterOfMassTransform() * pivotA;
    distance = delta.length();
    // Coinciding pivots give no direction to push along, so there is no row.
    if (distance < 1e-6f)
        return false;
    direction = delta / distance;
    // A spring acts only once its limit is passed, a hard limit already within the margin before
    // it.
    const btScalar margin = useSpring ? 0 : LimitMargin;
    if (useMax && distance > maxDistance - margin)
        sign = 1;
    else if (useMin && distance < minDistance + margin)
        sign = -1;
    else
        return false;
    return true;
}

void TDistanceConstraint::getInfo1(btConstraintInfo1* info)
{
    btVector3 direction;
    btScalar distance, sign;
    info->m_numConstraintRows = Reached(direction, distance, sign) ? 1 : 0;
    info->nub = 0;
}

void TDistanceConstraint::getInfo2(btConstraintInfo2* info)
{
    btVector3 n;
    btScalar distance, sign;
    if (!Reached(n, distance, sign))
        return;
    const btVector3 pA = m_rbA.getCenterOfMassTransform() * pivotA;
    const btVector3 pB = m_rbB.getCenterOfMassTransform() * pivotB;
    // c >= 0 wanted: maximum - distance, or distance - minimum.
    const btScalar c = sign > 0 ? maxDistance - distance : distance - minDistance;
    // At the maximum the row draws the bodies together; at the minimum the sign flips it to drive
    // them apart.
    const TConstraintRow row = TConstraintRow::AtPoints(m_rbA, pA, m_rbB, pB, n * sign, -n * sign);
    if (useSpring)
    {
        const btScalar speed = row.Velocity(m_rbA, m_rbB);
        // The damper works only while the overshoot grows and leaves the return undamped. With
        // maximum 2, distance 2.1, spring 100, damper 5 and an overshoot growing at 0.4, the force
        // is 10 + 2 = 12, an impulse of at most 0.2 at 60 steps a second.
        const btScalar force = spring * -c + damper * std::max<btScalar>(0, -speed);
        if (force > 0)
            row.Write(info, 0, SpringTarget, 0, force / info->fps);
        return;
    }
    row.Write(info, 0, OneSidedTarget(info, c), 0, SIMD_INFINITY);
}

TPulleyConstraint::TPulleyConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pA, const btVector3& pB)
    : TOwnConstraint(a, b), pivotA(pA), pivotB(pB)
{
}

btScalar TPulleyConstraint::CurrentLength() const
{
    const btVector3 pA = m_rbA.getCenterOfMassTransform() * pivotA;
    const btVector3 pB = m_rbB.getCenterOfMassTransform() * pivotB;
    // B's side counts ratio times: lengths 3 and 1 with ratio 2 make 5.
    return (pA - pulleyA).length() + ratio * (pB - pulleyB).length();
}

bool TPulleyConstraint::RopeTaut() const
{
    // A rigid rope holds its length both ways and so has a row in every step; otherwise a slack
    // rope has none.
    return rigid || CurrentLength() > distance - LimitMargin;
}

void TPulleyConstraint::getInfo1(btConstraintInfo1* info)
{
    info->m_numConstraintRows = (RopeTaut() ? 1 : 0) + (motor ? 1 : 0);
    info->nub = 0;
}

void TPulleyConstraint::getInfo2(btConstraintInfo2* info)
{
    const btVector3 pA = m_rbA.getCenterOfMassTransform() * pivotA;
    const btVector3 pB = m_rbB.getCenterOfMassTransform() * pivotB;
    const btVector3 toA = pA - pulleyA, toB = pB - pulleyB;
    const btScalar lengthA = toA.length(), lengthB = toB.length();
    // With an anchor on its pulley the direction is undefined, so straight down stands in and the
    // division by zero is avoided.
    const btVector3 uA = lengthA > 1e-6f ? toA / lengthA : btVector3(0, -1, 0);
    const btVector3 uB = lengthB > 1e-6f ? toB / lengthB : btVector3(0, -1, 0);
    int index = 0;
    if (RopeTaut())
    {
        // c = distance - (lengthA + ratio x lengthB) >= 0 wanted.
        const btScalar c = distance - (lengthA + ratio * lengthB);
        const TConstraintRow row = TConstraintRow::AtPoints(m_rbA, pA, m_rbB, pB, -uA, -uB * ratio);
        // Clamped to 0..1, it scales how much of the length error is corrected per step.
        const btScalar strength = std::min<btScalar>(std::max<btScalar>(stiffness, 0), 1);
        // With c = -0.1, erp 0.2, strength 1 and 60 steps a second the target is 1.2, which
        // shortens the rope; a positive c lengthens it through the open lower bound.
        if (rigid)
            row.Write(info, index++, -info->erp * strength * info->fps * c, -SIMD_INFINITY, SIMD_INFINITY);
        else
            row.Write(info, index++, OneSidedTarget(info, c, strength), 0, SIMD_INFINITY);
    }
    if (motor)
    {
        // Drives only A along its rope, away from the pulley for a positive velocity; B's zero
        // direction leaves it untouched. The row follows the rope's, or comes first if the rope is
        // slack.
        const TConstraintRow row = TConstraintRow::AtPoints(m_rbA, pA, m_rbB, pB, uA, btVector3(0, 0, 0));
        const btScalar limit = motorForce / info->fps;
        row.Write(info, index, motorVelocity, -limit, limit);
    }
}

TLimitPlanesConstraint::TLimitPlanesConstraint(btRigidBody& pointBody, btRigidBody& planeBody,
                                               const btVector3& point)
    : TOwnConstraint(pointBody, planeBody), pointInBody(point)
{
}

btScalar TLimitPlanesConstraint::Separation(const TPlane& plane, btVector3& worldNormal, btVector3& worldPoint) const
{
    // The point moves with the first body and the plane with the second. The result is positive on
    // the side the normal points to, a true distance only for a unit normal.
    worldPoint = m_rbA.getCenterOfMassTransform() * pointInBody;
    worldNormal = m_rbB.getCenterOfMassTransform().getBasis() * plane.normal;
    return worldNormal.dot(worldPoint - m_rbB.getCenterOfMassTransform() * plane.point);
}

bool TLimitPlanesConstraint::Active(const TPlane& plane) const
{
    btVector3 normal, point;
    return Separation(plane, normal, point) < LimitMargin;
}

void TLimitPlanesConstraint::getInfo1(btConstraintInfo1* info)
{
    info->m_numConstraintRows = 0;
    info->nub = 0;
    for (const TPlane& plane : planes)
        info->m_numConstraintRows += Active(plane) ? 1 : 0;
}

void TLimitPlanesConstraint::getInfo2(btConstraintInfo2* info)
{
    int index = 0;
    for (const TPlane& plane : planes)
    {
        btVector3 n, p;
        const btScalar c = Separation(plane, n, p);
        // The same test as in Active, which keeps the rows written equal to the rows counted.
        if (c >= LimitMargin)
            continue;
        // Both bodies are pushed at the point's current position, in opposite directions along the
        // normal.
        const TConstraintRow row = TConstraintRow::AtPoints(m_rbA, p, m_rbB, p, n, -n);
        btScalar target = OneSidedTarget(info, c);
        const btScalar approach = row.Velocity(m_rbA, m_rbB);
        // Bounces only if the point would reach the plane within this step. An approach of -3 at
        // 60 steps a second covers 0.05, so c must be below that; restitution 0.5 then asks for at
        // least 1.5 outwards.
        if (plane.restitution > 0 && approach < -BounceThreshold && c < approach * -1 / info->fps)
            target = std::max(target, -plane.restitution * approach);
        row.Write(info, index++, target, 0, SIMD_INFINITY);
    }
}
