#pragma once
// TAnimation: a playing animation (class type 56), a plain cluster record
// that refers to its data and its skeleton and carries the play state. Game
// code plays, pauses, stops and positions it on the main thread; the
// animation manager's threaded step advances it (__Advance) and its update
// fires its events (__FireEvents). The bone map gives, for each bone of the
// skeleton, the track of the data that drives it (255 for none).

#include "core/system/templates/SArray.h"

#include <cstdint>

class TAnimationData;
class TClassDescription;
class TScript;
class TSkeleton;

// Per-track weights: a header word, then one weight per track.
struct TAnimationTrackWeights
{
    int32_t header;
    float weights[60];
};

struct TAnimation
{
    static constexpr uint16_t TypeId = 56;
    static constexpr uint16_t ScriptTypeId = 60;
    static constexpr int MaxEvents = 16;
    static constexpr int MaxBones = 60;
    static constexpr uint8_t NoTrack = 255;

    enum TState : int32_t
    {
        StateStopped = 0,
        StatePlaying = 1,
        StatePaused = 2,
    };

    // Flags.
    // Advance with the timer's real frame time (not paused, not scaled).
    static constexpr uint32_t FlagRealTime = 0x1;

    // Stopped at time 0, speed 1, no data, skeleton or events; every event
    // function word null and every bone without a track.
    TAnimation();

    // time = t; the next event is the first one later than t.
    void SetTime(float t);
    // Loop 0 or 1 sets the loop flag, -1 keeps it. A stopped animation
    // restarts at time 0 with every event armed, a paused one resumes: 0;
    // a playing one is left as it is: -1.
    int Play(int loopFlag);
    // Pauses (true) or resumes (false) an animation that is not stopped.
    void Pause(bool paused);
    // Stops; the time stays.
    void Stop() { state = StateStopped; }
    // The data's length in frames; 0 without data.
    int GetLength() const;
    // The track that drives a bone, or -1 when none does (no map entry, 255,
    // or a track the data does not have).
    int GetTrack(int bone) const;
    // Loaded data to sample from.
    bool HasLoadedData() const;

    // Moves the time by speed x rate x dt frames, wrapping with loop and
    // stopping at the ends without it. Nothing unless the data is loaded and
    // the animation plays at a speed other than 0.
    void __Advance(float dt);
    // Runs, in time order, the event functions whose time has been reached
    // while playing forward; each event once per pass.
    void __FireEvents();

    static TClassDescription& GetDescription();

    int32_t state = StateStopped;
    uint32_t flags = 0;
    float time = 0.0f;
    float rate = 0.0f;
    int32_t loop = 0;
    float speed = 1.0f;
    int32_t nextEvent = 0;
    TSkeleton* pSkeleton = nullptr;
    TAnimationData* pAnimationData = nullptr;
    // Null: every track at full weight.
    const TAnimationTrackWeights* pTrackWeights = nullptr;
    SArray<TScript*, MaxEvents, 0> aEventFunction;
    SArray<uint8_t, MaxBones, 0> boneMap;
};
