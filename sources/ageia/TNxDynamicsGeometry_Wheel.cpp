// The wheel of a dynamics geometry (kind 7): its parameters and its pose in
// the skeleton that shows it.
#include "ageia/TNxDynamicsGeometry.h"

#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxPose.h"
#include "engine/dynamics/TDynamicsSkeletonAccess.h"
#include "engine/system/nodes/TNode.h"
#include "platform/physx/NxWheelShape.h"

#include <cmath>
#include <iterator>

namespace {

// Callers give and read angles in degrees while the SDK shape works in radians; these two factors
// convert at that border.
constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.29578f;
constexpr float WakeSeconds = 1.0f;
// The wheel flag of each flag parameter, from dgpFlagAxisContactNormal on.
constexpr uint32_t FlagOfId[] = {
    NX_WF_WHEEL_AXIS_CONTACT_NORMAL, NX_WF_INPUT_LAT_SLIPVELOCITY, NX_WF_INPUT_LNG_SLIPVELOCITY,
    NX_WF_UNSCALED_SPRING_BEHAVIOR,  NX_WF_AXLE_SPEED_OVERRIDE,    NX_WF_CLAMPED_FRICTION,
};
// WheelFlagOf indexes the table by the distance from the first flag id, so the ids have to be
// consecutive and in the table's order. The assertion checks only the number of entries; a swapped
// pair would compile and set the wrong flag.
static_assert(std::size(FlagOfId) == dgpFlagClampedFriction - dgpFlagAxisContactNormal + 1, "a flag per parameter");

// The wheel flag of a flag parameter; 0 for the other parameters.
uint32_t WheelFlagOf(int id)
{
    // The range is tested before the table is read, so an unrelated id gives 0, which callers take
    // as "not a flag parameter".
    const bool flag = id >= dgpFlagAxisContactNormal && id <= dgpFlagClampedFriction;
    return flag ? FlagOfId[id - dgpFlagAxisContactNormal] : 0;
}

// The value to store: the current one when the given one is -1.
float Kept(float given, float current)
{
    // The comparison is exact, so -1 itself can't be stored through this function.
    return given == -1.0f ? current : given;
}

// The arguments come slip before value and asymptote before extremum, with the stiffness last.
// Each one can be kept on its own by passing -1.
void SetTireFunction(NxTireFunctionDesc& function, float a, float b, float c, float d, float e)
{
    function.asymptoteSlip = Kept(a, function.asymptoteSlip);
    function.asymptoteValue = Kept(b, function.asymptoteValue);
    function.extremumSlip = Kept(c, function.extremumSlip);
    function.extremumValue = Kept(d, function.extremumValue);
    function.stiffnessFactor = Kept(e, function.stiffnessFactor);
}

// The rows of a pose's rotation made unit length (rows too short are left).
TMatrix Normalised(TMatrix m)
{
    // Row 3 is the position and stays as it is; only the three axis rows are scaled, and their
    // fourth value is carried over.
    for (int row = 0; row < 3; ++row)
    {
        TVector v = m.GetRow(row);
        float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Keeps a nearly zero row from being divided by its own length. A row (0, 2, 0) becomes
        // (0, 1, 0).
        if (length >= 1e-30f)
            m.SetRow(row, TVector(v.x / length, v.y / length, v.z / length, v.w));
    }
    return m;
}

} // namespace

NxWheelShape* TNxDynamicsGeometry::_Wheel() const
{
    // The kind is tested before the shape is asked, so callers need only this one null test to
    // cover a missing shape, another kind and a shape that is no wheel.
    return kind == KindWheel && shape ? shape->isWheel() : nullptr;
}

void TNxDynamicsGeometry::SetParameter(int id, float a, float b, float c, float d, float e)
{
    // Without a shape nothing is stored and the body isn't woken. A shape that is no wheel skips
    // the switch but still reaches the wake at the end.
    if (!shape)
        return;
    if (NxWheelShape* wheel = _Wheel())
    {
        switch (id)
        {
        case dgpMotorTorque:
            wheel->setMotorTorque(a);
            break;
        case dgpBrakeTorque:
            wheel->setBrakeTorque(a);
            break;
        case dgpSteeringAngle:
            wheel->setSteerAngle(a * DegreesToRadians);
            break;
        case dgpAxleSpeed:
            // GetParameter makes the same choice between shape and stored value, so a speed set
            // here reads back as long as the body stays in the same mode.
            if (pBody && pBody->GetDynamic())
                wheel->setAxleSpeed(a);
            else
                storedAxleSpeed = a;
            break;
        case dgpRadius:
            wheel->setRadius(a);
            break;
        case dgpSuspensionTravel:
            wheel->setSuspensionTravel(a);
            break;
        case dgpSuspensionSpring:
        {
            // The present spring is read first so that fields given as -1 keep their values: (500,
            // -1, -1) changes the stiffness and leaves damper and target alone.
            NxSpringDesc spring = wheel->getSuspension();
            spring.spring = Kept(a, spring.spring);
            spring.damper = Kept(b, spring.damper);
            spring.targetValue = Kept(c, spring.targetValue);
            wheel->setSuspension(spring);
            break;
        }
        case dgpLongitudinalTireForce:
        {
            // Read, changed and written back as a whole, because -1 arguments need the shape's
            // present values.
            NxTireFunctionDesc function = wheel->getLongitudalTireForceFunction();
            SetTireFunction(function, a, b, c, d, e);
            wheel->setLongitudalTireForceFunction(function);
            break;
        }
        case dgpLateralTireForce:
        {
            NxTireFunctionDesc function = wheel->getLateralTireForceFunction();
            SetTireFunction(function, a, b, c, d, e);
            wheel->setLateralTireForceFunction(function);
            break;
        }
        case dgpInverseWheelMass:
            wheel->setInverseWheelMass(a);
            break;
        case dgpContactOffset:
            // Stored whatever the body's mode, but GetParameter returns it only while the body is
            // not dynamic; a dynamic wheel answers from its contact.
            storedSuspension = a;
            break;
        case dgpAxelRotation:
            // An angle in degrees. __UpdateWheelPose goes on adding to it, so this sets where the
            // rolling continues from.
            rollingAngle = a;
            break;
        default:
            // An id that is neither a case above nor a flag leaves the wheel unchanged.
            if (const uint32_t flag = WheelFlagOf(id))
            {
                const uint32_t flags = wheel->getWheelFlags();
                // Only the one bit changes: with flags 5 and flag 4, a zero argument gives 1 and a
                // nonzero one leaves 5.
                wheel->setWheelFlags(a != 0.0f ? flags | flag : flags & ~flag);
            }
            break;
        }
    }
    // Every call that found a shape wakes the body.
    if (pBody)
        pBody->WakeUp(WakeSeconds);
}

float TNxDynamicsGeometry::GetParameter(int id)
{
    NxWheelShape* wheel = _Wheel();
    if (!wheel)
        return -1.0f;
    const bool dynamic = pBody && pBody->GetDynamic();
    switch (id)
    {
    case dgpMotorTorque:
        return wheel->getMotorTorque();
    case dgpBrakeTorque:
        return wheel->getBrakeTorque();
    case dgpSteeringAngle:
        return wheel->getSteerAngle() * RadiansToDegrees;
    case dgpAxleSpeed:
        return dynamic ? wheel->getAxleSpeed() : storedAxleSpeed;
    case dgpRadius:
        return wheel->getRadius();
    case dgpSuspensionTravel:
        return wheel->getSuspensionTravel();
    case dgpInverseWheelMass:
        return wheel->getInverseWheelMass();
    case dgpContactOffset:
    {
        if (!dynamic)
            return storedSuspension;
        NxWheelContactData contact;
        // In contact the value is the contact distance less the radius: 0.5 with a radius of 0.3
        // gives 0.2. Without contact the wheel hangs at its full travel.
        return wheel->getContact(contact) ? contact.contactPosition - wheel->getRadius()
                                          : wheel->getSuspensionTravel();
    }
    case dgpAxelRotation:
        return rollingAngle;
    default:
        // A set flag comes back as its own bit value, not as 1, so callers should compare with
        // zero.
        if (const uint32_t flag = WheelFlagOf(id))
            return static_cast<float>(wheel->getWheelFlags() & flag);
        return -1.0f;
    }
}

void TNxDynamicsGeometry::SetSkeletonPose(int which, const TMatrix& matrix)
{
    // 0 picks the rotating joint and any other value the hub. An index of -1 means that no joint
    // shows this part.
    const int32_t joint = which == 0 ? rotatingJoint : hubJoint;
    TDynamicsSkeletonAccess* access = g_DynamicsSkeletonAccess;
    if (joint < 0 || !pSkeleton || !access)
        return;
    if (!access->RequestData(pSkeleton))
        return;
    // The joint indices come from images: writes outside the skeleton's
    // pose arrays are skipped.
    if (joint >= access->GetJointCount(pSkeleton))
        return;
    // The binding is applied first and the world matrix after it. Multiplying by the inverse of
    // the skeleton node's world matrix then makes the pose relative to that node.
    const TMatrix pose = TMatrix::Multiply(binding, matrix);
    access->WriteJointPose(pSkeleton, joint, TMatrix::MultiplyInverseRigid(pose, access->GetNodeWorldMatrix(pSkeleton)));
}

void TNxDynamicsGeometry::__UpdateWheelPose(float dt, bool interpolated)
{
    NxWheelShape* wheel = _Wheel();
    if (!wheel)
        return;
    TMatrix m;
    float suspension;
    float axleSpeed;
    if (interpolated)
    {
        if (!pNode)
            return;
        m = pNode->worldMatrix;
        // GetParameter yields the stored values while the body is not dynamic, so the pose here
        // doesn't depend on a simulated contact.
        suspension = GetParameter(dgpContactOffset);
        axleSpeed = GetParameter(dgpAxleSpeed);
    }
    else
    {
        TDynamicsSkeletonAccess* access = g_DynamicsSkeletonAccess;
        if (!pSkeleton || !access || !access->RequestData(pSkeleton))
            return;
        // The axis rows must have unit length, since the suspension offset below is measured along
        // row 1 and would be scaled with it.
        m = Normalised(FromNxPose(wheel->getGlobalPose()));
        NxWheelContactData contact;
        suspension = wheel->getContact(contact) ? contact.contactPosition - wheel->getRadius()
                                                : wheel->getSuspensionTravel();
        axleSpeed = wheel->getAxleSpeed();
    }
    const TVector up = m.GetRow(1);
    const TVector at = m.GetRow(3);
    // The wheel is moved down its own up axis, so a tilted wheel moves along its tilt. With up (0,
    // 1, 0), a height of 1 and a suspension of 0.2 it ends at 0.8.
    m.SetRow(3, TVector(at.x - suspension * up.x, at.y - suspension * up.y, at.z - suspension * up.z, at.w));
    // The roll adds up from frame to frame in degrees: 10 radians per second over 0.02 seconds
    // adds about 11.46. The steering angle is read anew each time.
    rollingAngle += axleSpeed * dt * RadiansToDegrees;
    const float steer = wheel->getSteerAngle() * RadiansToDegrees;
    TMatrix rotation(1.0f);
    rotation.SetRotationPitchYaw(rollingAngle, steer);
    // The rotation comes before the wheel's matrix, so the wheel turns about its own centre. The
    // hub gets the matrix without roll and steering.
    SetSkeletonPose(0, TMatrix::Multiply(rotation, m));
    SetSkeletonPose(1, m);
}
