#pragma once
// The sky values the shaders read, kept by the atmosphere update and drawing
// and written by the plug-ins "TAtmosphereColor", "TLightDirection",
// "TLightColor", "TAtmosphereSunAndTime" and "TAtmosphereParam". Their start
// values are what a shader drawn before the first update sees.

#include "core/math/TVector.h"

struct TAtmosphereParameters
{
    static constexpr int ParamCount = 5;

    // The values at program start.
    static TAtmosphereParameters Start();

    // (r, g, b, a).
    TVector atmosphereColor;
    // Row 1 of the sun's placement; w the night factor.
    TVector lightDirection;
    // The sun light colour; w 1, or the ambient clouds' opacity while they
    // are drawn.
    TVector lightColor;
    // The sun offset from the camera; w the time of day.
    TVector sunAndTime;
    // (0, 0, 0, 1), the light direction, light colours 1, 2 and 4.
    TVector params[ParamCount];
};

extern TAtmosphereParameters g_AtmosphereParameters;

int __AtmosphereParametersLinkAnchor();
