// The weather cycle: clear sky, clouds and rain on random timers kept in the
// game parameters, shown by blending the effects towards "Effects",
// "Effects_Cloud" and "Effects_Rain" and heard as the rain loop.
#include "game/logic/TGameLogicManager.h"

#include "core/math/TRandom.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

namespace {

enum TWeather
{
    WeatherClear = 0,
    WeatherClouding = 1,
    WeatherRainStarts = 2,
    WeatherRaining = 3,
    WeatherClearing = 4,
};

// A new timer in minutes, u x span + least, as seconds.
float Minutes(float span, float least)
{
    return (g_Random.GetFloat() * span + least) * 60.0f;
}

} // namespace

bool TGameLogicManager::_StartEffects(const char* settings, float duration)
{
    TEffectSettings* found = g_EffectsManager ? g_EffectsManager->FindSettings(TName(settings)) : nullptr;
    if (!found)
        return false;
    g_EffectsManager->transition.Start(*found, duration);
    return true;
}

void TGameLogicManager::SetRain(bool on, float blend)
{
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->SetRain(on ? 1 : 0, blend);
}

void TGameLogicManager::_StepWeather(float dt)
{
    TGameParameters& p = parameters;
    switch (p.weatherstate)
    {
    case WeatherClear:
        p.nextweatherchange -= dt;
        if (p.nextweatherchange < 0.0f)
        {
            p.weatherstate = WeatherClouding;
            if (_StartEffects("Effects_Cloud", p.cloudtransition))
                p.transitiontime = p.cloudtransition;
        }
        break;
    case WeatherClouding:
        p.transitiontime -= dt;
        if (p.transitiontime < 0.0f)
        {
            if (g_Random.GetInt(1) == 0 && p.rainnext == 0)
                p.weatherstate = WeatherClearing;
            else
            {
                p.weatherstate = WeatherRainStarts;
                p.rainnext = 0;
            }
        }
        break;
    case WeatherRainStarts:
        if (_StartEffects("Effects_Rain", p.raintransition))
        {
            SetRain(true, p.raintransition);
            p.transitiontime = p.cloudtransition;
        }
        p.weatherstate = WeatherRaining;
        break;
    case WeatherRaining:
        p.raintime -= dt;
        if (p.raintime < 0.0f)
        {
            p.weatherstate = WeatherClouding;
            if (_StartEffects("Effects_Cloud", p.raintransition))
            {
                p.transitiontime = p.raintransition;
                SetRain(false, p.raintransition);
            }
        }
        break;
    case WeatherClearing:
        _StartEffects("Effects", p.cloudtransition);
        // Drawn in this order; the rain timer only here, so a second rain
        // in one cloud period ends at once.
        p.nextweatherchange = Minutes(30.0f, 20.0f);
        p.cloudtransition = Minutes(4.0f, 4.0f);
        p.raintransition = Minutes(2.0f, 1.0f);
        p.raintime = Minutes(15.0f, 5.0f);
        p.weatherstate = WeatherClear;
        break;
    default:
        break;
    }
}
