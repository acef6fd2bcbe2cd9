// The joint descriptors: validity, defaults, the utility library and the
// joint classes made for each type.
#include "platform/physx/TBulletJoint.h"

#include "platform/physx/TBulletActor.h"

#include <cmath>
#include <initializer_list>

namespace {

// Only tests, unlike the function of this name beside the constraints, which clamps.
bool Finite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Allows a length error below 0.001, so rounding in a caller's normalization passes: 1.0005 is
// accepted, 1.002 is not.
bool Unit(const NxVec3& v)
{
    return Finite(v) && std::abs(v.magnitude() - 1.0f) < 1e-3f;
}

bool AllFinite(std::initializer_list<NxReal> values)
{
    for (NxReal value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

bool LimitFinite(const NxJointLimitDesc& l)
{
    return AllFinite({l.value, l.restitution, l.hardness});
}

bool SoftLimitFinite(const NxJointLimitSoftDesc& l)
{
    return AllFinite({l.value, l.restitution, l.spring, l.damping});
}

bool SpringFinite(const NxSpringDesc& s)
{
    return AllFinite({s.spring, s.damper, s.targetValue});
}

// Like the other checks of this kind, returns null when nothing is wrong, else a phrase that names
// the trouble. Signs are not checked: MakeSprings raises negative twist and swing springs to 0,
// and the joint spring counts only above 0.
const char* SphericalProblem(const NxSphericalJointDesc& d)
{
    if (!Finite(d.swingAxis) || !LimitFinite(d.twistLimit.low) || !LimitFinite(d.twistLimit.high) ||
        !LimitFinite(d.swingLimit) || !SpringFinite(d.twistSpring) || !SpringFinite(d.swingSpring) ||
        !SpringFinite(d.jointSpring))
        return "limits or springs that are not finite";
    return nullptr;
}

const char* DistanceProblem(const NxDistanceJointDesc& d)
{
    if (!SpringFinite(d.spring))
        return "a spring that is not finite";
    if (!std::isfinite(d.minDistance) || !std::isfinite(d.maxDistance) || d.minDistance < 0 || d.maxDistance < 0)
        return "distance limits that are negative or not finite";
    // The order matters only when both limits are on. A minimum of 5 with a maximum of 0 passes
    // while the maximum is switched off.
    if ((d.flags & NX_DJF_MIN_DISTANCE_ENABLED) && (d.flags & NX_DJF_MAX_DISTANCE_ENABLED) &&
        d.minDistance > d.maxDistance)
        return "a minimum distance above the maximum";
    if (d.spring.spring < 0 || d.spring.damper < 0)
        return "a negative spring";
    return nullptr;
}

const char* PulleyProblem(const NxPulleyJointDesc& d)
{
    // Written as negated comparisons so that NaN fails too, since any comparison with it is false.
    // The ratio must be above 0, while distance and stiffness may be 0.
    if (!Finite(d.pulley[0]) || !Finite(d.pulley[1]) || !(d.distance >= 0) || !(d.ratio > 0) ||
        !(d.stiffness >= 0 && d.stiffness <= 1))
        return "pulley points, distance, ratio or stiffness out of range";
    // An infinite force passes here; MakeConstraint caps it at 1e18.
    if (!(d.motor.maxForce >= 0) || !std::isfinite(d.motor.velTarget))
        return "a negative motor force or a motor velocity that is not finite";
    return nullptr;
}

const char* D6Problem(const NxD6JointDesc& d)
{
    for (NxD6JointMotion motion : {d.xMotion, d.yMotion, d.zMotion, d.swing1Motion, d.swing2Motion, d.twistMotion})
        if (motion < NX_D6JOINT_MOTION_LOCKED || motion > NX_D6JOINT_MOTION_FREE)
            return "a motion that is not locked, limited or free";
    // The negated comparisons catch negative numbers and NaN, AllFinite catches infinity. The
    // largest float still passes as a force limit and is capped when the constraint is built.
    for (const NxJointDriveDesc* drive : {&d.xDrive, &d.yDrive, &d.zDrive, &d.swingDrive, &d.twistDrive, &d.slerpDrive})
        if (!(drive->spring >= 0) || !(drive->damping >= 0) || !(drive->forceLimit >= 0) ||
            !AllFinite({drive->spring, drive->damping, drive->forceLimit}))
            return "a drive with a negative spring, damping or force limit";
    if (!SoftLimitFinite(d.linearLimit) || !SoftLimitFinite(d.swing1Limit) || !SoftLimitFinite(d.swing2Limit) ||
        !SoftLimitFinite(d.twistLimit.low) || !SoftLimitFinite(d.twistLimit.high))
        return "limits that are not finite";
    // A linear limit of 0 is allowed; RadialLinearLimit then leaves it to the limits per axis.
    if (!(d.linearLimit.value >= 0) || !Finite(d.drivePosition) || !Finite(d.driveLinearVelocity) ||
        !Finite(d.driveAngularVelocity))
        return "a negative linear limit or drive values that are not finite";
    const NxQuat& q = d.driveOrientation;
    // Compares the squared length, which saves a root; a quaternion holding NaN fails because the
    // comparison is false.
    if (!(std::abs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) < 1e-3f))
        return "a drive orientation that is not a unit quaternion";
    return nullptr;
}

class TUtilLib : public NxUtilLib
{
public:
    // Needs the actors in the descriptor already, as it uses their current poses. For an unturned
    // actor at (10, 0, 0), the anchor (12, 0, 0) becomes (2, 0, 0); a side without an actor keeps
    // the world point.
    void NxJointDesc_SetGlobalAnchor(NxJointDesc& desc, const NxVec3& anchor) override
    {
        for (int side = 0; side < 2; ++side)
            desc.localAnchor[side] = desc.actor[side] ? desc.actor[side]->getGlobalPose().inverseRigid() * anchor
                                                      : anchor;
    }
    // Gives both sides the same world axis and normal, each in its own actor's frame, so the two
    // joint frames are aligned in the actors' current poses. As with the anchor, the actors must
    // be set first.
    void NxJointDesc_SetGlobalAxis(NxJointDesc& desc, const NxVec3& axis) override
    {
        const NxReal length = axis.magnitude();
        // An axis too short to normalize is replaced by z, which avoids a division by zero.
        const NxVec3 unit = length > 1e-9f ? axis * (1.0f / length) : NxVec3(0, 0, 1);
        // Picks a helper direction well away from the axis: x, or y once the axis is within about
        // 26 degrees of x. The normal's length before scaling then stays above 0.4, so the
        // division below is sound.
        const NxVec3 other = std::abs(unit.x) < 0.9f ? NxVec3(1, 0, 0) : NxVec3(0, 1, 0);
        // Takes out the helper's part along the axis, leaving a perpendicular. The axis (0, 0, 1)
        // gives the normal (1, 0, 0), and the axis (1, 0, 0) gives (0, 1, 0).
        NxVec3 normal = other - unit * unit.dot(other);
        normal = normal * (1.0f / normal.magnitude());
        for (int side = 0; side < 2; ++side)
        {
            // The transpose of a rotation is its inverse, and directions need no translation, so
            // the actor's position plays no part.
            const NxMat33 toLocal = desc.actor[side] ? desc.actor[side]->getGlobalPose().M.transposed() : NxMat33();
            desc.localAxis[side] = toLocal * unit;
            desc.localNormal[side] = toLocal * normal;
        }
    }
    // Hands out shared constant objects that live until the process ends; a caller copies one
    // before changing it. A type out of range gives null.
    const NxJointDesc* NxGetDefaultJointDesc(NxJointType type) override
    {
        static const NxPrismaticJointDesc prismatic;
        static const NxRevoluteJointDesc revolute;
        static const NxCylindricalJointDesc cylindrical;
        static const NxSphericalJointDesc spherical;
        static const NxPointOnLineJointDesc pointOnLine;
        static const NxPointInPlaneJointDesc pointInPlane;
        static const NxDistanceJointDesc distance;
        static const NxPulleyJointDesc pulley;
        static const NxFixedJointDesc fixed;
        static const NxD6JointDesc d6;
        // Indexed by the type's number, so the order must follow the enumeration, as must the
        // sizes below.
        static const NxJointDesc* const defaults[NX_JOINT_COUNT] = {
            &prismatic, &revolute, &cylindrical, &spherical, &pointOnLine,
            &pointInPlane, &distance, &pulley, &fixed, &d6};
        return type >= 0 && type < NX_JOINT_COUNT ? defaults[type] : nullptr;
    }
    // Gives the full size of the type's own class, not of the base, so a copy of that many bytes
    // keeps the fields that only that type has. A type out of range gives 0.
    NxU32 NxGetJointDescSize(NxJointType type) override
    {
        static constexpr NxU32 sizes[NX_JOINT_COUNT] = {
            sizeof(NxPrismaticJointDesc),    sizeof(NxRevoluteJointDesc), sizeof(NxCylindricalJointDesc),
            sizeof(NxSphericalJointDesc),    sizeof(NxPointOnLineJointDesc), sizeof(NxPointInPlaneJointDesc),
            sizeof(NxDistanceJointDesc),     sizeof(NxPulleyJointDesc),   sizeof(NxFixedJointDesc),
            sizeof(NxD6JointDesc)};
        return type >= 0 && type < NX_JOINT_COUNT ? sizes[type] : 0;
    }
};

// For types that need no methods beyond the common ones. The core handed back lies inside the
// joint, so the pointer is good only while the joint lives; passing on the unique_ptr does not
// move it.
template <NxJointType Kind>
std::unique_ptr<NxJoint> MakePlain(TBulletScene& scene, TBulletJointCore*& core)
{
    auto joint = std::make_unique<TBulletJointOf<NxPlainJoint<Kind>>>(scene);
    core = &joint->core;
    return joint;
}

template <class T>
std::unique_ptr<NxJoint> MakeOwn(TBulletScene& scene, TBulletJointCore*& core)
{
    auto joint = std::make_unique<T>(scene);
    core = &joint->core;
    return joint;
}

}  // namespace

// Checks only what all types share: finite anchors, unit axes and normals, perpendicular within
// 0.001. The breaking limits must be above 0, which also refuses NaN but lets infinity through.
bool NxJointDesc::isValid() const
{
    for (int side = 0; side < 2; ++side)
    {
        if (!Finite(localAnchor[side]) || !Unit(localAxis[side]) || !Unit(localNormal[side]))
            return false;
        if (std::abs(localAxis[side].dot(localNormal[side])) > 1e-3f)
            return false;
    }
    return maxForce > 0 && maxTorque > 0;
}

// The order of the checks counts: the type is tested first because the switch casts the descriptor
// to the class its type names, so the object really has to be of that class. The first problem
// found is the one returned.
const char* JointDescProblem(const NxJointDesc& desc)
{
    if (desc.type < 0 || desc.type >= NX_JOINT_COUNT)
        return "a joint type outside 0..9";
    // One missing actor is fine and stands for the world; two would leave nothing to hold.
    if (!desc.actor[0] && !desc.actor[1])
        return "no actor";
    if (!desc.isValid())
        return "anchors, axes, normals or breaking limits out of range";
    switch (desc.type)
    {
    case NX_JOINT_DISTANCE:
        return DistanceProblem(static_cast<const NxDistanceJointDesc&>(desc));
    case NX_JOINT_PULLEY:
        return PulleyProblem(static_cast<const NxPulleyJointDesc&>(desc));
    case NX_JOINT_D6:
        return D6Problem(static_cast<const NxD6JointDesc&>(desc));
    case NX_JOINT_REVOLUTE:
    {
        const auto& d = static_cast<const NxRevoluteJointDesc&>(desc);
        if (!LimitFinite(d.limit.low) || !LimitFinite(d.limit.high) || !SpringFinite(d.spring) ||
            !AllFinite({d.motor.velTarget, d.motor.maxForce}))
            return "limits, motor or spring that are not finite";
        // Checked only while the limit is on. Equal limits pass and lock the hinge at that angle.
        if ((d.flags & NX_RJF_LIMIT_ENABLED) && !(d.limit.low.value <= d.limit.high.value))
            return "a low limit above the high one";
        if (d.motor.maxForce < 0 || d.spring.spring < 0 || d.spring.damper < 0)
            return "a negative motor force or spring";
        return nullptr;
    }
    case NX_JOINT_SPHERICAL:
        return SphericalProblem(static_cast<const NxSphericalJointDesc&>(desc));
    default:
        return nullptr;
    }
}

// Only creates the object for the scene; the descriptor is not an argument, so its contents go in
// afterwards through the core. An unknown type sets core to null as well, so a caller never keeps
// an old pointer.
std::unique_ptr<NxJoint> MakeBulletJoint(TBulletScene& scene, NxJointType type, TBulletJointCore*& core)
{
    switch (type)
    {
    case NX_JOINT_PRISMATIC:
        return MakePlain<NX_JOINT_PRISMATIC>(scene, core);
    case NX_JOINT_REVOLUTE:
        return MakeOwn<TBulletRevoluteJoint>(scene, core);
    case NX_JOINT_CYLINDRICAL:
        return MakePlain<NX_JOINT_CYLINDRICAL>(scene, core);
    case NX_JOINT_SPHERICAL:
        return MakePlain<NX_JOINT_SPHERICAL>(scene, core);
    case NX_JOINT_POINT_ON_LINE:
        return MakePlain<NX_JOINT_POINT_ON_LINE>(scene, core);
    case NX_JOINT_POINT_IN_PLANE:
        return MakePlain<NX_JOINT_POINT_IN_PLANE>(scene, core);
    case NX_JOINT_DISTANCE:
        return MakePlain<NX_JOINT_DISTANCE>(scene, core);
    case NX_JOINT_PULLEY:
        return MakeOwn<TBulletPulleyJoint>(scene, core);
    case NX_JOINT_FIXED:
        return MakePlain<NX_JOINT_FIXED>(scene, core);
    case NX_JOINT_D6:
        return MakeOwn<TBulletD6Joint>(scene, core);
    default:
        core = nullptr;
        return nullptr;
    }
}

NxUtilLib* NxGetUtilLib()
{
    // Never destroyed: joints that managers release in their own
    // destructors, at the process's end, still size their descriptors.
    static TUtilLib& library = *new TUtilLib;
    return &library;
}
