/*
 * Runs a blend between presets: Start freezes the two ends, and Update recomputes the current
 * settings from them, so rounding errors do not build up from step to step.
 */
#include "qgame/effects/TEffectTransition.h"

void TEffectTransition::Start(const TEffectSettings& settings, float newDuration)
{
    if (newDuration < 0.0f)
        newDuration = settings.duration;
    if (newDuration <= 0.0f)
    {
        current = settings;
        time = 0.0f;
        duration = 0.0f;
        active = 0;
        return;
    }
    time = 0.0f;
    active = 1;
    duration = newDuration;
    // A separate copy is needed because Update overwrites current while it blends.
    start = current;
    target = settings;
}

void TEffectTransition::Update(float dt)
{
    if (!active)
        return;
    time += dt;
    if (time >= duration)
    {
        time = 0.0f;
        duration = 0.0f;
        active = 0;
        current = target;
        return;
    }
    // Start switches at once for durations of 0 or less, so the divisor is positive; 0.5 into a
    // duration of 2 gives 0.25.
    TEffectSettings::Interpolate(target, start, current, time / duration);
}

void TEffectTransition::OnLoad(int reset)
{
    current.DropCaches();
    start.DropCaches();
    target.DropCaches();
    if (reset)
    {
        active = 0;
        time = 0.0f;
        duration = 0.0f;
    }
}
