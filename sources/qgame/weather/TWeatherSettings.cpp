/*
 * Supplies the two starting looks of the rain and the linear mix between any two looks.
 */
#include "qgame/weather/TWeatherSettings.h"

TWeatherSettings TWeatherSettings::Blank()
{
    return {8.0f, 0.0f, 0.05f, 0.5f, 0.0f, 0.0f, 30.0f, 80.0f, 0u, 0u};
}

TWeatherSettings TWeatherSettings::Defaults()
{
    return {1.5f, 15.0f, 0.04f, 0.04f, 0.3f, 5.0f, 30.0f, 80.0f, 0u, 0u};
}

void TWeatherSettings::Blend(const TWeatherSettings& from, const TWeatherSettings& to, float t,
                             TWeatherSettings& out)
{
    // Walks the fields as an array, so the eight blended floats must stay first and adjacent in
    // the struct.
    const float* a = &from.fallSpeed;
    const float* b = &to.fallSpeed;
    float* result = &out.fallSpeed;
    for (int i = 0; i < BlendedWords; ++i)
        result[i] = a[i] + (b[i] - a[i]) * t;
}
