#pragma once
// TParticleEmitterAnimation: a resource of eight emitter data records used as
// key frames (cluster type 86). Time is kept in frames: the time in seconds
// is the position times the frame duration. Playback is left to the
// implementation, which may refuse it.

#include "engine/system/resources/TResource.h"

#include <cstdint>

class TParticleEmitterData;

class TParticleEmitterAnimation : public TResource
{
public:
    static constexpr uint16_t TypeId = 86;
    static constexpr uint32_t FlagPlaying = 1;
    static constexpr uint32_t FlagLooping = 2;

    virtual int IsPlaying() = 0;
    virtual int IsLooping() = 0;
    virtual float GetTime() = 0;
    virtual float GetFrame() = 0;
    virtual float GetLength() = 0;
    virtual float GetFrameDuration() = 0;
    virtual void SetTime(float seconds) = 0;
    virtual void SetFrame(float frame) = 0;
    virtual void SetLength(float seconds) = 0;
    virtual void SetFrameDuration(float seconds) = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void SetLoop(int loop) = 0;
    virtual int32_t GetFrameCount() = 0;
    virtual TParticleEmitterData* GetCurrentFrameData() = 0;
};
