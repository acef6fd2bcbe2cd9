#pragma once
// TVehicle: drives one machine of a level (class type 116). It owns no
// physics: each step turns the control bits in Attribute into drive torque,
// brake torque and a steer value on up to 16 wheel shapes, or into the
// motor of the drive joint of an articulated machine, through a small
// automatic gearbox, an incline factor and, for tracked machines, per-side
// track logic. Records live in the level's cluster image and are used in
// place: the fields below are the image's, in order.
//
// Rules:
// - Counts and indices from images, saves and sync records are held within
//   their lists; missing bodies, joints, wheel shapes and list entries are
//   skipped.
// - A zero speed limit, steer limit or incline limit never divides: the
//   factors it would give are 1 (speed and incline), 0 (steer rate) and 0.5
//   (track centre).

#include "core/math/TMatrix.h"
#include "core/system/TName.h"
#include "engine/system/nodes/TNodeObject.h"
#include "qgame/vehicles/TDrivingParam.h"
#include "qgame/vehicles/TVehicleSound.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TDynamicsGeometry;
class TDynamicsJoint;
class TGameSaveContext;
class TLensFlare;
class TLight;

// (left track offset, right track offset, 0, 0) of the last tracked vehicle
// that moved its tracks; the shader plug-in "TTrackShaderParameters" reads it.
extern TVector g_TrackOffsets;

struct TVehicleWheel
{
    static constexpr uint32_t Steered = 0x1;
    static constexpr uint32_t Driven = 0x2;
    static constexpr uint32_t Braked = 0x4;
    static constexpr uint32_t LeftTrack = 0x8;
    static constexpr uint32_t RightTrack = 0x10;

    uint32_t flags;
    float steerFactor;
    float driveFactor;
    float brakeFactor;
};

struct TVehicleAuxBody
{
    TDynamicsBody* pBody;
    TMatrix startPosition;
};

class TVehicle : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 116;
    static constexpr int MaxWheels = 16;
    static constexpr int MaxFrontLights = 8;
    static constexpr int MaxRearLights = 4;
    static constexpr int AuxBodyCount = 5;

    static constexpr int32_t Articulated = 1;
    static constexpr int32_t Tracked = 2;

    // Attribute bits.
    static constexpr uint32_t Throttle = 0x1;
    static constexpr uint32_t Brake = 0x2;
    static constexpr uint32_t Steering = 0x4;
    static constexpr uint32_t ReverseRequest = 0x8;
    static constexpr uint32_t Reversing = 0x10;
    static constexpr uint32_t Handbrake = 0x20;
    static constexpr uint32_t HandbrakeLatched = 0x40;
    static constexpr uint32_t FrontLights = 0x80;
    static constexpr uint32_t NoSteerInput = 0x100;
    static constexpr uint32_t SteeringLock = 0x200;
    static constexpr uint32_t SteerLeft = 0x400;
    static constexpr uint32_t SteerRight = 0x800;

    // Held bits of the packed input record's first word.
    static constexpr uint16_t HeldLeft = 0x0001;
    static constexpr uint16_t PressedLeft = 0x0002;
    static constexpr uint16_t HeldRight = 0x0008;
    static constexpr uint16_t PressedRight = 0x0010;
    static constexpr uint16_t HeldUp = 0x0040;
    static constexpr uint16_t HeldDown = 0x0200;
    static constexpr uint16_t HeldHandbrake = 0x1000;
    // Pressed and released bits of the second word's low byte.
    static constexpr uint8_t PressedToggleHandbrake = 0x02;
    static constexpr uint8_t PressedToggleLights = 0x10;
    static constexpr uint8_t ReleasedToggleLights = 0x20;

    // The walking speed (km/h) at or below which back input asks to reverse.
    static constexpr float ReverseRequestSpeed = 0.5f;

    TVehicle();
    ~TVehicle() override = default;

    void OnEnable(int flag) override { (void)flag; }
    void OnTransform(TName cause) override { (void)cause; }

    // The machine input record: held set in input[0], pressed and released
    // bits in the low byte of input[1].
    void ApplyInput(const uint16_t* input);
    void SetSteeringLock(float value);
    void SetFrontLights(int on);
    void SetStopLights(int on);
    void SetReverseLights(int on);

    // Torque factor of the current incline; fatal when the incline curve has
    // points.
    float GetSpeedInclineFactor() const;
    // Forward and reverse speed factors (F and R).
    float ForwardSpeedFactor() const;
    float ReverseSpeedFactor() const;
    // Gear torque T_g of the current gear.
    float GearTorque() const;

    // The control handlers.
    void Accelerate();
    void DriveBack();
    void ApplyBrake();
    void SteerTowards(float direction, float dt);

    // The gear choices after the speed is measured.
    void ChooseTrackedGear();
    void ChooseWheeledGear();
    // The gear from g up or down until the speed lies within the gear's
    // range: neutral engages first gear when engage is set; below second
    // gear the box drops to neutral, or stays in first when holdFirst is set.
    int32_t _StepGear(int32_t g, bool engage, bool holdFirst) const;

    // The per-frame step; enabledNow 0 switches the lights only.
    void Update(float dt, int32_t enabledNow);
    // The drive step alone (the machine sync records): the wheeled step's
    // last driven axle speed, or the tracked step's forward flag.
    float UpdateDrive(float dt);
    void StoreStartPosition();
    void ResetToStartPosition();

    // The "vehicle" payload of saved games: 16,570 bytes and 192 more per
    // present body. A load applies as it reads and refuses a driving block
    // or body state that would break the next step.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);

    static TClassDescription& GetDescription();

    // Counts held within their lists.
    int WheelCount() const;

private:
    void _MeasureSpeed(float driven);
    void _Release();
    float _IdleBrakeTorque() const;
    // Idle braking, brake release under activity and the steer return.
    void _CommonDriveState(float dt, uint32_t activity);
    // No backward torque while rolling back without reversing, and the end
    // of a reverse request.
    void _DirectionRules();
    float _WheelDriveStep(float dt);
    int _TrackedDriveStep(float dt);
    void _TrackStep(int index, float c, float left, float right, float dt);
    void _ScrollTracks(float left, float right, float dt);
    // The yaw stabiliser of straight-line driving.
    void _Stabilise(float dt);

public:
    TName name;
    int32_t vehicleType = 0;
    int32_t vehicleEngineType = 10;
    TDynamicsBody* pBody = nullptr;
    TMatrix startBodyPosition{1.0f};
    TDynamicsBody* pSecondaryBody = nullptr;
    TMatrix startSecBodyPosition{1.0f};
    TDynamicsJoint* pDriveJoint = nullptr;
    int32_t enabled = 1;
    TVehicleSound sound;
    TVehicleAuxBody aAuxBody[AuxBodyCount] = {};
    TDynamicsGeometry* aWheelGeometry[MaxWheels] = {};
    int32_t wheelCount = 0;
    TVehicleWheel aWheel[MaxWheels] = {};
    int32_t frontLightCount = 0;
    TLight* aFrontLightNode[MaxFrontLights] = {};
    int32_t frontFlareCount = 0;
    TLensFlare* aFrontLightLensFlare[MaxFrontLights] = {};
    int32_t stopLightCount = 0;
    TLight* aStopLightNode[MaxRearLights] = {};
    int32_t stopFlareCount = 0;
    TLensFlare* aStopLightLensFlare[MaxRearLights] = {};
    int32_t reverseLightCount = 0;
    TLight* aReverseLightNode[MaxRearLights] = {};
    int32_t reverseFlareCount = 0;
    TLensFlare* aReverseLightLensFlare[MaxRearLights] = {};
    uint8_t frontlights = 0;
    uint8_t stoplights = 0;
    uint8_t reverselights = 0;
    uint8_t lightPad = 0;
    TDrivingParam drivingParam;
    uint32_t attribute = 0;
    uint32_t releaseBits = 0;
    int32_t driveback = 0;
    int32_t braking = 0;
    int32_t steering = 0;
    int32_t driving = 0;
    float leftTorque = 0.0f;
    float rightTorque = 0.0f;
    float leftBrakingTorque = 0.0f;
    float rightBrakingTorque = 0.0f;
    float rightTrackSpeed = 0.0f;
    float leftTrackSpeed = 0.0f;
    float td = 0.0f;
    float leftTrackOffset = 0.0f;
    float rightTrackOffset = 0.0f;
    int32_t manualControl = 1;
};
