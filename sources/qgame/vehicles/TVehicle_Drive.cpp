// The vehicle's step: lights, control handlers, steering, the wheel and
// tracked drive steps, the measured speed and incline, the gear and the
// release of control bits; the start pose; the global track vector.
#include "core/math/TVector.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <algorithm>
#include <cmath>

// Written by _ScrollTracks, with the left track's offset in x and the right track's in y, and
// handed to the shader by TTrackShaderParameters. There is one vector for the whole program, so it
// holds the offsets of whichever tracked vehicle scrolled last.
TVector g_TrackOffsets{0.0f, 0.0f, 0.0f, 0.0f};

namespace {

// Bounds the vehicle-wide drive and brake torque before the wheel factors are applied;
// TrackTorqueLimit bounds a single track wheel's torque after them.
constexpr float TorqueLimit = 5000.0f;
constexpr float TrackTorqueLimit = 9999.9f;
constexpr float TrackScroll = 0.005f;
// The speed (km/h) below which a pivot turns the tracks against each other.
constexpr float PivotSpeed = 2.0f;
// Compared with the body's velocity before the conversion to km/h, so it amounts to 0.036 km/h.
constexpr float StillSpeed = 0.01f;
constexpr float KilometresPerHour = 3.6f;
// The joint's angle (degrees) times this is the motor velocity that turns
// an articulated machine back to centre.
constexpr float CentreRate = -0.022222223f;

// Wheel slots may hold no geometry, so the null test sits here and the drive steps can pass
// aWheelGeometry entries unchecked.
void SetWheel(TDynamicsGeometry* wheel, TDynamicsGeometryParameter id, float value)
{
    if (wheel)
        wheel->SetParameter(id, value, -1.0f, -1.0f, -1.0f, -1.0f);
}

class TTrackShaderParameters : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        // Passes the address of x as the start of the whole vector, which relies on the components
        // of TVector lying one after another.
        parameter->SetVector(&g_TrackOffsets.x);
    }
};

QUELLARY_PLUGIN(TTrackShaderParameters, TShaderParameterPlugin);

// The way the vehicle's nose points, in the world: from the hubs of the
// body's other wheels to those of its steered ones, so that the incline is
// the nose's pitch whichever way the body's node faces; the node's z axis
// for a body without both.
TVector NoseDirection(const TVehicle& vehicle, const TNode& body)
{
    TVector front(0.0f, 0.0f, 0.0f, 0.0f), rear(0.0f, 0.0f, 0.0f, 0.0f);
    int fronts = 0, rears = 0;
    for (int i = 0; i < vehicle.WheelCount(); ++i)
    {
        const TDynamicsGeometry* wheel = vehicle.aWheelGeometry[i];
        const TNode* hub = wheel ? wheel->pNode : nullptr;
        // Only hubs directly under the body count: localMatrix is relative to the parent, so
        // positions taken under another node could not be averaged with these.
        if (!hub || hub->GetParent() != &body)
            continue;
        const TVector at(hub->localMatrix.m[12], hub->localMatrix.m[13], hub->localMatrix.m[14], 0.0f);
        if (vehicle.aWheel[i].flags & TVehicleWheel::Steered)
            front = TVector::Add(front, at), ++fronts;
        else
            rear = TVector::Add(rear, at), ++rears;
    }
    const float* m = body.worldMatrix.m;
    if (fronts == 0 || rears == 0)
        return TVector(m[8], m[9], m[10]);
    // The mean steered hub minus the mean of the others. With steered hubs at z 2 and the others
    // at z -1, the nose is (0, 0, 3) in the body's space.
    const TVector nose = TVector::Subtract(TVector::Multiply(front, 1.0f / static_cast<float>(fronts)),
                                           TVector::Multiply(rear, 1.0f / static_cast<float>(rears)));
    // Turns the direction into world space with the matrix's three axis rows only; adding the
    // translation would make it a position. The result is not normalised.
    return TVector(nose.x * m[0] + nose.y * m[4] + nose.z * m[8], nose.x * m[1] + nose.y * m[5] + nose.z * m[9],
                   nose.x * m[2] + nose.y * m[6] + nose.z * m[10]);
}

} // namespace

// Runs one step in a fixed order: the handlers and steering set torque and steer, UpdateDrive
// passes them to the wheels, _MeasureSpeed takes its sign from what the drive returned, and the
// gear is chosen from the state after that. _Release comes last because everything before it reads
// the control bits.
void TVehicle::Update(float dt, int32_t enabledNow)
{
    SetFrontLights((attribute & FrontLights) ? 1 : 0);
    SetStopLights((attribute & Brake) ? 1 : 0);
    SetReverseLights((attribute & ReverseRequest) ? 1 : 0);
    // A disabled vehicle still has its lights set from the bits. It leaves before _Release, so its
    // control bits stay as they are.
    if (!enabledNow)
        return;
    // Only the driven machine sounds.
    if (g_VehicleManager && g_VehicleManager->GetActiveVehicle() == this)
        sound.Update(*this, g_Timer ? static_cast<float>(g_Timer->GetTime()) : 0.0f);
    if (attribute & Throttle)
        Accelerate();
    if (attribute & ReverseRequest)
        DriveBack();
    if (attribute & Brake)
        ApplyBrake();
    // Assumes no steering until one of the two directions below clears the bit; _WheelDriveStep
    // uses it to decide whether an articulated machine may centre itself.
    attribute |= NoSteerInput;
    if (attribute & SteerLeft)
    {
        SteerTowards(1.0f, dt);
        attribute &= ~NoSteerInput;
        // Time spent steering accumulates in td, which _Stabilise later uses as the time over
        // which the yaw momentum is taken away.
        td += dt;
    }
    if (attribute & SteerRight)
    {
        // Sets the bit again so that SteerTowards meets the same state for a right turn as for a
        // left one, even when both directions are held.
        attribute |= NoSteerInput;
        SteerTowards(-1.0f, dt);
        attribute &= ~NoSteerInput;
        td += dt;
    }
    const float driven = UpdateDrive(dt);
    _MeasureSpeed(driven);
    if (vehicleType == Tracked)
        ChooseTrackedGear();
    else
        ChooseWheeledGear();
    // These four keep the step's bits for readers outside the step, so they must be copied before
    // _Release clears them. They hold the masked bits, not 0 or 1.
    driveback = static_cast<int32_t>(attribute & Reversing);
    braking = static_cast<int32_t>(attribute & Brake);
    driving = static_cast<int32_t>(attribute & Throttle);
    steering = static_cast<int32_t>(attribute & Steering);
    _Release();
}

// The result's meaning depends on the type: an axle speed for a wheeled machine, 0 (reverse
// requested) or 1 for a tracked one. _MeasureSpeed tells the two apart by vehicleType.
float TVehicle::UpdateDrive(float dt)
{
    return vehicleType == Tracked ? static_cast<float>(_TrackedDriveStep(dt)) : _WheelDriveStep(dt);
}

void TVehicle::_MeasureSpeed(float driven)
{
    TDrivingParam& p = drivingParam;
    // Without a body the vehicle stands level.
    if (!pBody)
    {
        p.speed = 0.0f;
        p.incline = 0.0f;
        return;
    }
    const TVector v = pBody->GetLinearVelocity();
    // The length has no sign, so the direction is added below from the drive's result. A body
    // moving at 5 m/s gives 18 km/h, or -18 when driven backwards.
    float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (s < StillSpeed)
        s = 0.0f;
    p.incline = pBody->pNode ? TVector::ToAngles(NoseDirection(*this, *pBody->pNode)).x : 0.0f;
    const bool backwards = vehicleType == Tracked ? driven == 0.0f : driven < 0.0f;
    p.speed = backwards ? -s * KilometresPerHour : s * KilometresPerHour;
}

void TVehicle::_Release()
{
    // Without manual control every bit but the front lights lasts a single step and must be set
    // again for the next. With it, bits stay until releaseBits names them.
    if (!manualControl)
    {
        attribute &= FrontLights;
        return;
    }
    if (releaseBits & Throttle)
        attribute &= ~Throttle;
    // Letting go of the brake also ends reversing, as the brake bit shares its release with
    // ReverseRequest and Reversing.
    if (releaseBits & Brake)
        attribute &= ~(Brake | ReverseRequest | Reversing);
    if (releaseBits & Steering)
        attribute &= ~Steering;
    if (releaseBits & SteerLeft)
        attribute &= ~SteerLeft;
    if (releaseBits & SteerRight)
        attribute &= ~SteerRight;
    // Each release request is used up once carried out; otherwise it would clear the same control
    // again on the next step. Other bits in releaseBits are kept.
    releaseBits &= ~(Throttle | Brake | Steering | SteerLeft | SteerRight);
}

float TVehicle::_IdleBrakeTorque() const
{
    const TDrivingParam& p = drivingParam;
    const int32_t gear = p.CurrentGear();
    // The drag of an undriven machine grows with the gear from the second up. With factor 0.1 and
    // torque 100, gear 3 gives (0.3 + 1) * 100 = 130, while gear 1 gives 100.
    return gear >= 2 ? (gear * p.idleBrakeGearFactor + 1.0f) * p.idleBrakeTorque : p.idleBrakeTorque;
}

// Shared opening of both drive steps. The activity mask names the bits that count as driving: with
// none of them and no brake the idle torque applies, with one and no brake the torque is 0, and
// while braking the present torque is left alone.
void TVehicle::_CommonDriveState(float dt, uint32_t activity)
{
    TDrivingParam& p = drivingParam;
    if (!(attribute & (Brake | activity)))
        p.currentBrakeTorque = _IdleBrakeTorque();
    else if ((attribute & activity) && !(attribute & Brake))
        p.currentBrakeTorque = 0.0f;
    if (!(attribute & Steering))
    {
        // The steer value runs back towards 0 and stops there: at 0.1 with a step of 0.25,
        // max(-0.15, 0) gives 0 instead of swinging to the other side.
        const float step = p.steerReturnSpeed * dt;
        p.steer = p.steer > 0.0f ? std::max(p.steer - step, 0.0f) : std::min(p.steer + step, 0.0f);
    }
}

// Works with the speed measured in the previous step, since _MeasureSpeed runs after the drive.
// Both drive steps call it before they clamp the torques and use them.
void TVehicle::_DirectionRules()
{
    TDrivingParam& p = drivingParam;
    if (!(attribute & Reversing) && p.speed < 0.0f && p.driveTorque < 0.0f)
        p.driveTorque = 0.0f;
    // A reverse request that has not become Reversing is dropped once the machine no longer rolls
    // backwards, so a tracked step then reports forward motion.
    if ((attribute & ReverseRequest) && !(attribute & Reversing) && p.speed >= 0.0f)
        attribute &= ~ReverseRequest;
}

// Returns the axle speed of the last driven wheel that has a geometry, or 0 without one. Only its
// sign matters to _MeasureSpeed.
float TVehicle::_WheelDriveStep(float dt)
{
    TDrivingParam& p = drivingParam;
    _CommonDriveState(dt, Throttle | Reversing);
    // Only a wheeled machine loses its forward torque without throttle: a
    // tracked one keeps the torque its steering gave it to turn on the spot.
    if (!(attribute & Throttle) && p.driveTorque > 0.0f)
        p.driveTorque = 0.0f;
    _DirectionRules();
    // Placed after _CommonDriveState so that the handbrake replaces the torque chosen there.
    if (attribute & Handbrake)
        p.currentBrakeTorque = p.handbrakeTorque;
    if (vehicleType == Articulated && pDriveJoint)
    {
        // With no steering input and the lock on, the joint is driven against its own angle: 45
        // degrees gives a motor velocity of about -1. In the other case the steer value drives the
        // motor directly.
        if ((attribute & (NoSteerInput | SteeringLock)) == (NoSteerInput | SteeringLock))
        {
            const float angle = pDriveJoint->GetAngle();
            if (angle != 0.0f)
                pDriveJoint->SetMotor(angle * CentreRate, -1.0f, -1.0f);
        }
        else
            pDriveJoint->SetMotor(p.steer, -1.0f, -1.0f);
    }
    // The clamp comes before the wheel factors, so a factor above 1 can still take a single wheel
    // past the limit.
    p.driveTorque = std::clamp(p.driveTorque, -TorqueLimit, TorqueLimit);
    p.currentBrakeTorque = std::clamp(p.currentBrakeTorque, -TorqueLimit, TorqueLimit);
    float axleSpeed = 0.0f;
    for (int i = 0; i < WheelCount(); ++i)
    {
        const TVehicleWheel& wheel = aWheel[i];
        TDynamicsGeometry* shape = aWheelGeometry[i];
        if (wheel.flags & TVehicleWheel::Steered)
            SetWheel(shape, dgpSteeringAngle, wheel.steerFactor * p.steer);
        if (wheel.flags & TVehicleWheel::Driven)
        {
            SetWheel(shape, dgpMotorTorque, wheel.driveFactor * p.driveTorque);
            if (shape)
                axleSpeed = shape->GetParameter(dgpAxleSpeed);
        }
        if (wheel.flags & TVehicleWheel::Braked)
            SetWheel(shape, dgpBrakeTorque, wheel.brakeFactor * p.currentBrakeTorque);
    }
    return axleSpeed;
}

// Works in two passes: the first gathers one speed per track from its wheels, the second gives the
// steered wheels their torques, for which both speeds must be known. Steering counts as activity
// here, so a turn on the spot is neither braked by the idle torque nor robbed of its drive torque.
int TVehicle::_TrackedDriveStep(float dt)
{
    TDrivingParam& p = drivingParam;
    _CommonDriveState(dt, Throttle | Steering | Reversing);
    if (!(attribute & (Throttle | Steering | Reversing)))
        p.driveTorque = 0.0f;
    _DirectionRules();
    if (attribute & Handbrake)
        p.currentBrakeTorque = p.handbrakeTorque;
    p.driveTorque = std::clamp(p.driveTorque, -TorqueLimit, TorqueLimit);
    p.currentBrakeTorque = std::clamp(p.currentBrakeTorque, -TorqueLimit, TorqueLimit);

    // Maps steer from [-maxSteer, maxSteer] to [0, 1]: full positive steer gives 1, half gives
    // 0.75, none gives 0.5. A maxSteer of 0 counts as straight ahead and avoids the division.
    const float c = p.maxSteer != 0.0f ? (p.steer / p.maxSteer + 1.0f) * 0.5f : 0.5f;
    const bool pivot = (attribute & Steering) && !(attribute & (Throttle | Reversing));
    const bool fast = std::fabs(p.speed) >= PivotSpeed;
    // The first pair starts at the top speed because it only gathers minimums; the second starts
    // at 0 and is used for pivots.
    float l1 = p.maxForwardSpeed, r1 = p.maxForwardSpeed, l2 = 0.0f, r2 = 0.0f;
    bool leftKept = true, rightKept = true;
    for (int i = 0; i < WheelCount(); ++i)
    {
        const uint32_t flags = aWheel[i].flags;
        const bool left = flags & TVehicleWheel::LeftTrack;
        if (!left && !(flags & TVehicleWheel::RightTrack))
            continue;
        TDynamicsGeometry* shape = aWheelGeometry[i];
        if (!shape)
            continue;
        const float w = shape->GetParameter(dgpAxleSpeed);
        // References pick the wheel's side, so the cases below serve both tracks.
        float& first = left ? l1 : r1;
        float& second = left ? l2 : r2;
        bool& kept = left ? leftKept : rightKept;
        // The left track's first case is a turn to the right, the right
        // track's a turn to the left.
        const bool firstCase = left ? c <= 0.5f : c >= 0.5f;
        // Outside a pivot a track's speed is that of its slowest wheel, capped at maxForwardSpeed.
        if (!pivot)
            first = std::min(first, w);
        else if (firstCase)
            second = (attribute & ReverseRequest) ? std::min(second, w) : std::max(second, w);
        else if (fast)
        {
            kept = false;
            first = std::min(first, w);
        }
        else
            second = std::min(second, w);
    }
    // A track that gathered into the second pair takes its value from there. In a fast pivot to
    // the left, the left track keeps its minimum in l1 while the right one takes r2.
    if (pivot)
    {
        if (leftKept)
            l1 = l2;
        if (rightKept)
            r1 = r2;
    }
    leftTrackSpeed = l1;
    rightTrackSpeed = r1;
    for (int i = 0; i < WheelCount(); ++i)
        if (aWheel[i].flags & TVehicleWheel::Steered)
            _TrackStep(i, c, -l1, -r1, dt);
    return (attribute & ReverseRequest) ? 0 : 1;
}

void TVehicle::_ScrollTracks(float left, float right, float dt)
{
    // With an offset of 0.998, a speed of 20 and dt 0.05, the step adds 0.005 and the wrap leaves
    // 0.003. One subtraction is enough while a step adds less than 1.
    leftTrackOffset += left * dt * TrackScroll;
    rightTrackOffset += right * dt * TrackScroll;
    // Only an offset above 1 wraps; running backwards lowers it for good.
    if (leftTrackOffset > 1.0f)
        leftTrackOffset -= 1.0f;
    if (rightTrackOffset > 1.0f)
        rightTrackOffset -= 1.0f;
    g_TrackOffsets = TVector(leftTrackOffset, rightTrackOffset, 0.0f, 0.0f);
}

void TVehicle::_Stabilise(float dt)
{
    if (!pBody)
        return;
    TVector m = pBody->GetAngularMomentum();
    // Stretches the delay by a fifth on each call, up to 3, before dt is taken off below. A td of
    // 0.01 with dt 0.02 becomes 0.012 and then -0.008, so the next call removes all the yaw.
    td = std::min(td * 1.2f, 3.0f);
    if (m.y == 0.0f)
        return;
    // With td 0 the whole yaw momentum goes at once.
    const float k = td > 0.0f ? std::max(std::fabs(dt / td * m.y), 0.3f) : std::fabs(m.y);
    // Takes the amount off without crossing zero, so the body never starts to turn the other way.
    // With td 1.2, dt 0.02 and momentum 10, the share of 0.17 is raised to 0.3 and 9.7 remains.
    m.y = m.y > 0.0f ? std::max(m.y - k, 0.0f) : std::min(m.y + k, 0.0f);
    td -= dt;
    pBody->SetAngularMomentum(m);
}

// Sets motor and brake torque for one track wheel from the control bits and its side of the turn.
// It writes p.currentBrakeTorque as it goes, so a value set for one wheel stands for the next
// unless that wheel's case replaces it.
void TVehicle::_TrackStep(int index, float c, float left, float right, float dt)
{
    TDrivingParam& p = drivingParam;
    _ScrollTracks(left, right, dt);
    const uint32_t a = attribute;
    const bool reverse = a & Reversing;
    const bool throttle = a & Throttle;
    const bool steer = a & Steering;
    // The cases exclude each other, and brakeTurn can join those that steer. Throttle together
    // with Reversing matches none of them, which leaves e at 0.
    const bool idle = !reverse && !throttle && !steer;
    const bool pivot = !reverse && !throttle && steer;
    const bool straight = !reverse && throttle && !steer;
    const bool reverseStraight = reverse && !throttle && !steer;
    const bool driveTurn = !reverse && throttle && steer;
    const bool reverseTurn = reverse && !throttle && steer;
    const bool brakeTurn = steer && (a & Brake);

    float e = (straight || reverseStraight) ? p.driveTorque : 0.0f;
    if (idle || straight || reverseStraight)
    {
        _Stabilise(dt);
        if (a & Brake)
            p.currentBrakeTorque = p.handbrakeTorque;
    }
    const TVehicleWheel& wheel = aWheel[index];
    const bool leftWheel = wheel.flags & TVehicleWheel::LeftTrack;
    // c above 0.5 is a turn to the left, which makes the left track the inner one. At exactly 0.5
    // a wheel is neither, so a steering case gives it no torque.
    const bool inner = leftWheel ? c > 0.5f : c < 0.5f;
    const bool outer = leftWheel ? c < 0.5f : c > 0.5f;
    const float speed = std::fabs(p.speed);
    if (inner)
    {
        if (pivot)
        {
            if (speed <= PivotSpeed)
            {
                // At low speed the tracks run against each other: a drive torque of 1000 gives
                // -1400 on the inner track and, below PivotSpeed, 1400 on the outer.
                e = -1.4f * p.driveTorque;
                p.currentBrakeTorque = 0.0f;
            }
            else if (!(a & ReverseRequest))
            {
                p.currentBrakeTorque = p.brakeTorque;
                e = 0.0f;
            }
            else
                e = -p.driveTorque;
        }
        else if (driveTurn)
        {
            // In a driven turn the inner track is braked while the outer gets one and a half times
            // the torque, 1500 for 1000.
            p.currentBrakeTorque = p.brakeTorque;
            e = 0.0f;
        }
        else if (reverseTurn)
            e = 2.0f * p.driveTorque;
        // Comes after the cases above so that it wins over them: the inner track gets the
        // handbrake torque and the outer the ordinary one, which keeps the machine turning while
        // it brakes.
        if (brakeTurn)
            p.currentBrakeTorque = p.handbrakeTorque;
    }
    else if (outer)
    {
        if (pivot)
        {
            if (a & Brake)
                e = 0.0f;
            else if (speed < PivotSpeed)
                e = 1.4f * p.driveTorque;
            else
            {
                p.currentBrakeTorque = 0.0f;
                if (a & ReverseRequest)
                {
                    // With reverse requested at speed the roles swap: the outer track is braked
                    // and the inner one carries the torque.
                    p.currentBrakeTorque = p.brakeTorque;
                    e = 0.0f;
                }
                else
                    e = p.driveTorque;
            }
        }
        else if (driveTurn)
        {
            e = 1.5f * p.driveTorque;
            p.currentBrakeTorque = 0.0f;
        }
        else if (reverseTurn)
        {
            p.currentBrakeTorque = p.brakeTorque;
            e = 0.0f;
        }
        if (brakeTurn)
            p.currentBrakeTorque = p.brakeTorque;
    }
    if (straight)
    {
        // Evens out straight driving by adding up to the speed ratio times ten: left 1 and right 2
        // add 5 for a left wheel. The 0.01 test keeps the divisor away from zero.
        if (leftWheel && right - left > 0.1f && std::fabs(right) > 0.01f)
            e += std::fabs(left / right) * 10.0f;
        if (!leftWheel && left - right > 0.1f && std::fabs(left) > 0.01f)
            e += std::fabs(right / left) * 10.0f;
    }
    // The handbrake is tested last, so it overrides the brake torque of all the cases above.
    if (a & (Handbrake | HandbrakeLatched))
        p.currentBrakeTorque = p.handbrakeTorque;
    const float torque = std::clamp(e * wheel.driveFactor, -TrackTorqueLimit, TrackTorqueLimit);
    const float brake = std::clamp(wheel.brakeFactor * p.currentBrakeTorque, -TrackTorqueLimit, TrackTorqueLimit);
    if (leftWheel)
    {
        leftTorque = torque;
        leftBrakingTorque = brake;
    }
    else
    {
        rightTorque = torque;
        rightBrakingTorque = brake;
    }
    SetWheel(aWheelGeometry[index], dgpMotorTorque, torque);
    SetWheel(aWheelGeometry[index], dgpBrakeTorque, brake);
}

void TVehicle::StoreStartPosition()
{
    // A body without a node leaves its start matrix as it was.
    auto store = [](TDynamicsBody* body, TMatrix& start) {
        if (body && body->pNode)
            start = body->pNode->worldMatrix;
    };
    store(pBody, startBodyPosition);
    store(pSecondaryBody, startSecBodyPosition);
    for (TVehicleAuxBody& aux : aAuxBody)
        store(aux.pBody, aux.startPosition);
}

void TVehicle::ResetToStartPosition()
{
    const TVector still(0.0f, 0.0f, 0.0f, 1.0f);
    auto reset = [&](TDynamicsBody* body, const TMatrix& start) {
        if (!body)
            return;
        if (body->pNode)
            body->pNode->SetWorldTransform(start, TName());
        // Velocities are cleared even for a body without a node; a moved body would otherwise
        // carry its old motion away from the start.
        body->SetLinearVelocity(still);
        body->SetAngularVelocity(still);
    };
    reset(pBody, startBodyPosition);
    reset(pSecondaryBody, startSecBodyPosition);
    for (const TVehicleAuxBody& aux : aAuxBody)
        reset(aux.pBody, aux.startPosition);
}
