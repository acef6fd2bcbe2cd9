// Springs, limits, drives and motors of a joint.
#include "ageia/TNxDynamicsJoint.h"

#include "ageia/TNxPose.h"
#include "core/math/TRandom.h"

#include <cmath>

namespace {

// A spring {spring, damper, target}; third = -1 keeps the target.
void SetSpringDesc(NxSpringDesc& desc, float spring, float damper, float third)
{
    desc.spring = spring;
    desc.damper = damper;
    if (third != -1.0f)
        desc.targetValue = third;
}

// Here the third value is the limit itself, and -1 keeps the present one.
void SetLimitSpring(NxJointLimitSoftDesc& limit, float spring, float damper, float third)
{
    limit.spring = spring;
    limit.damping = damper;
    if (third != -1.0f)
        limit.value = third;
}

// Here the third value is the drive's force limit, and -1 keeps it.
void SetDriveSpring(NxJointDriveDesc& drive, float spring, float damper, float third)
{
    drive.spring = spring;
    drive.damping = damper;
    if (third != -1.0f)
        drive.forceLimit = third;
}

}  // namespace

// The meaning of the third value depends on the joint: the spring's target for revolute, spherical
// and distance joints, a limit value or a force limit for D6. Spring and damper are always
// written, so -1 doesn't keep them. The selector counts only for D6.
void TNxDynamicsJoint::SetSpring(float spring, float damper, float third, int32_t selector)
{
    if (!joint)
        return;
    // The descriptor class given to _Reload must match the live joint's type, because the SDK
    // saves into it. Other types are left alone.
    switch (joint->getType())
    {
    case NX_JOINT_REVOLUTE:
        _Reload<NxRevoluteJointDesc>([&](auto& d) { SetSpringDesc(d.spring, spring, damper, third); });
        break;
    case NX_JOINT_SPHERICAL:
        _Reload<NxSphericalJointDesc>([&](auto& d) { SetSpringDesc(d.jointSpring, spring, damper, third); });
        break;
    case NX_JOINT_DISTANCE:
        _Reload<NxDistanceJointDesc>([&](auto& d) { SetSpringDesc(d.spring, spring, damper, third); });
        break;
    case NX_JOINT_D6:
        _SetD6Spring(spring, damper, third, selector);
        break;
    default:
        break;
    }
}

void TNxDynamicsJoint::_SetD6Spring(float spring, float damper, float third, int32_t selector)
{
    // _Reload runs the function before it returns, so capturing the arguments by reference is
    // sound.
    _Reload<NxD6JointDesc>([&](NxD6JointDesc& d) {
        switch (selector)
        {
        case SpringLinearLimit:
            SetLimitSpring(d.linearLimit, spring, damper, third);
            break;
        case SpringSwing1Limit:
            SetLimitSpring(d.swing1Limit, spring, damper, third);
            break;
        case SpringSwing2Limit:
            SetLimitSpring(d.swing2Limit, spring, damper, third);
            break;
        case SpringTwistLimitHigh:
            SetLimitSpring(d.twistLimit.high, spring, damper, third);
            break;
        case SpringTwistLimitLow:
            SetLimitSpring(d.twistLimit.low, spring, damper, third);
            break;
        case SpringXDrive:
            SetDriveSpring(d.xDrive, spring, damper, third);
            break;
        case SpringYDrive:
            SetDriveSpring(d.yDrive, spring, damper, third);
            break;
        case SpringZDrive:
            SetDriveSpring(d.zDrive, spring, damper, third);
            break;
        case SpringTwistDrive:
            SetDriveSpring(d.twistDrive, spring, damper, third);
            break;
        case SpringSwingDrive:
            SetDriveSpring(d.swingDrive, spring, damper, third);
            break;
        case SpringSlerpDrive:
            SetDriveSpring(d.slerpDrive, spring, damper, third);
            break;
        default:
            // Reloaded unchanged.
            break;
        }
    });
}

// A live prismatic or distance joint is changed at once. Without an SDK joint the limits go into
// the record, where _CreateJoint picks them up.
void TNxDynamicsJoint::SetLimits(float low, float high)
{
    if (joint && joint->getType() == NX_JOINT_PRISMATIC)
    {
        // Planes add up in the SDK, so the old pair has to go before a new one is added.
        joint->purgeLimitPlanes();
        NxVec3 anchor = joint->getGlobalAnchor();
        const NxVec3 axis = joint->getGlobalAxis();
        // A little height keeps the limit point off the joint's own line.
        anchor.y += float(double(g_Random.Next()) * (1.0 / 4294967296.0) * 0.01);
        joint->setLimitPoint(anchor, true);
        // The two planes face each other along the axis and enclose the allowed range. With low
        // -0.5 and high 2 they stand 0.5 behind and 2 ahead of the anchor. Both distances are
        // measured from the joint's anchor at the time of this call.
        joint->addLimitPlane(axis, anchor + axis * low, 0.0f);
        joint->addLimitPlane(-axis, anchor + axis * high, 0.0f);
        return;
    }
    if (joint && joint->getType() == NX_JOINT_DISTANCE)
    {
        _Reload<NxDistanceJointDesc>([&](auto& d) {
            d.minDistance = low;
            d.maxDistance = high;
        });
        return;
    }
    // A live joint of another type has no limits to set here, and its record must stay as it is.
    if (joint)
        return;
    if (kind == KindDistance)
    {
        NxDistanceJointDesc& d = Descriptor<NxDistanceJointDesc>();
        // Written straight into the stored descriptor, which creation hands to the SDK.
        d.minDistance = low;
        d.maxDistance = high;
    }
    else if (kind == KindPrismatic)
    {
        // The same arrangement in the node's frame: the limit point at the origin and on body B,
        // and the planes across z, which is the joint's axis. Low -1 and high 3 give planes at z =
        // -1 and z = 3, facing inwards. Planes stored before are replaced.
        limitPoint[0] = limitPoint[1] = limitPoint[2] = 0.0f;
        limitPoint[3] = 1.0f;
        limitPlaneCount = 2;
        limitPlanes[0] = TJointLimitPlane{{0, 0, 1}, 0.0f, {0, 0, low}, 0.0f};
        limitPlanes[1] = TJointLimitPlane{{0, 0, -1}, 0.0f, {0, 0, high}, 0.0f};
    }
}

void TNxDynamicsJoint::SetDrivePosition(const TVector& position)
{
    // The sign is turned on the way to the SDK: (1, 0, 0) arrives as (-1, 0, 0). Joints other than
    // D6 give null here and are skipped.
    if (NxD6Joint* d6 = joint ? joint->is<NxD6Joint>() : nullptr)
        d6->setDrivePosition(-ToNx(position));
}

void TNxDynamicsJoint::SetDriveOrientation(const TVector& axisAngle)
{
    NxD6Joint* d6 = joint ? joint->is<NxD6Joint>() : nullptr;
    if (!d6)
        return;
    NxVec3 axis = ToNx(axisAngle);
    const float length = axis.magnitude();
    // Written as a negation so that a length that is not a number also ends here, before the
    // division.
    if (!(length > 0))
    {
        d6->setDriveOrientation(NxQuat());
        return;
    }
    axis = axis * (1.0f / length);
    // The fourth value is an angle in degrees, and the factor is pi / 360, which gives half of it
    // in radians as a quaternion needs. For 90 degrees about z, h is about 0.785 and the result is
    // (0, 0, 0.707, 0.707).
    const float h = axisAngle.w * 0.008726646f;
    const float s = std::sin(h);
    d6->setDriveOrientation(NxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(h)));
}

void TNxDynamicsJoint::SetDriveLinearVelocity(const TVector& velocity)
{
    if (NxD6Joint* d6 = joint ? joint->is<NxD6Joint>() : nullptr)
        d6->setDriveLinearVelocity(ToNx(velocity));
}

void TNxDynamicsJoint::SetDriveAngularVelocity(const TVector& velocity)
{
    if (NxD6Joint* d6 = joint ? joint->is<NxD6Joint>() : nullptr)
        d6->setDriveAngularVelocity(ToNx(velocity));
}

void TNxDynamicsJoint::SetMotor(float velocity, float maxForce, float freeSpin)
{
    if (!joint)
        return;
    // The velocity is always written, so -1 is a real speed there; for the other two -1 keeps the
    // present setting.
    auto change = [&](NxMotorDesc& motor) {
        motor.velTarget = velocity;
        if (maxForce != -1.0f)
            motor.maxForce = maxForce;
        if (freeSpin != -1.0f)
            motor.freeSpin = freeSpin != 0.0f;
    };
    if (NxRevoluteJoint* revolute = joint->is<NxRevoluteJoint>())
    {
        NxMotorDesc motor;
        // The motor is read first, since values given as -1 must come from the joint. A pulley's
        // motor is part of its descriptor and goes through _Reload; other types are ignored.
        revolute->getMotor(motor);
        change(motor);
        revolute->setMotor(motor);
    }
    else if (joint->getType() == NX_JOINT_PULLEY)
        _Reload<NxPulleyJointDesc>([&](auto& d) { change(d.motor); });
}

float TNxDynamicsJoint::GetAngle()
{
    NxRevoluteJoint* revolute = joint ? joint->is<NxRevoluteJoint>() : nullptr;
    // Converted from radians to degrees, so 1.5708 gives about 90. Zero may also mean that there
    // is no live revolute joint.
    return revolute ? revolute->getAngle() * 57.29578f : 0.0f;
}

float TNxDynamicsJoint::GetVelocity()
{
    NxRevoluteJoint* revolute = joint ? joint->is<NxRevoluteJoint>() : nullptr;
    // Unlike the angle, the velocity stays in the SDK's own unit.
    return revolute ? revolute->getVelocity() : 0.0f;
}
