#pragma once
// Constraints Bullet has no class for: the distance joint, the pulley joint
// and a joint's limit planes. Each works on points given in the bodies'
// frames (the centre-of-mass frames Bullet moves), the world side on
// Bullet's fixed body. Rows are one-sided where a limit only pushes or
// pulls, and only present while the limit is reached or about to be.

#include "platform/physx/TBulletConstraintRow.h"

#include <vector>

// Keeps |pB - pA| between a minimum and a maximum (either may be off);
// with a spring the limits give way: a reached limit is pulled back with
// spring x overshoot + damper x speed of moving away.
class TDistanceConstraint : public TOwnConstraint
{
public:
    TDistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB);

    bool useMin = false, useMax = false, useSpring = false;
    btScalar minDistance = 0, maxDistance = 0;
    btScalar spring = 0, damper = 0;

    btScalar CurrentDistance() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    // The rope's direction from A to B, the distance and the row's sign
    // (+1 the maximum is passed, -1 the minimum); false without a row.
    bool Reached(btVector3& direction, btScalar& distance, btScalar& sign) const;

    btVector3 pivotA, pivotB;
};

// A rope from the anchor of A over the world point pulleyA and from the
// anchor of B over pulleyB: lengthA + ratio x lengthB stays at most the
// distance (exactly when rigid). The motor drives lengthA's rate of change.
class TPulleyConstraint : public TOwnConstraint
{
public:
    TPulleyConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB);

    btVector3 pulleyA, pulleyB;
    btScalar distance = 0, ratio = 1, stiffness = 1;
    bool rigid = false;
    bool motor = false;
    btScalar motorVelocity = 0, motorForce = 0;

    // lengthA + ratio x lengthB.
    btScalar CurrentLength() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    bool RopeTaut() const;

    btVector3 pivotA, pivotB;
};

// A point on the first body kept on the positive side of planes fixed to
// the second body; a point arriving faster than a little bounces back by
// the plane's restitution.
class TLimitPlanesConstraint : public TOwnConstraint
{
public:
    struct TPlane
    {
        btVector3 normal;  // in the second body's frame
        btVector3 point;   // in the second body's frame
        btScalar restitution;
    };

    TLimitPlanesConstraint(btRigidBody& pointBody, btRigidBody& planeBody, const btVector3& pointInBody);

    std::vector<TPlane> planes;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    // The signed distance of the point above the plane, in world values.
    btScalar Separation(const TPlane& plane, btVector3& worldNormal, btVector3& worldPoint) const;
    bool Active(const TPlane& plane) const;

    btVector3 pointInBody;
};
