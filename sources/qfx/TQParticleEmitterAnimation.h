/*
 * Keeps the playback position in frames and derives seconds from it through the frame duration.
 * Changing the duration or the length therefore keeps the current frame but shifts the time
 * GetTime reports.
 */
#pragma once
// TQParticleEmitterAnimation: the qFX emitter animation, eight emitter data
// records as key frames. Its playback operations are not provided (fatal
// "unimplemented").

#include "engine/particle/TParticleEmitterAnimation.h"
#include "qfx/TQParticleEmitterData.h"

class TClassDescription;

class TQParticleEmitterAnimation : public TParticleEmitterAnimation
{
public:
    static constexpr int KeyFrameCount = 8;

    int IsPlaying() override { return (flags & FlagPlaying) != 0; }
    int IsLooping() override { return (flags & FlagLooping) != 0; }
    // At the default duration of 15 seconds, position 2 reads as 30 seconds.
    float GetTime() override { return position * frameDuration; }
    float GetFrame() override { return position; }
    float GetLength() override { return static_cast<float>(frameCount) * frameDuration; }
    float GetFrameDuration() override { return frameDuration; }
    void SetTime(float seconds) override { position = seconds / frameDuration; }
    void SetFrame(float frame) override { position = frame; }
    // Stretches the frames and leaves their number alone: 30 seconds over 4 frames gives 7.5
    // seconds each.
    void SetLength(float seconds) override { frameDuration = seconds / static_cast<float>(frameCount); }
    void SetFrameDuration(float seconds) override { frameDuration = seconds; }
    void Play() override;
    void Stop() override;
    void Pause() override;
    void SetLoop(int loop) override;
    int32_t GetFrameCount() override { return frameCount; }
    TParticleEmitterData* GetCurrentFrameData() override;

    static TClassDescription& GetDescription();

    uint32_t flags = 0;
    // Seconds.
    float frameDuration = 15.0f;
    // In frames.
    float position = 0.0f;
    // Used for the length only; keyFrames holds KeyFrameCount records whatever this says.
    int32_t frameCount = 0;
    TQParticleEmitterData keyFrames[KeyFrameCount];
};
