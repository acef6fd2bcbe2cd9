#pragma once
// The listener of a program without its own listener handler: the active
// camera. Position is the camera matrix's fourth row, front its third, top
// its second negated. The velocity is recomputed once at least
// sound_updateinterval has passed (at most 4 units per second); a camera
// change, or no camera, gives zero velocity, and without a camera the
// position and orientation stay as they were.

#include "core/math/TVector.h"
#include "engine/sound/TSound.h"

class TCamera;

class TDefaultSoundListenerHandler final : public TSoundListenerMethods
{
public:
    static constexpr float MaxSpeed = 4.0f;

    void UpdateListener(float dt, TSoundListener* listener) override;

    TVector lastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    float accumulatedTime = 0.0f;
    const TCamera* lastCamera = nullptr;
};

extern TDefaultSoundListenerHandler g_DefaultSoundListenerHandler;
