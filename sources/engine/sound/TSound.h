#pragma once
// TSound: one playable instance of sound data, a node object that follows
// its node (or plays without position when it has none). Sounds live in the
// sound manager's pool: callers keep plain pointers and never free them; a
// finished sound returns to the pool at the manager's next update, and the
// manager's sound listeners hear of it (TSoundMethods).
//
// Parameters are set by id (TSound::Param...); unknown ids are ignored.
// TSoundReverb and TSoundGeometry are the reverb zones and sound geometry a
// cluster image may carry; the listener record is what a listener handler
// fills for the 3-D calculation of every positioned sound.

#include "core/cluster/ClassNames.h"
#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TSound : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 73;

    // Play states.
    static constexpr int32_t StateStopped = 0;
    static constexpr int32_t StatePlaying = 1;
    static constexpr int32_t StatePaused = 2;

    // Parameter ids.
    static constexpr int ParamVolumeTarget = 1;
    static constexpr int ParamVolumeNow = 2;
    static constexpr int ParamPitchTarget = 4;
    static constexpr int ParamPitchNow = 5;
    static constexpr int ParamRandomPitch = 9;
    static constexpr int ParamReverbSend = 35;
    static constexpr int ParamFadeInTime = 37;
    static constexpr int ParamFadeOutTime = 38;
    static constexpr int ParamDirectLevel = 39;
    static constexpr int ParamStartDelay = 40;
    static constexpr int ParamStopAfterFadeOut = 45;
    static constexpr int ParamFadeLevel = 46;
    static constexpr int ParamPitchFadeTime = 47;
    static constexpr int ParamVolumeFadeTime = 48;
    // Marks a sound the manager only prepares (CreateDynamicSoundEx).
    static constexpr int ParamPrepareOnly = 49;

    TSound() : TNodeObject(ClassNames::TSound) {}

    virtual int IsPaused() = 0;
    virtual int IsPlaying() = 0;
    virtual int GetPlayState() = 0;
    virtual int GetSerial() = 0;
    virtual int Reserved7() { return 0; }
    virtual int Reserved8(void* argument)
    {
        (void)argument;
        return 0;
    }
    virtual int FindParameter(TName name) = 0;
    virtual void SetParameter(int id, float value) = 0;
    virtual void SetParameterObject(int id, void* object) = 0;
    virtual void Pause() = 0;
    // Resumes a paused sound when flag is nonzero.
    virtual void Resume(int flag) = 0;
    // 0 fades out first when the sound has a fade-out time; otherwise stops
    // at once.
    virtual void Stop(int immediate) = 0;
    // -1 takes the data's loop setting, 0 plays once, any other value loops.
    virtual void Play(int loop) = 0;
    virtual void Reserved16() {}
    virtual void Reserved17() {}
    // Runs the sync-point script with the value.
    virtual void OnSyncPoint(int value) = 0;
};

class TSoundReverb : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 76;

    TSoundReverb() : TNodeObject(ClassNames::TSoundReverb) {}
};

class TSoundGeometry : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 75;

    TSoundGeometry() : TNodeObject(ClassNames::TSoundGeometry) {}
};

// Hears of every pooled sound that returns to the free stack.
class TSoundMethods
{
public:
    virtual ~TSoundMethods() = default;
    virtual void OnSoundFinished(TSound* sound) = 0;
};

// Where the sounds are heard from: position, front and top directions and
// velocity (w 1).
struct TSoundListener
{
    TVector position{0.0f, 0.0f, 0.0f, 1.0f};
    TVector front{0.0f, 0.0f, 1.0f, 1.0f};
    TVector top{0.0f, 1.0f, 0.0f, 1.0f};
    TVector velocity{0.0f, 0.0f, 0.0f, 1.0f};
};

// Fills the listener record at every sound update (dt in seconds).
class TSoundListenerMethods
{
public:
    virtual ~TSoundListenerMethods() = default;
    virtual void UpdateListener(float dt, TSoundListener* listener) = 0;
};
