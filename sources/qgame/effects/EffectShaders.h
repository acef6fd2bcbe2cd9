#pragma once
// The shaders of the effect passes, found by name in the loaded clusters
// on first use and forgotten at every unload.

class TShader;

enum class TEffectShader
{
    Haze = 0,
    DepthOfField,
    WaterDeferred,
    WaterForward,
    Overlay,
    EdgeAntialiasing,
    MotionBlurObject,
    MotionBlur,
    FilmGrain,
    AmbientOcclusion,
    AmbientOcclusionBlur,
    Count
};

// The shader. A loaded cluster without it is fatal, with the registry's
// "unable to find cluster object with user id" error; null only while no
// cluster registry exists.
TShader* GetEffectShader(TEffectShader which);
// The shader, or null when the loaded clusters lack it: for set-up that
// runs at every load, before any pass is drawn.
TShader* FindEffectShader(TEffectShader which);
// Drops every cached shader (at a cluster unload).
void ReleaseEffectShaders();
