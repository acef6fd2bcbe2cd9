#pragma once
// TVehicleSound: the engine and brake sound model a vehicle carries in its
// record. Each frame the driven vehicle's model starts the engine sounds,
// derives load, engine speed, pitch and volumes from the drive state, fires
// the boost and the throttle-onset pitch bump, and plays the reverse warning
// and the brake squeal, all through the vehicle's eight game sounds and
// their sound parameters. Fields in the record's order: the eight game
// sounds, the Enabled byte, the tuning values and the run-time values.
//
// Rules:
// - Only an enabled model sounds; missing game sounds are skipped.
// - A drive limit or load scale of 0 gives a term of 0, never a division.
// - Parameters meant for a sound that is about to start (the load loop's
//   silence, the squeal's random pitch) are given right after its start:
//   a game sound passes parameters only to a sound it plays.

#include <cstdint>

class TGameSound;
class TVehicle;

struct TVehicleSound
{
    static constexpr int SoundCount = 8;
    // Slots of aSound.
    static constexpr int ReverseWarning = 0;
    static constexpr int BrakeRelease = 1;
    static constexpr int BrakeSqueal = 2;
    static constexpr int IdleLoop = 3;
    static constexpr int Boost = 4;
    static constexpr int LoadLoop = 5;
    static constexpr int EngineStart = 6;
    static constexpr int EngineStop = 7;

    // The model's frame for the vehicle that carries it; t in seconds of the
    // frame timer, read when the vehicle's step runs.
    void Update(const TVehicle& vehicle, float t);
    // Starts the engine start sound and both loops unless the idle loop runs.
    void StartEngine();
    // Silences the engine: the stop sound plays while the idle loop ran.
    void StopEngine();

    // 0 reverse warning, 1 brake release, 2 brake squeal, 3 engine idle
    // loop, 4 engine boost, 5 engine load loop, 6 engine start, 7 engine stop.
    TGameSound* aSound[SoundCount] = {};
    uint8_t enabled = 0;
    uint8_t pad[3] = {};
    float idleParameter40 = 1.0f;
    float idleFadeIn = 1.0f;
    float loadTorqueScale = 4.0f;
    float boostPitchPerLoad = 0.3f;
    float boostDecay = 1.3f;
    float boostVolumeDip = 0.3f;
    float boostThreshold = 0.8f;
    float onsetRate = 0.75f;
    float onsetAmplitude = 2.0f;
    float pitchRange = 0.5f;
    float basePitch = 0.75f;
    float blendRise = 0.1f;
    float blendMaximum = 1.0f;
    float blendFall = 0.1f;
    float engineSpeedExponent = 0.1f;
    float engineSpeedIdleFactor = 0.02f;
    float speedRatio = 0.0f;
    float absoluteTorque = 0.0f;
    float load = 0.0f;
    float onsetPitch = 0.0f;
    float blend = 0.0f;
    float onsetStartTime = 0.0f;
    float boostPitch = 0.0f;
    float previousThrottle = 0.0f;
    float lastSquealTime = 0.0f;
    float squeal = 0.0f;
    float engineSpeed = 0.0f;
    float boostEnvelope = 0.0f;

private:
    bool _IsStarted(int slot) const;
    void _Start(int slot);
    void _Stop(int slot);
    void _SetParameter(int slot, int id, float value);
    // Steps 4 to 7: blend, onset pitch, engine speed and the boost.
    void _Drive(bool throttle, float t);
    // Steps 12 and 13: the reverse warning and the brake squeal.
    void _Warnings(uint32_t attribute, float t);
};
