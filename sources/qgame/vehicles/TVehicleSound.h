#pragma once
// TVehicleSound: the engine and brake sound model a vehicle carries in its
// record (its behaviour belongs to the engine-sound unit). Fields in the
// record's order: the eight game sounds, the Enabled byte, the tuning values
// and the run-time values.

#include <cstdint>

class TGameSound;

struct TVehicleSound
{
    static constexpr int SoundCount = 8;

    // Stops the engine sounds; the next step starts them again with the
    // start sound. The engine-sound unit fills it.
    void StopEngine() {}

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
};
