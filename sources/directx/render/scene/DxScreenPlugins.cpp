// The back end's shader-parameter plug-ins of the screen and of time: the
// device's and the colour target's sizes, and noise and random vectors whose
// fourth components carry the engine timer's times.
#include "core/math/TPerlinNoise.h"
#include "core/math/TRandom.h"
#include "core/system/TTimer.h"
#include "directx/render/materials/DxShaderPlugins.h"
#include "directx/render/renderers/TDxRenderTarget.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

namespace {

// (W, H, W / 2, H / 2) and (1 / W, 1 / H, 0.5 / W, 0.5 / H).
void WriteSize(TShaderParameter* parameter, int width, int height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float vectors[8] = {w, h, w * 0.5f, h * 0.5f, 1.0f / w, 1.0f / h, 0.5f / w, 0.5f / h};
    parameter->SetVectorArray(2, vectors);
}

// Replaces the fourth components by the game time, the seconds since the
// timer was made, the frame time and the overall time scale.
void WriteTimed(TShaderParameter* parameter, TVector* vectors, const TTimer& timer)
{
    vectors[0].w = timer.GetGameTime();
    vectors[1].w = static_cast<float>(timer.GetTime());
    vectors[2].w = timer.GetFrameTime();
    vectors[3].w = timer.GetScale();
    parameter->SetVectorArray(4, &vectors[0].x);
}

class TDeviceSize : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (g_DeviceManager)
            WriteSize(parameter, g_DeviceManager->GetWidth(), g_DeviceManager->GetHeight());
    }
};

// The size of colour target 0; 1 x 1 without one.
class TRenderTargetSize : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        const auto* target = g_RenderTargetManager
                                 ? dynamic_cast<const TDxRenderTarget*>(g_RenderTargetManager->GetActiveRenderTarget(0))
                                 : nullptr;
        if (target && target->width > 0 && target->height > 0)
            WriteSize(parameter, target->width, target->height);
        else
            WriteSize(parameter, 1, 1);
    }
};

class TShaderNoise : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (!g_Timer)
            return;
        const float t = g_Timer->GetGameTime();
        TVector vectors[4] = {TPerlinNoise::Vector1D(t, 1.0f), TPerlinNoise::Vector1D(t + 0.1f, 1.0f),
                              TPerlinNoise::Vector1D(t * 0.2f + 0.2f, 1.0f),
                              TPerlinNoise::Vector1D(t * 0.2f + 0.7f, 1.0f)};
        WriteTimed(parameter, vectors, *g_Timer);
    }
};

class TShaderRandom : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (!g_Timer)
            return;
        TVector vectors[4];
        for (TVector& vector : vectors)
            vector = g_Random.GetVector(1.0f);
        WriteTimed(parameter, vectors, *g_Timer);
    }
};

QUELLARY_PLUGIN(TDeviceSize, TShaderParameterPlugin);
QUELLARY_PLUGIN(TRenderTargetSize, TShaderParameterPlugin);
QUELLARY_PLUGIN(TShaderNoise, TShaderParameterPlugin);
QUELLARY_PLUGIN(TShaderRandom, TShaderParameterPlugin);

} // namespace

int __DxScreenPluginsLinkAnchor()
{
    return 0;
}
