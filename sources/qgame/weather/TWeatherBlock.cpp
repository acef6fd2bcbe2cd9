/*
 * Runs the timed change between two weather looks, with a nonzero duration as the only mark that
 * one is running.
 */
#include "qgame/weather/TWeatherBlock.h"

TWeatherBlock::TWeatherBlock()
    : duration(0.0f), time(0.0f), from(TWeatherSettings::Blank()), to(TWeatherSettings::Blank()),
      current(TWeatherSettings::Defaults())
{
}

void TWeatherBlock::Advance(float dt)
{
    if (!IsRunning())
        return;
    time += dt;
    if (time >= duration)
    {
        time = 0.0f;
        duration = 0.0f;
        current = to;
        return;
    }
    // A time of 1 in a duration of 4 blends a quarter of the way.
    TWeatherSettings::Blend(from, to, time / duration, current);
}
