#pragma once
// TWeatherBlock: the weather manager's settings block, 128 bytes as level
// images carry it (memory key 118): a transition from one settings record
// to another over a duration, and the current settings drawn. Any writer
// may start a transition by writing from, to, duration and time.

#include "qgame/weather/TWeatherSettings.h"

#include <cstddef>

struct TWeatherBlock
{
    static constexpr int Size = 128;

    // Every record blank, then the current settings the defaults, no
    // transition.
    TWeatherBlock();

    // Advances a running transition by dt: at its end the current settings
    // become the target's (all ten words) and the transition stops; before,
    // words 0 to 7 blend by time / duration.
    void Advance(float dt);
    bool IsRunning() const { return duration != 0.0f; }

    // Seconds.
    float duration;
    float time;
    TWeatherSettings from;
    TWeatherSettings to;
    TWeatherSettings current;
};

static_assert(sizeof(TWeatherBlock) == TWeatherBlock::Size, "the settings block is 128 bytes");
static_assert(offsetof(TWeatherBlock, current) == 88, "the current settings are the block's last 40 bytes");
