#pragma once
// Springs, position drives and the radial linear limit of a joint: rows of
// our own beside the joint's main Bullet constraint.
//
// A joint has six coordinates: 0-2 the second frame's origin along the
// first frame's axes, 3-5 turns. On a D6 joint the turns are the Euler
// angles its 6-dof constraint measures (that constraint is asked for them);
// on a spherical joint 3 is the twist about the first frame's x axis and
// 4-5 the swing, as a rotation vector in the second frame's y and z (both
// the first frame's turn against the second's).
//
// Each driven coordinate gets force spring x (target - value) + damping x
// (target velocity - velocity), at most the force limit either way,
// integrated implicitly over the step so that stiff springs stay stable.
// The radial limit keeps the second frame's origin within a radius of the
// first's, measured over the axes it names.
// A D6 joint's slerp drive works on the whole turn instead of the three
// angles: the turn from the first frame's current orientation against the
// second to its target, as one axis and angle, is sprung along that axis;
// the damper and the force limit work on each of three axes, the first the
// turn's.
//
// A D6 coordinate's limit here (one that is soft or bounces; plain hard
// limits stay Bullet's) pushes back from each side it reaches: a soft side
// (spring > 0) as a spring and damper beyond its value, a hard side as a
// stop that sends an approach back at restitution x its speed.

#include "platform/physx/TBulletConstraintRow.h"

class btGeneric6DofSpring2Constraint;

class TJointSpringsConstraint : public TOwnConstraint
{
public:
    struct TDrive
    {
        bool on = false;
        btScalar spring = 0, damping = 0;
        btScalar forceLimit = SIMD_INFINITY;
        btScalar target = 0, targetVelocity = 0;
    };

    // Measures through the D6 joint's own constraint.
    TJointSpringsConstraint(btRigidBody& a, btRigidBody& b, btGeneric6DofSpring2Constraint& sixDof);
    // Measures twist and swing between the frames (in the bodies' frames).
    TJointSpringsConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);

    struct TLimitSide
    {
        btScalar value = 0;
        btScalar spring = 0, damping = 0, restitution = 0;
    };
    struct TLimit
    {
        bool on = false;
        TLimitSide low, high;
    };

    TDrive drives[6];
    TLimit limits[6];  // D6 joints only
    // On a spherical joint the swing's target is an angle in the swing's
    // current direction; drives[5] is ignored there.
    bool radialAxes[3] = {false, false, false};
    TLimitSide radial;  // its value is the radius
    // drives[3] then holds the slerp drive (drives[4] and [5] the same);
    // its target is the second frame in the first, its velocity the first
    // body's turn against the second in the first frame.
    bool slerp = false;
    btQuaternion slerpTarget = btQuaternion::getIdentity();
    btVector3 slerpVelocity{0, 0, 0};

    // Rows present (drives and any reached limit).
    bool Empty() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;

private:
    struct TCoordinate
    {
        TConstraintRow row;  // its velocity is the coordinate's rate
        btScalar value = 0;
        btScalar target = 0;
        btScalar targetVelocity = 0;
    };

    // A side of a limit that takes part in the step: its row (whose
    // velocity is the rate at which the separation grows) and separation.
    struct TLimitRow
    {
        TConstraintRow row;
        btScalar separation = 0;
        const TLimitSide* side = nullptr;
    };
    static constexpr int MaxLimitRows = 13;

    // The coordinates and the limit rows reached; returns their count.
    int Measure(TCoordinate (&coordinates)[6], TLimitRow (&limitRows)[MaxLimitRows]);
    // The slerp drive's three rows in place of the turns.
    void MeasureSlerp(TCoordinate (&coordinates)[6]) const;
    void WriteLimit(btConstraintInfo2* info, int index, const TLimitRow& limit) const;
    bool HasRadialLimit() const;
    const TDrive& DriveOf(int coordinate) const;

    btGeneric6DofSpring2Constraint* sixDof = nullptr;
    btTransform frameA, frameB;
};
