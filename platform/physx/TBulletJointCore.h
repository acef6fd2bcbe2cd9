#pragma once
// What every joint of a scene holds, whatever its class: a copy of its
// descriptor (the joint's whole state), its actors, and the Bullet
// constraints made from them. Any change of the descriptor builds the
// constraints again from the actors' current poses and the descriptor's
// local frames.
//
// Mapping: fixed joints on btFixedConstraint; revolute, prismatic,
// cylindrical, point on line, point in plane and D6 on
// btGeneric6DofSpring2Constraint (x the joint axis, y the normal; each axis
// locked, limited or free, with its motor and spring; a D6 joint's position
// drives, which hold their force limits, its linear limit over more than
// one axis, a radius, and its limits that are soft or bounce on rows of our
// own, TBulletJointSprings.h); spherical on
// btConeTwistConstraint (with its joint spring on a 6-dof spring whose
// translations are springs and whose turns are free; its twist and swing
// springs on rows of our own); distance, pulley and limit planes on constraints
// of our own (TBulletOwnConstraints.h). The line of a point-on-line joint
// and the plane of a point-in-plane joint lie on the second actor.

#include "platform/physx/NxJoint.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <memory>
#include <vector>

class TBulletActor;
class TBulletScene;
class TJointSpringsConstraint;
class TLimitPlanesConstraint;

class TBulletJointCore
{
public:
    static constexpr size_t MaxLimitPlanes = 8;

    TBulletJointCore(TBulletScene& scene, NxJoint& face);
    ~TBulletJointCore();
    TBulletJointCore(const TBulletJointCore&) = delete;
    TBulletJointCore& operator=(const TBulletJointCore&) = delete;

    TBulletScene& Scene() const { return scene; }
    NxJointType Type() const { return Desc<NxJointDesc>().type; }
    NxJointState State() const { return state; }
    TBulletActor* Actor(int side) const { return actors[side]; }

    // The descriptor as its class (the caller knows the type).
    template <class D>
    D& Desc()
    {
        return *reinterpret_cast<D*>(desc);
    }
    template <class D>
    const D& Desc() const
    {
        return *reinterpret_cast<const D*>(desc);
    }

    // Takes the descriptor, with its actors when takeActors (creation),
    // else keeping the joint's; builds the constraints.
    void Load(const NxJointDesc& source, bool takeActors);
    // Writes the descriptor, false (and a report) when the class differs.
    bool Save(NxJointDesc& target, const char* operation) const;
    // Checks a descriptor given to loadFromDesc; false with a report.
    bool Accepts(const NxJointDesc& source, const char* operation) const;
    // Builds the constraints again from the descriptor; wakes the actors.
    void Rebuild();

    NxVec3 GlobalAnchor() const;
    NxVec3 GlobalAxis() const;
    void SetGlobalAnchor(const NxVec3& anchor);
    void SetGlobalAxis(const NxVec3& axis);

    void SetLimitPoint(const NxVec3& point, bool onActor2);
    bool GetLimitPoint(NxVec3& point) const;
    bool AddLimitPlane(const NxVec3& normal, const NxVec3& point, NxReal restitution);
    void PurgeLimitPlanes();
    void ResetPlaneIterator() { planeIterator = 0; }
    bool HasMorePlanes() const { return planeIterator < planes.size(); }
    bool NextPlane(NxVec3& normal, NxReal& d, NxReal* restitution);

    // Revolute: radians and radians per second of the first actor's frame
    // against the second's about the axis (a positive motor target makes
    // both grow).
    NxReal RevoluteAngle() const;
    NxReal RevoluteVelocity() const;

    // The step loop: before a step the feedback is cleared and a free
    // spinning motor let go while the joint turns past its target; after
    // it, true with the breaking impulse when the force or torque went
    // past the limits.
    void BeforeStep();
    bool PastLimits(float step, NxReal& impulse) const;
    // The joint stops acting: broken (the SDK broke it) or unbound (one of
    // its actors went).
    void Break();
    void Unbind();
    bool Uses(const TBulletActor& actor) const { return actors[0] == &actor || actors[1] == &actor; }

private:
    struct TPlane
    {
        NxVec3 normal;  // in the plane side's actor frame
        NxVec3 point;
        NxReal restitution;
    };

    btRigidBody& BodyOf(int side) const;
    // The joint frame of a side (origin the anchor, x the axis, y the
    // normal) in the side's Bullet body frame.
    btTransform FrameInBody(int side) const;
    NxMat34 PoseOf(int side) const;
    std::unique_ptr<btTypedConstraint> MakeConstraint();
    void ConfigureSixDof(class btGeneric6DofSpring2Constraint& c) const;
    // The rows of our own beside the constraint; null when it needs none.
    std::unique_ptr<TJointSpringsConstraint> MakeSprings();
    // A D6 joint with more than one limited translation limits the distance
    // over them, not each one.
    bool RadialLinearLimit() const;
    void RemoveConstraints();
    void RebuildPlanes();

    TBulletScene& scene;
    NxJoint& face;
    alignas(8) unsigned char desc[NX_JOINT_DESC_MAX_BYTES] = {};
    TBulletActor* actors[2] = {nullptr, nullptr};
    NxJointState state = NX_JS_SIMULATING;
    // Bullet's first body is the second actor.
    bool swapped = false;
    std::unique_ptr<btTypedConstraint> constraint;
    std::unique_ptr<TJointSpringsConstraint> springsConstraint;
    std::unique_ptr<TLimitPlanesConstraint> planesConstraint;
    // What the constraint and the rows of our own applied in the last step.
    btJointFeedback feedback, springsFeedback;

    bool hasLimitPoint = false;
    int pointSide = 1;
    NxVec3 limitPoint;  // in the point side's actor frame
    std::vector<TPlane> planes;
    size_t planeIterator = 0;
};
