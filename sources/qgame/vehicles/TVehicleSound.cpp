/*
 * Turns a vehicle's drive state into starts, stops, volumes and pitches of its sound slots. Update
 * first makes sure the engine runs, then derives speed ratio and load, lets _Drive move the loop
 * blend, onset pitch and engine speed, sends the results to both loops and ends with _Warnings.
 * Much of the state carries over between calls, so the order matters: previousThrottle is stored
 * last so that _Drive can still see the moment the throttle goes down.
 */
#include "qgame/vehicles/TVehicleSound.h"

#include "core/math/RandomFloat.h"
#include "core/system/TTimer.h"
#include "engine/sound/TSound.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Glide times of both loops (parameters 48 and 47).
constexpr float VolumeGlide = 1.01f;
constexpr float PitchGlide = 5.01f;
constexpr float BoostFadeOut = 0.5f;
constexpr float BoostPitchBase = 0.8f;
constexpr float BoostPitchSpread = 0.1f;
constexpr float EngineSpeedRate = 0.1f;
constexpr float EngineSpeedStep = 0.01f;
constexpr float EnvelopeFloor = 0.01f;
constexpr float SquealRatio = 0.1f;
constexpr float SquealInterval = 2.0f;
constexpr float SquealPitchRange = 0.2f;

// a / b, or 0 where b is 0.
float Ratio(float a, float b)
{
    return b != 0.0f ? a / b : 0.0f;
}

} // namespace

bool TVehicleSound::_IsStarted(int slot) const
{
    return aSound[slot] && aSound[slot]->started;
}

void TVehicleSound::_Start(int slot)
{
    if (aSound[slot])
        aSound[slot]->Start();
}

void TVehicleSound::_Stop(int slot)
{
    if (aSound[slot])
        aSound[slot]->Stop();
}

void TVehicleSound::_SetParameter(int slot, int id, float value)
{
    if (aSound[slot])
        aSound[slot]->SetParameter(id, value);
}

void TVehicleSound::StartEngine()
{
    // The idle loop stands for the whole engine: while it is started, the call Update makes each
    // frame does nothing.
    if (_IsStarted(IdleLoop))
        return;
    boostEnvelope = 0.0f;
    _Start(EngineStart);
    _SetParameter(IdleLoop, TSound::ParamFadeInTime, idleFadeIn);
    _SetParameter(IdleLoop, TSound::ParamStartDelay, idleParameter40);
    _Start(IdleLoop);
    _Start(LoadLoop);
    _SetParameter(LoadLoop, TSound::ParamVolumeNow, 0.0f);
}

void TVehicleSound::StopEngine()
{
    if (!enabled)
        return;
    // Engine speed and the reverse warning are reset before the idle loop is tested, so they are
    // cleared even when the engine is not running.
    engineSpeed = 0.0f;
    _Stop(ReverseWarning);
    if (!_IsStarted(IdleLoop))
        return;
    _Start(EngineStop);
    _Stop(IdleLoop);
    _Stop(LoadLoop);
}

void TVehicleSound::Update(const TVehicle& vehicle, float t)
{
    if (!enabled)
        return;
    StartEngine();
    if (!_IsStarted(IdleLoop))
        return;

    const uint32_t attribute = vehicle.attribute;
    const TDrivingParam& drive = vehicle.drivingParam;
    const bool throttle = attribute & TVehicle::Throttle;
    const float limit = (attribute & TVehicle::ReverseRequest) ? drive.maxReverseSpeed : drive.maxForwardSpeed;
    speedRatio = Ratio(drive.speed, limit);
    // Wheel 0 alone scales the torque; the other wheels' drive factors don't affect the sound.
    absoluteTorque = std::fabs(drive.driveTorque * vehicle.aWheel[0].driveFactor);
    load = std::clamp(Ratio(absoluteTorque, loadTorqueScale), 0.0f, 1.0f);
    // _Drive overwrites this only under throttle, so without throttle the pitch term starts from
    // 1.
    onsetPitch = 1.0f;
    _Drive(throttle, t);

    // Under load the pitch falls once the limit is passed: with onset 1, ratio 1.5 and load 0.8,
    // p1 is 0.6. At engine speed 0.5 and the default range and base, the pitch is 0.6 * 0.5 * 0.5
    // + 0.75 = 0.9.
    const float p1 = std::clamp(onsetPitch - (speedRatio - 1.0f) * load, 0.0f, 1.0f);
    const float p2 = std::clamp(std::fabs(engineSpeed), 0.0f, 1.0f);
    const float pitch = p1 * p2 * pitchRange + basePitch;
    const float e = 1.0f - boostVolumeDip * boostEnvelope;
    for (int loop : {IdleLoop, LoadLoop})
    {
        _SetParameter(loop, TSound::ParamVolumeFadeTime, VolumeGlide);
        _SetParameter(loop, TSound::ParamPitchFadeTime, PitchGlide);
    }
    // The two loop volumes add up to e, so blend only shifts sound from idle to load.
    _SetParameter(IdleLoop, TSound::ParamVolumeTarget, (1.0f - blend) * e);
    _SetParameter(LoadLoop, TSound::ParamVolumeTarget, e * blend);
    _SetParameter(IdleLoop, TSound::ParamPitchTarget, pitch);
    _SetParameter(LoadLoop, TSound::ParamPitchTarget, pitch);
    if (_IsStarted(Boost))
        _SetParameter(Boost, TSound::ParamPitchTarget, boostPitchPerLoad * load + boostPitch);

    const float frame = g_Timer ? g_Timer->GetSmoothedTime() : 0.0f;
    // The decay is proportional and would never reach zero by itself; the floor below ends it.
    boostEnvelope -= boostDecay * boostEnvelope * frame;
    if (boostEnvelope < EnvelopeFloor)
        boostEnvelope = 0.0f;

    _Warnings(attribute, t);
    previousThrottle = throttle ? 1.0f : 0.0f;
}

void TVehicleSound::_Drive(bool throttle, float t)
{
    if (throttle)
    {
        // Moves a fixed share towards load per call, not per second: with load 1 and the default
        // rise, blend goes 0, 0.1, 0.19.
        blend = std::min(load * blendRise + (1.0f - blendRise) * blend, blendMaximum);
        if (previousThrottle == 0.0f)
            onsetStartTime = t;
        const float x = (t - onsetStartTime) * onsetRate;
        const float m = std::max(0.0f, 1.0f - x);
        // The pitch starts at 0 when x is 0, reaches 1.5 at x = 0.5 with amplitude 2, and settles
        // at 1 from x = 1 on, about 1.33 seconds at the default rate.
        onsetPitch = std::sin(x * std::numbers::pi_v<float>) * onsetAmplitude * m + (1.0f - m);
    }
    else
    {
        blend = (1.0f - blendFall) * blend;
    }

    // The small step keeps the base of the power above zero, so a standing engine can rise. Once
    // engine speed reaches the load, it sinks again even under throttle.
    const float target = throttle && load > engineSpeed ? std::pow(engineSpeed + EngineSpeedStep, engineSpeedExponent)
                                                        : engineSpeedIdleFactor * engineSpeed;
    engineSpeed = std::clamp(engineSpeed + EngineSpeedRate * (target - engineSpeed), 0.0f, 1.0f);

    if (!throttle && _IsStarted(Boost))
    {
        _SetParameter(Boost, TSound::ParamFadeOutTime, BoostFadeOut);
        _Stop(Boost);
    }
    if (throttle && previousThrottle == 0.0f && blend < boostThreshold)
    {
        boostPitch = BoostPitchBase + RandomFloat(BoostPitchSpread);
        _SetParameter(Boost, TSound::ParamPitchNow, boostPitch);
        _SetParameter(Boost, TSound::ParamVolumeTarget, 1.0f - engineSpeed);
        boostEnvelope = 1.0f;
    }
}

void TVehicleSound::_Warnings(uint32_t attribute, float t)
{
    const bool reverse = attribute & TVehicle::ReverseRequest;
    if (!reverse && _IsStarted(ReverseWarning))
        _Stop(ReverseWarning);
    else if (reverse && !_IsStarted(ReverseWarning))
        _Start(ReverseWarning);

    // A speed limit of 0 gives a ratio of 0, so such a vehicle never squeals.
    const bool braking = (attribute & TVehicle::Brake) && speedRatio > SquealRatio;
    // The squeal flag allows one squeal per braking, at least two seconds after the last.
    if (braking && squeal == 0.0f && t > lastSquealTime + SquealInterval)
    {
        lastSquealTime = t;
        squeal = 1.0f;
        _Start(BrakeSqueal);
        _SetParameter(BrakeSqueal, TSound::ParamRandomPitch, SquealPitchRange);
    }
    // Slowing to a tenth of the limit also ends the squeal, even with the brake still held.
    if (squeal != 0.0f && !braking)
    {
        squeal = 0.0f;
        _Start(BrakeRelease);
    }
}
