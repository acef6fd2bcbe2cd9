// The post passes: each render-list step of the manager draws one pass into
// the render manager's post chain and records it for the pipeline view.
#include "qgame/effects/TEffectsManager.h"

#include "core/math/TColor.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureAnimation.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "qgame/effects/EffectShaders.h"
#include "qgame/effects/EffectsParameters.h"
#include "qgame/effects/ScreenMotion.h"

#include <cmath>
#include <cstring>

TVector g_WaterAnimation(0.0f, 0.0f, 0.0f, 0.0f);
TMatrix g_FinalMatrixPrevious(1.0f);
TMotionBlurParameters g_MotionBlurParameters{TMatrix(0.0f), TMatrix(0.0f)};

namespace {

constexpr int SwapNext = 0;
constexpr int SwapWithPicture = TRenderManager::TargetCopyPrevious | TRenderManager::TargetDepth;
constexpr int SwapKeepWithDepth = TRenderManager::TargetStay | TRenderManager::TargetDepth;

// Pipeline entries the passes read.
constexpr int EntryPosition = 2;
constexpr int EntryNormal = 3;
constexpr int EntryTemp3 = 6;

constexpr TName WaterQueue{NameHash("Water")};
constexpr TName WaterAnimation{NameHash("water_nm")};
constexpr TName RenderPosition{NameHash("DRenderPosition")};
constexpr TName DefineOne{NameHash("1")};
constexpr TName HazeDefine{NameHash("DHaze")};
constexpr TName MotionDefine{NameHash("DMotion")};

TDeferredVariable s_HazeSetting("effect_haze");
TDeferredVariable s_DepthOfFieldSetting("effect_dof");
TDeferredVariable s_OverlaySetting("effect_overlay");
TDeferredVariable s_EdgeAntialiasingSetting("effect_edgeaa");
TDeferredVariable s_MotionBlurSetting("effect_motionblur");
TDeferredVariable s_MotionBlurScreenSetting("effect_motionblurss");
TDeferredVariable s_FilmGrainSetting("effect_filmgrain");
TDeferredVariable s_AmbientOcclusionSetting("ambient_occlusion");

bool On(TDeferredVariable& variable)
{
    return variable.GetValue().ToInt() != 0;
}

TTexture* PipelineTexture(int entry)
{
    TRenderTarget* target = g_RenderManager->aPipeline[entry];
    return target ? target->GetTexture() : nullptr;
}

TTexture* Requested(TTexture* texture)
{
    if (texture)
        texture->Request();
    return texture;
}

void DrawQuad(TShader* shader)
{
    if (g_CanvasManager)
        g_CanvasManager->DrawFullScreenQuad(shader, TColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void Capture(const char* pass, TShader* shader)
{
    g_RenderManager->__CapturePipelineStep(TName(pass, 1), shader);
}

// The first render scene's "Water" queue, or null.
TRenderQueue* FindWaterQueue()
{
    if (!g_RenderSceneManager || g_RenderSceneManager->GetRenderSceneCount() == 0)
        return nullptr;
    return TRenderScene::FindRenderQueue(WaterQueue, g_RenderSceneManager->GetRenderScene(0));
}

void DrawQueue(TShader* shader, TRenderQueue* queue)
{
    if (queue)
        g_RenderSceneManager->__DrawRenderQueue(shader, queue);
}

bool DeferredFrame()
{
    const TRenderer* renderer = g_RenderManager->pCurrentRenderer;
    return renderer && renderer->index == TRenderer::IndexDeferred;
}

} // namespace

void TEffectsManager::RenderManager()
{
    if (!g_RenderManager)
        return;
    if (!DeferredFrame())
    {
        if (currentStep == 3 && SceneShown())
            _RenderForwardWater();
        return;
    }
    switch (currentStep)
    {
    case 1:
        _RenderHaze();
        break;
    case 2:
        _RenderDepthOfField();
        break;
    case 3:
        _RenderWater();
        break;
    case 4:
        _RenderOverlay();
        break;
    case 5:
        _RenderEdgeAntialiasing();
        break;
    case 6:
        _RenderMotionBlur();
        break;
    case 8:
        _RenderFilmGrain();
        break;
    case 9:
        _RenderAmbientOcclusion();
        break;
    default:
        break;
    }
}

bool TEffectsManager::_CameraMoved() const
{
    // A camera standing where it stood last frame carries every pixel back
    // onto itself: the screen blur would copy the picture.
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr;
    if (!camera)
        return true;
    if (std::memcmp(&camera->viewProjection, &g_FinalMatrixPrevious, sizeof(TMatrix)) == 0)
        return false;
    // Last frame's matrix is the one this manager kept at its last blur
    // (not one set from elsewhere), under the same projection: how far the
    // camera's move since then carries a pixel decides.
    if (std::memcmp(&g_FinalMatrixPrevious, &blurCamera.kept, sizeof(TMatrix)) != 0 ||
        std::memcmp(&camera->projection, &blurCamera.projection, sizeof(TMatrix)) != 0 || !g_DeviceManager)
        return true;
    // The blur's three taps lie a quarter, a half and three quarters of the
    // way along a quarter of a pixel's shift, averaged with the pixel: a
    // channel (0 to 1) moves by at most 3/8 of the shift in pixels (across
    // plus down). Under half a step of the 8-bit back buffer it shows no
    // change.
    constexpr float UnseenShift = (0.5f / 255.0f) / 0.375f;
    const float shift = ScreenMotion::LargestShift(blurCamera.view, camera->world, camera->projection,
                                                   camera->nearClip, g_DeviceManager->GetWidth(),
                                                   g_DeviceManager->GetHeight());
    return !(shift < UnseenShift);
}

bool TEffectsManager::_PassDraws(TChainPass pass) const
{
    const TEffectSettings& current = transition.current;
    switch (pass)
    {
    case TChainPass::DepthOfField:
        return On(s_DepthOfFieldSetting) && (current.flags & TEffectSettings::FlagDepthOfField);
    case TChainPass::Water:
    {
        const TRenderQueue* queue = FindWaterQueue();
        return queue && queue->lObject.pFirst;
    }
    case TChainPass::Overlay:
        // A preset whose overlay texture is gone draws no overlay.
        return On(s_OverlaySetting) && (current.flags & TEffectSettings::FlagOverlay) &&
               current.GetOverlayTexture();
    case TChainPass::EdgeAntialiasing:
        return On(s_EdgeAntialiasingSetting);
    case TChainPass::MotionBlurObjects:
        // Without an object to draw, the object pass would only copy the picture.
        return On(s_MotionBlurSetting) && _AnyMotionBlurObjectShown();
    case TChainPass::MotionBlurScreen:
        return _ScreenBlurAsked() && !_ScreenBlurJoinsEdgeSmoothing();
    case TChainPass::FilmGrain:
        return On(s_FilmGrainSetting);
    case TChainPass::Count:
        break;
    }
    return false;
}

void TEffectsManager::_SwapFor(TChainPass pass, int flags) const
{
    for (int later = static_cast<int>(pass) + 1; later < static_cast<int>(TChainPass::Count); ++later)
    {
        if (_PassDraws(static_cast<TChainPass>(later)))
        {
            g_RenderManager->SwapPipelineTarget(flags);
            return;
        }
    }
    // The last pass draws straight into the back buffer: the frame's end
    // then has no picture to copy there.
    g_RenderManager->FinishPipeline(flags);
}

void TEffectsManager::_RenderForwardWater()
{
    // A scene without water needs no water shader.
    if (TRenderQueue* queue = FindWaterQueue())
        DrawQueue(GetEffectShader(TEffectShader::WaterForward), queue);
}

bool TEffectsManager::_HazeJoinsEdgeSmoothing() const
{
    // The edge smoothing reads the position of every pixel it blends: it
    // shades the haze on the way when no pass between the two draws, and
    // the haze needs no full-screen pass of its own.
    return _PassDraws(TChainPass::EdgeAntialiasing) && !_PassDraws(TChainPass::DepthOfField) &&
           !_PassDraws(TChainPass::Water) && !_PassDraws(TChainPass::Overlay);
}

bool TEffectsManager::_ScreenBlurAsked() const
{
    return On(s_MotionBlurScreenSetting) && _CameraMoved();
}

bool TEffectsManager::_ScreenBlurJoinsEdgeSmoothing() const
{
    // The blur follows the edge smoothing when no object blur draws between
    // them: one pass then reads each pixel's position once, smooths it and
    // blurs it, in place of two full-screen passes.
    return _ScreenBlurAsked() && _PassDraws(TChainPass::EdgeAntialiasing) &&
           !_PassDraws(TChainPass::MotionBlurObjects);
}

bool TEffectsManager::_HazeAsked() const
{
    const TEffectSettings& current = transition.current;
    return On(s_HazeSetting) && (current.flags & TEffectSettings::FlagHaze) && current.hazeTexture[0] != 0;
}

bool TEffectsManager::_HazeShown() const
{
    return _HazeAsked() && transition.current.GetHazeTexture();
}

void TEffectsManager::_RenderHaze()
{
    if (!_HazeAsked())
        return;
    TTexture* haze = transition.current.GetHazeTexture();
    if (!haze)
    {
        // A preset whose haze texture is gone switches the pass off.
        s_HazeSetting.SetInt(0);
        return;
    }
    if (_HazeJoinsEdgeSmoothing())
        return;
    TShader* shader = GetEffectShader(TEffectShader::Haze);
    if (!shader)
        return;
    // With the depth the scene left: the haze is shaded only over geometry.
    g_RenderManager->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth);
    TTexture* start = transition.IsRunning() ? transition.start.GetHazeTexture() : nullptr;
    if (start == haze)
        start = nullptr;
    shader->SetTexture(1, PipelineTexture(EntryPosition));
    shader->SetTexture(7, Requested(haze));
    shader->SetTexture(8, Requested(start));
    DrawQuad(shader);
    Capture("Haze", shader);
}

void TEffectsManager::_RenderDepthOfField()
{
    const TEffectSettings& current = transition.current;
    if (!_PassDraws(TChainPass::DepthOfField))
        return;
    TShader* shader = GetEffectShader(TEffectShader::DepthOfField);
    if (!shader)
        return;
    _SwapFor(TChainPass::DepthOfField, SwapNext);
    shader->SetTexture(0, g_RenderManager->GetPipelineTexture());
    shader->SetTexture(1, PipelineTexture(EntryPosition));
    // An unresolved texture leaves slots 7 and 8 as they were.
    TTexture* focus = (current.flags & TEffectSettings::FlagDepthOfFieldTextures) ? current.GetDepthOfFieldTexture()
                                                                                  : nullptr;
    if (focus)
    {
        TTexture* start = transition.IsRunning() ? transition.start.GetDepthOfFieldTexture() : nullptr;
        if (!start || start == focus)
            start = focus;
        shader->SetTexture(7, Requested(focus));
        shader->SetTexture(8, Requested(start));
    }
    DrawQuad(shader);
    Capture("DOF", shader);
}

void TEffectsManager::_RenderWater()
{
    if (!g_RenderSceneManager || g_RenderSceneManager->GetRenderSceneCount() == 0)
        return;
    TShader* shader = GetEffectShader(TEffectShader::WaterDeferred);
    if (!shader)
        return;
    // Without water the pass would copy the picture and leave the positions:
    // the chain goes on from the picture as it is.
    if (!_PassDraws(TChainPass::Water))
        return;
    TRenderQueue* queue = FindWaterQueue();
    _SwapFor(TChainPass::Water, SwapWithPicture);

    TTextureAnimation* animation = g_TextureManager ? g_TextureManager->FindTextureAnimation(WaterAnimation) : nullptr;
    if (animation)
    {
        const float position = animation->time;
        g_WaterAnimation = TVector(position - std::floor(position), 0.0f, 0.0f, 0.0f);
        if (animation->frameCount > 0)
            shader->SetTexture(9, animation->GetFrame((static_cast<int>(position) + 1) % animation->frameCount));
    }
    shader->SetTexture(1, g_RenderManager->GetPipelineTexture());
    shader->SetTexture(7, PipelineTexture(EntryPosition));
    shader->SetTexture(8, PipelineTexture(EntryNormal));
    DrawQueue(shader, queue);
    Capture("Water", shader);

    // The water's own positions go into the position buffer.
    g_RenderManager->SetTarget(g_RenderManager->aPipeline[EntryPosition], nullptr, nullptr, nullptr, nullptr,
                               TRenderManager::TargetDepth);
    shader->SetDefine(RenderPosition, DefineOne);
    DrawQueue(shader, queue);
    shader->RemoveDefine(RenderPosition);
    Capture("Water", shader);
    g_RenderManager->SwapPipelineTarget(SwapKeepWithDepth);
}

void TEffectsManager::_RenderOverlay()
{
    if (!_PassDraws(TChainPass::Overlay))
        return;
    TTexture* overlay = transition.current.GetOverlayTexture();
    TShader* shader = GetEffectShader(TEffectShader::Overlay);
    if (!shader)
        return;
    _SwapFor(TChainPass::Overlay, SwapNext);
    shader->SetTexture(0, g_RenderManager->GetPipelineTexture());
    shader->SetTexture(1, Requested(overlay));
    DrawQuad(shader);
    Capture("Overlay", shader);
}

void TEffectsManager::_RenderEdgeAntialiasing()
{
    TShader* shader = _PassDraws(TChainPass::EdgeAntialiasing) ? GetEffectShader(TEffectShader::EdgeAntialiasing)
                                                                : nullptr;
    if (!shader)
        return;
    const bool haze = _HazeShown() && _HazeJoinsEdgeSmoothing();
    const bool blur = _ScreenBlurJoinsEdgeSmoothing();
    _SwapFor(TChainPass::EdgeAntialiasing, SwapNext);
    TTexture* picture = g_RenderManager->GetPipelineTexture();
    shader->SetTexture(0, picture);
    shader->SetTexture(1, PipelineTexture(EntryPosition));
    shader->SetTexture(2, PipelineTexture(EntryNormal));
    if (haze)
        shader->SetDefine(HazeDefine, DefineOne);
    if (blur)
        shader->SetDefine(MotionDefine, DefineOne);
    DrawQuad(shader);
    if (blur)
        _KeepBlurCamera();
    Capture("Edge AA", shader);
    if (haze)
        shader->RemoveDefine(HazeDefine);
    if (blur)
        shader->RemoveDefine(MotionDefine);
}

void TEffectsManager::_KeepBlurCamera()
{
    if (const TCamera* camera = g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr)
    {
        g_FinalMatrixPrevious = camera->viewProjection;
        blurCamera = TBlurCamera{camera->view, camera->projection, camera->viewProjection};
    }
}

bool TEffectsManager::_AnyMotionBlurObjectShown() const
{
    for (int i = 0; i < motionBlurObjects.Count(); ++i)
    {
        if (motionBlurObjects[i].IsShown())
            return true;
    }
    return false;
}

void TEffectsManager::_RenderMotionBlur()
{
    TShader* objects =
        _PassDraws(TChainPass::MotionBlurObjects) ? GetEffectShader(TEffectShader::MotionBlurObject) : nullptr;
    if (objects)
    {
        _SwapFor(TChainPass::MotionBlurObjects, SwapWithPicture);
        objects->SetTexture(6, g_RenderManager->GetPipelineTexture());
        objects->SetTexture(7, PipelineTexture(EntryPosition));
        for (int i = 0; i < motionBlurObjects.Count(); ++i)
            motionBlurObjects[i].Render(objects);
        if (g_MeshManager)
            g_MeshManager->FlushInstancing();
        Capture("Motion blur (object)", objects);
    }

    TShader* screen = _PassDraws(TChainPass::MotionBlurScreen) ? GetEffectShader(TEffectShader::MotionBlur) : nullptr;
    if (!screen)
        return;
    _SwapFor(TChainPass::MotionBlurScreen, SwapNext);
    screen->SetTexture(0, g_RenderManager->GetPipelineTexture());
    screen->SetTexture(1, PipelineTexture(EntryPosition));
    screen->SetTexture(2, PipelineTexture(EntryNormal));
    DrawQuad(screen);
    _KeepBlurCamera();
    Capture("Motion blur (SS)", screen);
}

void TEffectsManager::_RenderFilmGrain()
{
    TShader* shader = _PassDraws(TChainPass::FilmGrain) ? GetEffectShader(TEffectShader::FilmGrain) : nullptr;
    if (!shader)
        return;
    _SwapFor(TChainPass::FilmGrain, SwapNext);
    shader->SetTexture(0, g_RenderManager->GetPipelineTexture());
    DrawQuad(shader);
    Capture("Filmgrain", shader);
}

void TEffectsManager::_RenderAmbientOcclusion()
{
    // Without a target (the deferred renderer came on after it was last
    // built) both passes wait for the next rebuild.
    if (!On(s_AmbientOcclusionSetting) || !ambientOcclusionTarget)
        return;
    TShader* occlusion = GetEffectShader(TEffectShader::AmbientOcclusion);
    TShader* blur = GetEffectShader(TEffectShader::AmbientOcclusionBlur);
    if (!occlusion || !blur)
        return;
    g_RenderManager->SetBackBufferTarget();
    occlusion->SetTexture(0, PipelineTexture(EntryTemp3));
    occlusion->SetTexture(1, PipelineTexture(EntryPosition));
    occlusion->SetTexture(2, PipelineTexture(EntryNormal));
    DrawQuad(occlusion);
    Capture("SSAO", occlusion);

    g_RenderManager->SetTarget(g_RenderManager->aPipeline[EntryTemp3], nullptr, nullptr, nullptr, nullptr, 0);
    blur->SetTexture(0, ambientOcclusionTarget->GetTexture());
    DrawQuad(blur);
    Capture("SSAO blur", blur);
}
