// The shader-parameter plug-ins of the effect passes: each copies a value
// that the effects manager keeps for the frame.
#include "engine/render/materials/TShader.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/materials/TTexture.h"
#include "qgame/effects/EffectsParameters.h"
#include "qgame/effects/TEffectsManager.h"

static_assert(sizeof(TMotionBlurParameters) == 2 * sizeof(TMatrix), "the block is read as two matrices");

namespace {

constexpr int HazeTextureSlot = 7;

class TTextureAnimationParam : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        parameter->SetVectorArray(1, &g_WaterAnimation.x);
    }
};

// The haze vectors, and for a shader its haze texture, requested together
// with the texture a running transition blends from.
class THazeParameters : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader* shader, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (!g_EffectsManager)
            return;
        const TEffectTransition& transition = g_EffectsManager->transition;
        parameter->SetVectorArray(4, &transition.current.haze[0].x);
        if (!shader)
            return;
        TTexture* haze = transition.current.GetHazeTexture();
        TTexture* start = transition.IsRunning() ? transition.start.GetHazeTexture() : nullptr;
        if (haze)
            haze->Request();
        if (start && start != haze)
            start->Request();
        shader->SetTexture(HazeTextureSlot, haze);
    }
};

class TAOParameters : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (g_EffectsManager)
            parameter->SetVectorArray(4, &g_EffectsManager->transition.current.ambientOcclusion[0].x);
    }
};

class TFinalMatrixPrev : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        parameter->SetMatrix(&g_FinalMatrixPrevious);
    }
};

// A view-space position of the camera drawing now carried into last frame's
// clip space: the camera's world matrix, then last frame's final matrix, in
// one product, so the screen blur transforms each pixel once. Like the
// camera's own matrices it is written only while a viewport is drawn.
class TMotionReprojection : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (!g_ViewportManager || !g_ViewportManager->pCurrentViewport || !g_CameraManager)
            return;
        if (const TCamera* camera = g_CameraManager->GetActiveCamera())
        {
            const TMatrix reprojection = TMatrix::Multiply(camera->world, g_FinalMatrixPrevious);
            parameter->SetMatrix(&reprojection);
        }
    }
};

class TMotionBlurObjectParam : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        parameter->SetMatrixArray(2, &g_MotionBlurParameters.rotation);
    }
};

QUELLARY_PLUGIN(TTextureAnimationParam, TShaderParameterPlugin);
QUELLARY_PLUGIN(THazeParameters, TShaderParameterPlugin);
QUELLARY_PLUGIN(TAOParameters, TShaderParameterPlugin);
QUELLARY_PLUGIN(TFinalMatrixPrev, TShaderParameterPlugin);
QUELLARY_PLUGIN(TMotionReprojection, TShaderParameterPlugin);
QUELLARY_PLUGIN(TMotionBlurObjectParam, TShaderParameterPlugin);

} // namespace
