// The weather drawing: the drop mesh once per layer, after the frame's
// values for the shader.
#include "qgame/weather/TDynamicWeatherManager.h"

#include "core/system/NameHash.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/TAtmosphereManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The pass the pipeline capture records.
constexpr TName PassName{NameHash("DynamicWeather")};

// Fills four consecutive vectors, so the constant after each matrix's first slot belongs to its
// rows 1 to 3.
void PutRows(TVector* to, const TMatrix& matrix)
{
    for (int row = 0; row < 4; ++row)
        to[row] = matrix.GetRow(row);
}

} // namespace

// Sets the texture reference again only when its user id differs from the block's, so a texture id
// that changes in the settings is picked up by the next draw.
TTexture* TDynamicWeatherManager::_Texture()
{
    const uint32_t id = block.current.textureName;
    if (texture.GetUserId().Value() != id)
        texture.Set(TName(id));
    return texture.GetAs<TTexture>();
}

// Draws nothing until an update has given a positive lastDt, since _FrameConstants divides by it.
// The frame's constants come first, then each layer's, because a layer's opacity uses the fade
// worked out for the frame.
void TDynamicWeatherManager::RenderManager()
{
    if (!_IsActive() || block.current.textureName == 0 || !SceneShown())
        return;
    // Before the first update no time has passed to measure motion by.
    if (!(lastDt > 0.0f))
        return;
    TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera || !camera->pNode)
        return;
    // The mesh is built by the first draw that finds it not ready. A failed build skips this frame
    // and is tried again on the next, and box size and detail level count only at that moment.
    if (!dropMesh.IsReady() && !dropMesh.Build(TWeatherDropMesh::DropCount(DetailLevel()), boxSize))
        return;
    if (g_RenderManager)
        g_RenderManager->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth);
    // Called once per drawn frame: it also stores this camera for the next frame, so a second call
    // would measure a speed of 0.
    _FrameConstants(*camera);

    TTexture* drops = _Texture();
    if (drops)
        drops->Request();
    auto* rain = shader.GetAs<TShader>();
    if (!rain)
        return;
    rain->Request();
    rain->SetTexture(0, drops);
    const TMatrix& world = camera->pNode->worldMatrix;
    // The layers share one set of layer constants, so each draw must follow its own
    // _LayerConstants call before the next overwrites them.
    for (int i = 0; i < layerCount && i < MaxLayers; ++i)
    {
        _LayerConstants(i, world.GetRow(3), world.GetRow(2));
        dropMesh.Draw(rain);
    }
    if (g_RenderManager)
        g_RenderManager->__CapturePipelineStep(PassName, rain);
}

void TDynamicWeatherManager::_FrameConstants(const TCamera& camera)
{
    const TWeatherSettings& settings = block.current;
    const TMatrix& world = camera.pNode->worldMatrix;
    const TVector eye = world.GetRow(3);
    const TVector axis = world.GetRow(2);
    // An m[15] of exactly -1 marks that no earlier frame is stored. The current camera then stands
    // in for the previous one, which gives a speed of 0 and two equal view projections.
    const bool first = previousViewProjection.m[15] == -1.0f;
    const TVector& previousEye = first ? eye : previousCameraPosition;
    const TMatrix& previous = first ? camera.viewProjection : previousViewProjection;

    const float speed = TVector::Distance(eye, previousEye) / lastDt;
    float s = 0.0f;
    // With fadeSpeed 30 and fadeRange 80, a camera at 70 units per second gives s = 40 / 80 = 0.5
    // and a fade of 0.9. A range of 0 cannot be divided by, so it turns the ramp into a step at
    // fadeSpeed.
    if (settings.fadeRange > 0.0f)
        s = std::clamp((speed - settings.fadeSpeed) / settings.fadeRange, 0.0f, 1.0f);
    else
        s = speed > settings.fadeSpeed ? 1.0f : 0.0f;
    fade = std::clamp(1.0f - 0.2f * s, 0.2f, 1.0f);

    PutRows(&constants[ViewProjection], camera.viewProjection);
    PutRows(&constants[PreviousViewProjection], previous);
    PutRows(&constants[Occlusion], occlusion);
    constants[CameraPosition] = eye;
    // A fall speed of 0 leaves the drops without streaks.
    const float streak =
        settings.fallSpeed != 0.0f ? settings.streakLength / settings.fallSpeed / lastDt : 0.0f;
    // A fall speed of 1.5, a streak length of 0.04 and a step of 1/60 second give a streak of 0.04
    // / 1.5 x 60 = 1.6.
    constants[DropShape] = TVector(camera.projection.m[5] * DropSizeFactor * settings.dropSize, streak, 0.0f, 0.0f);
    // Without an atmosphere manager or a sky light the drops are lit white.
    TLight* light = g_AtmosphereManager ? g_AtmosphereManager->FindSkyLight() : nullptr;
    constants[LightColor] = light ? light->colors[0] : TVector(1.0f, 1.0f, 1.0f, 1.0f);
    constants[CameraAxis] = TVector(0.3f * boxSize * axis.x, 0.3f * boxSize * axis.y, 0.3f * boxSize * axis.z, axis.w);
    constants[CameraAxis + 1] = TVector(0.0f, 0.0f, 0.0f, 0.0f);

    // Stored last, because previous and previousEye can refer to these two members; an earlier
    // store would replace the old values before they are used.
    previousViewProjection = camera.viewProjection;
    previousCameraPosition = eye;
}

void TDynamicWeatherManager::_LayerConstants(int index, const TVector& eye, const TVector& axis)
{
    const TWeatherSettings& settings = block.current;
    const TLayer& layer = layers[index];
    // Half a box along the camera's axis centres the cube ahead of the eye. std::fmod keeps the
    // sign of its first argument, so each coordinate below lies between -boxSize and boxSize and
    // can be negative.
    const float half = boxSize * 0.5f;
    // The cube ahead of the camera, in the layer's own wrapped frame.
    constants[LayerPosition] =
        TVector(std::fmod(eye.x + axis.x * half + layer.baseOffset.x + layer.drift.x, boxSize),
                std::fmod(eye.y + axis.y * half + layer.baseOffset.y + layer.drift.y, boxSize),
                std::fmod(eye.z + axis.z * half + layer.baseOffset.z + layer.drift.z, boxSize), 0.0f);
    // windVelocity holds no fall, so it is added here, with the same product that _MoveLayers adds
    // to the drift.
    const float fall = settings.fallSpeed * layer.fallFactor;
    constants[LayerMotion] = TVector(layer.windVelocity.x * lastDt, (layer.windVelocity.y + fall) * lastDt,
                                     layer.windVelocity.z * lastDt, 0.0f);
    // An intensity of 2.4 gives layers 0 and 1 their full opacity and layer 2 a factor of 0.4, so
    // a layer fades in as the intensity rises.
    const float opacity = fade * settings.opacity * std::min(settings.intensity - static_cast<float>(index), 1.0f);
    constants[LayerOpacity] = TVector(opacity, opacity, opacity, opacity);
}
