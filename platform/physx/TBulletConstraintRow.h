#pragma once
// What the constraints of our own share: a solver row between two bodies
// and the thresholds of one-sided rows.

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

// Limits closer than this take part in the step, so that a fast approach
// is caught before it passes.
inline constexpr btScalar LimitMargin = 0.2f;
// A spring pushes with whatever impulse its force gives; the row asks for
// more speed than any body reaches.
inline constexpr btScalar SpringTarget = 1e4f;
// Approaches slower than this do not bounce.
inline constexpr btScalar BounceThreshold = 0.1f;

// A constraint of our own: its rows come from getInfo1 and getInfo2 alone,
// with no Bullet parameters to set or read.
class TOwnConstraint : public btTypedConstraint
{
public:
    TOwnConstraint(btRigidBody& a, btRigidBody& b) : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b) {}
    void buildJacobian() override {}
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }
};

struct TConstraintRow
{
    btVector3 linA{0, 0, 0}, angA{0, 0, 0}, linB{0, 0, 0}, angB{0, 0, 0};

    // The row for a direction at a world point of each body.
    static TConstraintRow AtPoints(const btRigidBody& a, const btVector3& pointA, const btRigidBody& b,
                                   const btVector3& pointB, const btVector3& onA, const btVector3& onB)
    {
        TConstraintRow row;
        row.linA = onA;
        row.angA = (pointA - a.getCenterOfMassPosition()).cross(onA);
        row.linB = onB;
        row.angB = (pointB - b.getCenterOfMassPosition()).cross(onB);
        return row;
    }

    // The row turning the bodies about a world axis.
    static TConstraintRow About(const btVector3& onA, const btVector3& onB)
    {
        TConstraintRow row;
        row.angA = onA;
        row.angB = onB;
        return row;
    }

    TConstraintRow Negated() const
    {
        TConstraintRow row;
        row.linA = -linA;
        row.angA = -angA;
        row.linB = -linB;
        row.angB = -angB;
        return row;
    }

    btScalar Velocity(const btRigidBody& a, const btRigidBody& b) const
    {
        return linA.dot(a.getLinearVelocity()) + angA.dot(a.getAngularVelocity()) + linB.dot(b.getLinearVelocity()) +
               angB.dot(b.getAngularVelocity());
    }

    // The row's velocity once the step's gravity and applied forces have
    // acted.
    btScalar FreeVelocity(const btRigidBody& a, const btRigidBody& b, btScalar step) const
    {
        const btScalar pushA = linA.dot(a.getTotalForce()) * a.getInvMass() +
                               angA.dot(a.getInvInertiaTensorWorld() * a.getTotalTorque());
        const btScalar pushB = linB.dot(b.getTotalForce()) * b.getInvMass() +
                               angB.dot(b.getInvInertiaTensorWorld() * b.getTotalTorque());
        return Velocity(a, b) + step * (pushA + pushB);
    }

    // The impulse that changes the row's velocity by one unit; 0 when no
    // body can move along the row.
    btScalar EffectiveMass(const btRigidBody& a, const btRigidBody& b) const
    {
        const btScalar inverse = linA.length2() * a.getInvMass() + angA.dot(a.getInvInertiaTensorWorld() * angA) +
                                 linB.length2() * b.getInvMass() + angB.dot(b.getInvInertiaTensorWorld() * angB);
        return inverse > SIMD_EPSILON ? 1 / inverse : 0;
    }

    void Write(btTypedConstraint::btConstraintInfo2* info, int index, btScalar rhs, btScalar low,
               btScalar high) const
    {
        const int at = index * info->rowskip;
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[at + i] = linA[i];
            info->m_J1angularAxis[at + i] = angA[i];
            if (info->m_J2linearAxis)
                info->m_J2linearAxis[at + i] = linB[i];
            if (info->m_J2angularAxis)
                info->m_J2angularAxis[at + i] = angB[i];
        }
        info->m_constraintError[at] = rhs;
        info->m_lowerLimit[at] = low;
        info->m_upperLimit[at] = high;
    }
};

// The velocity a one-sided row asks for at separation c >= 0 wanted: a
// violated limit is corrected by the solver's error reduction, an open one
// may close at most to the limit within the step.
inline btScalar OneSidedTarget(const btTypedConstraint::btConstraintInfo2* info, btScalar c, btScalar strength = 1)
{
    return c < 0 ? -info->erp * strength * info->fps * c : -c * info->fps;
}

// The impulse that leaves a row moving as an implicit Euler step of a
// spring and damper would: effective mass m, velocity v once the step's
// forces have acted, the spring stretched by offset (target - value).
inline btScalar SpringImpulse(btScalar mass, btScalar velocity, btScalar step, btScalar spring, btScalar damping,
                              btScalar offset, btScalar targetVelocity)
{
    if (mass <= 0)
        return 0;
    const btScalar pull = spring * offset + damping * targetVelocity;
    const btScalar settled = (mass * velocity + step * pull) / (mass + step * damping + step * step * spring);
    return mass * (settled - velocity);
}
