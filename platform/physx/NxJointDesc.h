#pragma once
// Joint descriptors: what a scene makes a joint from. Every descriptor
// starts with the common part (type, the two actors, each actor's local
// anchor, axis and normal, breaking limits, user data); the classes add the
// limits, springs, motors and drives of their kind.
//
// Descriptors are plain data, trivially copyable and at most
// NX_JOINT_DESC_MAX_BYTES long, so that a record can keep one in a byte
// field and read it as the class its type names. A null actor stands for
// the world; the local values of a null actor are world values.
//
// Defaults: axis (0, 0, 1), normal (1, 0, 0), anchors at the origins,
// unbreakable (maximum force and torque NX_MAX_REAL), no limits, springs,
// motors or drives.

#include "platform/physx/NxActor.h"
#include "platform/physx/NxSpringDesc.h"

#include <cstddef>
#include <type_traits>

constexpr size_t NX_JOINT_DESC_MAX_BYTES = 400;

// The SDK's numbering of joint types.
enum NxJointType
{
    NX_JOINT_PRISMATIC = 0,
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_CYLINDRICAL = 2,
    NX_JOINT_SPHERICAL = 3,
    NX_JOINT_POINT_ON_LINE = 4,
    NX_JOINT_POINT_IN_PLANE = 5,
    NX_JOINT_DISTANCE = 6,
    NX_JOINT_PULLEY = 7,
    NX_JOINT_FIXED = 8,
    NX_JOINT_D6 = 9,
    NX_JOINT_COUNT = 10,
};

enum NxJointFlag
{
    NX_JF_COLLISION_ENABLED = 1 << 0,
    NX_JF_VISUALIZATION = 1 << 1,
};

class NxQuat
{
public:
    NxReal x = 0, y = 0, z = 0, w = 1;

    NxQuat() = default;
    NxQuat(NxReal ax, NxReal ay, NxReal az, NxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    bool operator==(const NxQuat& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
};


// A motor driving towards a velocity with a limited force; free spin lets
// the joint turn faster than the target.
struct NxMotorDesc
{
    NxReal velTarget = NX_MAX_REAL;
    NxReal maxForce = 0;
    NxU32 freeSpin = 0;
};

struct NxJointLimitDesc
{
    NxReal value = 0;
    NxReal restitution = 0;
    NxReal hardness = 1;
};

struct NxJointLimitPairDesc
{
    NxJointLimitDesc low;
    NxJointLimitDesc high;
};

struct NxJointLimitSoftDesc
{
    NxReal value = 0;
    NxReal restitution = 0;
    NxReal spring = 0;
    NxReal damping = 0;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low;
    NxJointLimitSoftDesc high;
};

enum NxD6JointMotion
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2,
};

enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1 << 0,
    NX_D6JOINT_DRIVE_VELOCITY = 1 << 1,
};

struct NxJointDriveDesc
{
    NxU32 driveType = 0;
    NxReal spring = 0;
    NxReal damping = 0;
    NxReal forceLimit = NX_MAX_REAL;
};

class NxJointDesc
{
public:
    NxJointType type;
    NxActor* actor[2] = {nullptr, nullptr};
    NxVec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
    NxVec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    NxVec3 localAnchor[2];
    NxReal maxForce = NX_MAX_REAL;
    NxReal maxTorque = NX_MAX_REAL;
    void* userData = nullptr;
    NxU32 jointFlags = NX_JF_VISUALIZATION;

    NxJointType getType() const { return type; }
    // Anchors, axes and normals finite, axes and normals of unit length and
    // at right angles, breaking limits positive.
    bool isValid() const;

protected:
    explicit NxJointDesc(NxJointType kind) : type(kind) {}
};

class NxCylindricalJointDesc : public NxJointDesc
{
public:
    NxCylindricalJointDesc() : NxJointDesc(NX_JOINT_CYLINDRICAL) {}
    void setToDefault() { *this = NxCylindricalJointDesc(); }
};

class NxPointOnLineJointDesc : public NxJointDesc
{
public:
    NxPointOnLineJointDesc() : NxJointDesc(NX_JOINT_POINT_ON_LINE) {}
    void setToDefault() { *this = NxPointOnLineJointDesc(); }
};

class NxPointInPlaneJointDesc : public NxJointDesc
{
public:
    NxPointInPlaneJointDesc() : NxJointDesc(NX_JOINT_POINT_IN_PLANE) {}
    void setToDefault() { *this = NxPointInPlaneJointDesc(); }
};

class NxPrismaticJointDesc : public NxJointDesc
{
public:
    NxPrismaticJointDesc() : NxJointDesc(NX_JOINT_PRISMATIC) {}
    void setToDefault() { *this = NxPrismaticJointDesc(); }
};

class NxFixedJointDesc : public NxJointDesc
{
public:
    NxFixedJointDesc() : NxJointDesc(NX_JOINT_FIXED) {}
    void setToDefault() { *this = NxFixedJointDesc(); }
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1 << 0,
    NX_RJF_MOTOR_ENABLED = 1 << 1,
    NX_RJF_SPRING_ENABLED = 1 << 2,
};

// Limits are angles in radians about the axis, measured from the normal.
class NxRevoluteJointDesc : public NxJointDesc
{
public:
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    NxU32 flags = 0;

    NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
    void setToDefault() { *this = NxRevoluteJointDesc(); }
};

enum NxSphericalJointFlag
{
    NX_SJF_TWIST_LIMIT_ENABLED = 1 << 0,
    NX_SJF_SWING_LIMIT_ENABLED = 1 << 1,
    NX_SJF_TWIST_SPRING_ENABLED = 1 << 2,
    NX_SJF_SWING_SPRING_ENABLED = 1 << 3,
    NX_SJF_JOINT_SPRING_ENABLED = 1 << 4,
};

class NxSphericalJointDesc : public NxJointDesc
{
public:
    NxVec3 swingAxis{0, 0, 1};
    NxJointLimitPairDesc twistLimit;
    NxJointLimitDesc swingLimit;
    NxSpringDesc twistSpring;
    NxSpringDesc swingSpring;
    NxSpringDesc jointSpring;
    NxU32 flags = 0;

    NxSphericalJointDesc() : NxJointDesc(NX_JOINT_SPHERICAL) {}
    void setToDefault() { *this = NxSphericalJointDesc(); }
};

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1 << 0,
    NX_DJF_MIN_DISTANCE_ENABLED = 1 << 1,
    NX_DJF_SPRING_ENABLED = 1 << 2,
};

// Keeps the anchors' distance between the minimum and the maximum; with the
// spring, the limits give way like the spring.
class NxDistanceJointDesc : public NxJointDesc
{
public:
    NxReal maxDistance = 0;
    NxReal minDistance = 0;
    NxSpringDesc spring;
    NxU32 flags = 0;

    NxDistanceJointDesc() : NxJointDesc(NX_JOINT_DISTANCE) {}
    void setToDefault() { *this = NxDistanceJointDesc(); }
};

enum NxPulleyJointFlag
{
    NX_PJF_IS_RIGID = 1 << 0,
    NX_PJF_MOTOR_ENABLED = 1 << 1,
};

// A rope over two fixed pulleys (world points): length on the first side
// plus ratio times the length on the second stays at most the distance
// (exactly the distance when rigid). The motor turns the pulley.
class NxPulleyJointDesc : public NxJointDesc
{
public:
    NxVec3 pulley[2];
    NxReal distance = 0;
    NxReal stiffness = 1;
    NxReal ratio = 1;
    NxU32 flags = 0;
    NxMotorDesc motor;

    NxPulleyJointDesc() : NxJointDesc(NX_JOINT_PULLEY) {}
    void setToDefault() { *this = NxPulleyJointDesc(); }
};

enum NxD6JointFlag
{
    NX_D6JOINT_SLERP_DRIVE = 1 << 0,
    NX_D6JOINT_GEAR_ENABLED = 1 << 1,
};

// Six degrees of freedom in the joint frame (x the axis, y the normal):
// each locked, limited or free, each driven by a spring towards the drive
// position and orientation or by a velocity drive.
class NxD6JointDesc : public NxJointDesc
{
public:
    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion yMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing2Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion twistMotion = NX_D6JOINT_MOTION_FREE;
    NxJointLimitSoftDesc linearLimit;
    NxJointLimitSoftDesc swing1Limit;
    NxJointLimitSoftDesc swing2Limit;
    NxJointLimitSoftPairDesc twistLimit;
    NxJointDriveDesc xDrive;
    NxJointDriveDesc yDrive;
    NxJointDriveDesc zDrive;
    NxJointDriveDesc swingDrive;
    NxJointDriveDesc twistDrive;
    NxJointDriveDesc slerpDrive;
    NxVec3 drivePosition;
    NxQuat driveOrientation;
    NxVec3 driveLinearVelocity;
    NxVec3 driveAngularVelocity;
    NxU32 flags = 0;

    NxD6JointDesc() : NxJointDesc(NX_JOINT_D6) {}
    void setToDefault() { *this = NxD6JointDesc(); }
};

#define NX_CHECK_JOINT_DESC(Desc)                                                                                      \
    static_assert(std::is_trivially_copyable_v<Desc> && sizeof(Desc) <= NX_JOINT_DESC_MAX_BYTES,                      \
                  #Desc " fits a record's descriptor field")
NX_CHECK_JOINT_DESC(NxCylindricalJointDesc);
NX_CHECK_JOINT_DESC(NxD6JointDesc);
NX_CHECK_JOINT_DESC(NxDistanceJointDesc);
NX_CHECK_JOINT_DESC(NxFixedJointDesc);
NX_CHECK_JOINT_DESC(NxPointOnLineJointDesc);
NX_CHECK_JOINT_DESC(NxPointInPlaneJointDesc);
NX_CHECK_JOINT_DESC(NxPrismaticJointDesc);
NX_CHECK_JOINT_DESC(NxPulleyJointDesc);
NX_CHECK_JOINT_DESC(NxRevoluteJointDesc);
NX_CHECK_JOINT_DESC(NxSphericalJointDesc);
#undef NX_CHECK_JOINT_DESC
