#pragma once
// A value that moves toward a target at a rate per second: groups and sounds
// fade their volume and pitch with one each. Four 32-bit words, stored in
// cluster images as they are.

#include <cmath>
#include <cstdint>

struct TXAudio2Fader
{
    float current = 1.0f;
    float target = 1.0f;
    float rate = 1.0f;
    // Set whenever the value moved.
    int32_t changed = 0;

    // Moves by rate x dt, and onto the target once it lies within one step.
    void Advance(float dt)
    {
        const float step = rate * dt;
        if (current == target || step <= 0.0f)
            return;
        if (std::fabs(target - current) <= step)
            current = target;
        else
            current += target > current ? step : -step;
        changed = 1;
    }
};

static_assert(sizeof(TXAudio2Fader) == 16, "a fader is four 32-bit words");
