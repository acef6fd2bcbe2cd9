// The ambient-occlusion render target "AORT": made at the device size times
// the size factor while the deferred renderer is on, and shown to the render
// manager as its effect target.
#include "qgame/effects/TEffectsManager.h"

#include "core/system/TSystemLog.h"
#include "engine/render/renderers/TDeferredRendering.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/renderers/TRenderTargetManager.h"
#include "engine/render/materials/TShader.h"
#include "qgame/effects/EffectShaders.h"
#include "qgame/effects/EffectsVariables.h"

namespace {

constexpr int TargetFormat = 258;

void SetTexture(TShader* shader, int slot, TTexture* texture)
{
    if (shader)
        shader->SetTexture(slot, texture);
}

} // namespace

void TEffectsManager::ReleaseAmbientOcclusionTarget()
{
    if (ambientOcclusionTarget)
        ambientOcclusionTarget->ReleaseReference();
    ambientOcclusionTarget = nullptr;
    g_EffectTarget = nullptr;
}

void TEffectsManager::RebuildAmbientOcclusionTarget()
{
    ReleaseAmbientOcclusionTarget();
    auto* deferred = static_cast<TDeferredRendering*>(g_DeferredRenderer);
    if (!deferred || !deferred->enabled || !g_RenderTargetManager || !g_DeviceManager)
        return;
    const float factor = GetAmbientOcclusionSizeFactor();
    const int width = static_cast<int>(static_cast<float>(g_DeviceManager->GetWidth()) * factor);
    const int height = static_cast<int>(static_cast<float>(g_DeviceManager->GetHeight()) * factor);
    ambientOcclusionTarget =
        g_RenderTargetManager->CreateRenderTarget(TName("AORT", 1), width, height, TargetFormat, 0, 1, 0);
    g_EffectTarget = ambientOcclusionTarget;
    if (!ambientOcclusionTarget)
        return;
    LOG_PRINT("TEffectsManager: ", "render target 'AORT' made at %d x %d", width, height);

    // The occlusion reads the G-buffer's positions and normals (the same
    // textures the pass binds each frame); the blur keeps its positions.
    TTexture* position = deferred->TargetTexture(TDeferredRendering::Position);
    TTexture* normal = deferred->TargetTexture(TDeferredRendering::Normal);
    // A level without the shaders stops at the pass's first draw, not here.
    TShader* occlusion = FindEffectShader(TEffectShader::AmbientOcclusion);
    SetTexture(occlusion, 0, position);
    SetTexture(occlusion, 2, normal);
    SetTexture(FindEffectShader(TEffectShader::AmbientOcclusionBlur), 1, position);
}

void TEffectsManager::EndManager()
{
    ReleaseAmbientOcclusionTarget();
    ReleaseEffectShaders();
}

void TEffectsManager::OnClusterUnload()
{
    ReleaseEffectShaders();
}

void TEffectsManager::OnDeviceLost()
{
    ReleaseAmbientOcclusionTarget();
}

void TEffectsManager::OnDeviceChanged()
{
    RebuildAmbientOcclusionTarget();
}

void TEffectsManager::OnRenderTargetsCreated()
{
    RebuildAmbientOcclusionTarget();
}
