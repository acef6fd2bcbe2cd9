/*
 * Runs the clock of a playing animation and the cursor that steps through its timed events. Play
 * and SetTime place both, __Advance moves the time and handles the ends, and __FireEvents then
 * runs the functions the time has reached. The cursor nextEvent is shared by all four and relies
 * on the data's events being sorted by time.
 */
#include "engine/render/animation/TAnimation.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/ScriptObjectArgument.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/commands/TScript.h"

#include <cmath>
#include <cstddef>

TClassDescription& TAnimation::GetDescription()
{
    static TClassDescription description(
        "TAnimation", TypeId, sizeof(TAnimation), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TAnimation::pSkeleton", offsetof(TAnimation, pSkeleton),
                              TSkeleton::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TAnimation::pAnimationData",
                              offsetof(TAnimation, pAnimationData), TAnimationData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TAnimation::aEventFunction",
                              offsetof(TAnimation, aEventFunction) + decltype(aEventFunction)::DataOffset(),
                              ScriptTypeId, MaxEvents),
        });
    return description;
}

namespace {

[[maybe_unused]] TClassDescription& s_AnimationDescription = TAnimation::GetDescription();

} // namespace

TAnimation::TAnimation()
{
    // Images carry all 16 function words whatever the count.
    for (int i = 0; i < MaxEvents; ++i)
        aEventFunction[i] = nullptr;
    for (int b = 0; b < MaxBones; ++b)
        boneMap[b] = NoTrack;
}

// An event exactly at t counts as passed: with events at 0, 10 and 20, a time of 10 makes the one
// at 20 next. Without data the cursor goes to 0.
void TAnimation::SetTime(float t)
{
    time = t;
    const TAnimationData* data = pAnimationData;
    const int count = data ? data->GetEventCount() : 0;
    int next = 0;
    while (next < count && !(data->events[next].key > t))
        ++next;
    nextEvent = next;
}

int TAnimation::Play(int loopFlag)
{
    // Stored before the state is looked at, so a call on a playing animation still changes looping
    // although it returns -1.
    if (loopFlag == 0 || loopFlag == 1)
        loop = loopFlag;
    switch (state)
    {
    case StateStopped:
        time = 0.0f;
        nextEvent = 0;
        state = StatePlaying;
        return 0;
    case StatePaused:
        state = StatePlaying;
        return 0;
    default:
        return -1;
    }
}

void TAnimation::Pause(bool paused)
{
    if (state != StateStopped)
        state = paused ? StatePaused : StatePlaying;
}

int TAnimation::GetLength() const
{
    return pAnimationData ? pAnimationData->length : 0;
}

bool TAnimation::HasLoadedData() const
{
    return pAnimationData && pAnimationData->IsLoaded();
}

int TAnimation::GetTrack(int bone) const
{
    if (bone < 0 || bone >= MaxBones || bone >= boneMap.Count())
        return -1;
    const int track = boneMap[bone];
    // The map may name a track the data lacks: entry 12 with data of 10 tracks gives -1.
    if (track == NoTrack || !pAnimationData || track >= pAnimationData->GetTrackCount())
        return -1;
    return track;
}

void TAnimation::__Advance(float dt)
{
    if (!HasLoadedData() || state != StatePlaying || speed == 0.0f)
        return;
    const float length = static_cast<float>(pAnimationData->length);
    // With speed 2, rate 30 and dt 0.1 the time moves by 6 frames.
    time += speed * rate * dt;
    // A length of 0 or less has nowhere to go: the time stays at 0 and an
    // animation without loop stops.
    if (!(length > 0.0f))
    {
        time = 0.0f;
        if (!loop)
            state = StateStopped;
        return;
    }
    if (speed > 0.0f && time >= length)
    {
        if (loop)
        {
            // The remainder keeps the overshoot, even across several passes: time 250 at length
            // 100 becomes 50.
            time = std::fmod(time, length);
            nextEvent = 0;
        }
        else
        {
            // Held at the end rather than past it. __FireEvents does not look at the state, so an
            // event on the last frame can still fire after the stop.
            time = length;
            state = StateStopped;
        }
    }
    else if (speed < 0.0f && time < 0.0f)
    {
        if (loop)
        {
            // Counts back from the end: time -30 at length 100 becomes 70.
            time = length - std::fmod(-time, length);
            nextEvent = 0;
        }
        else
        {
            time = 0.0f;
            state = StateStopped;
        }
    }
}

void TAnimation::__FireEvents()
{
    const TAnimationData* data = pAnimationData;
    if (!data || !(speed > 0.0f))
        return;
    // The functions and the data's events are counted apart; only events
    // that both hold are fired.
    int count = aEventFunction.Count();
    if (count > MaxEvents)
        count = MaxEvents;
    if (count > data->GetEventCount())
        count = data->GetEventCount();
    while (nextEvent >= 0 && nextEvent < count && time >= data->events[nextEvent].key)
    {
        if (TScript* function = aEventFunction[nextEvent])
        {
            // The argument must be in place before Run, as the function receives this animation
            // through it.
            TScript::SetArgument(0, MakeScriptObjectArgument(this), function);
            TVariableValue result;
            function->Run(&result);
        }
        // Moves on even when the slot has no function, so an empty slot does not hold up later
        // events.
        ++nextEvent;
    }
}
