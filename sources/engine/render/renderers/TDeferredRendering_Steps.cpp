// The deferred renderer's steps: the G-buffers, the light passes and the
// combines, and the shadow masks the light passes read. Before each G-buffer
// pass the imposter manager draws what it holds with the imposter shader and
// takes it as the shader of the imposters the pass queues.
#include "engine/render/renderers/TDeferredRendering.h"

#include "core/math/TColor.h"
#include "core/math/TMatrix.h"
#include "core/system/TTimer.h"
#include "engine/render/scene/LightSettings.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/decals/TDecalManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr TColor White(1.0f, 1.0f, 1.0f, 1.0f);
constexpr TName One{NameHash("1")};
constexpr TName AlphaPass{NameHash("DAlphaBlendAlphaPass")};
constexpr TName AlphaCombine{NameHash("DAlphaBlendAlphaCombine")};
constexpr TName Transparent{NameHash("DTransparent")};
constexpr TName PositionOutput{NameHash("DPositionOutput")};
constexpr TName LightReplace{NameHash("DLightReplace")};
constexpr TName LitSun{NameHash("DLitSun")};
constexpr TName Background{NameHash("DBackground")};

// The chain's pipeline entries (target index + 1).
constexpr int EntryTemp1 = 4;
constexpr int EntryTemp2 = 5;
constexpr int EntryTemp3 = 6;

// Uncleared: each combine first copies a whole picture over the target.
constexpr int ChainFlags = TRenderManager::TargetDepth;

void SetDefine(TShader* shader, TName define)
{
    if (shader)
        shader->SetDefine(define, One);
}

void RemoveDefine(TShader* shader, TName define)
{
    if (shader)
        shader->RemoveDefine(define);
}

void SetTexture(TShader* shader, int slot, TTexture* texture)
{
    if (shader)
        shader->SetTexture(slot, texture);
}

bool ShadowsEnabled()
{
    return g_ShadowManager && g_ShadowManager->enabled;
}

void BeginImposters(TShader* imposter)
{
    if (imposter && g_ImposterManager)
        g_ImposterManager->BeginPass(imposter, 0);
}

bool IsLit(const TLight& light)
{
    return light.pNode && light.pNode->IsEnabled() && light.pLightSet && light.pLightSet->IsActive();
}

// A rectangle of the screen in pixels.
struct TLightRect
{
    float left, top, right, bottom;
};

// The pixels a point or spot light can reach: the box around the sphere of
// its range, seen by the active camera, a pixel wider each way. The light's
// shader discards every position at or beyond its range, and each pixel's
// position lies on its own view ray, so a pixel outside draws nothing; a
// light without a range reaches none. False when the light may reach every
// pixel (no camera or device, the box reaching behind the camera).
bool LightScreenRect(const TLight& light, TLightRect& rect)
{
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    const float range = light.lighting[0].x;
    if (range <= 0.0f)
    {
        rect = TLightRect{0.0f, 0.0f, 0.0f, 0.0f};
        return true;
    }
    // A NaN range passes the test above; the shader's cut-off compares false
    // against it and keeps no pixel out.
    if (!camera || !g_DeviceManager || std::isnan(range))
        return false;
    constexpr float Margin = 1.0f;
    constexpr float NearestW = 1e-3f;
    const float width = static_cast<float>(g_DeviceManager->GetWidth());
    const float height = static_cast<float>(g_DeviceManager->GetHeight());
    const float* m = camera->viewProjection.m;
    const TVector centre = light.pNode->worldMatrix.GetRow(3);
    constexpr float Far = std::numeric_limits<float>::max();
    rect = TLightRect{Far, Far, -Far, -Far};
    for (int corner = 0; corner < 8; ++corner)
    {
        const float x = centre.x + ((corner & 1) ? range : -range);
        const float y = centre.y + ((corner & 2) ? range : -range);
        const float z = centre.z + ((corner & 4) ? range : -range);
        const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
        if (!(w > NearestW))
            return false;
        const float sx = ((x * m[0] + y * m[4] + z * m[8] + m[12]) / w + 1.0f) * 0.5f * width;
        const float sy = (1.0f - (x * m[1] + y * m[5] + z * m[9] + m[13]) / w) * 0.5f * height;
        rect.left = std::min(rect.left, sx);
        rect.right = std::max(rect.right, sx);
        rect.top = std::min(rect.top, sy);
        rect.bottom = std::max(rect.bottom, sy);
    }
    rect.left = std::max(std::floor(rect.left) - Margin, 0.0f);
    rect.top = std::max(std::floor(rect.top) - Margin, 0.0f);
    rect.right = std::min(std::ceil(rect.right) + Margin, width);
    rect.bottom = std::min(std::ceil(rect.bottom) + Margin, height);
    return true;
}

} // namespace

void TDeferredRendering::InternNames()
{
    for (const char* text : {"1", "DAlphaBlendAlphaPass", "DAlphaBlendAlphaCombine", "DAlphaBlendAlphaCombine2",
                             "DTransparent", "DPositionOutput", "DLightReplace", "DLitSun", "DBackground",
                             "Alpha blend"})
        TName(text, 1);
}

void TDeferredRendering::Render(TViewport* viewport, int step)
{
    // Without its targets (no device yet, disabled) the renderer draws
    // nothing.
    if (!HasTargets() || !g_RenderManager)
        return;
    switch (step)
    {
    case 0:
        _RenderGBuffer(viewport);
        break;
    case 1:
        _RenderOpaqueLighting();
        break;
    case 20:
        _RenderTransparentGBuffer();
        break;
    case 21:
        _RenderTransparentLighting();
        break;
    default:
        break;
    }
}

void TDeferredRendering::_RenderGBuffer(TViewport* viewport)
{
    _ResetChain();
    TShader* gbuffer = gbufferShader.GetAs<TShader>();
    _ClearBackground(gbuffer && g_CanvasManager);
    _Bind(_AlbedoTarget(), Position, Normal, -1,
          TRenderManager::TargetDepth | TRenderManager::TargetClearDepth | TRenderManager::TargetClearStencil);
    TShader* imposter = imposterShader.GetAs<TShader>();
    // The sun chosen at BeginFrame: "Temp3" was bound and cleared for it,
    // so the same light lights it even if the lights changed since.
    TLight* sun = gbufferSun;
    if (sun)
    {
        _FillLightSettings(*sun, 0, 0, ShadowsEnabled());
        SetDefine(gbuffer, LitSun);
        SetDefine(imposter, LitSun);
    }
    BeginImposters(imposter);
    if (viewport && gbuffer)
        TViewportManager::DrawViewportScenes(viewport, gbuffer);
    _Capture("G-Buffer create (opaque)", gbuffer);
    if (sun)
    {
        RemoveDefine(gbuffer, LitSun);
        RemoveDefine(imposter, LitSun);
    }
    _FillBackground(gbuffer);
}

void TDeferredRendering::_ClearBackground(bool quadFollows)
{
    if (!backgroundPending || (backgroundAsked && quadFollows))
        return;
    backgroundPending = false;
    _Bind(Position, -1, -1, -1, TRenderManager::TargetClearColor, 0x00FFFFFFu);
    if (backgroundAsked)
        _Bind(_AlbedoTarget(), -1, -1, -1, TRenderManager::TargetDepth | TRenderManager::TargetClearColor,
              backgroundColor);
}

void TDeferredRendering::_FillBackground(TShader* gbuffer)
{
    if (!backgroundPending)
        return;
    backgroundPending = false;
    SetDefine(gbuffer, Background);
    g_CanvasManager->DrawFullScreenQuad(gbuffer, TColor::FromARGB(backgroundColor));
    _Capture("G-Buffer background", gbuffer);
    RemoveDefine(gbuffer, Background);
}

void TDeferredRendering::_RenderOpaqueLighting()
{
    // A frame without a G-buffer step still lights a cleared one.
    _ClearBackground(false);
    TShader* gbuffer = gbufferShader.GetAs<TShader>();
    TShader* imposter = imposterShader.GetAs<TShader>();
    TShader* combine = combineShader.GetAs<TShader>();

    // The A-buffer: the alpha-blended objects into "Temp2", blended over
    // "Color". An empty one would blend nothing.
    if (_HasTransparency())
    {
        _Bind(Temp2, -1, -1, -1, TRenderManager::TargetDepth | TRenderManager::TargetClearColor);
        SetDefine(gbuffer, AlphaPass);
        SetDefine(imposter, AlphaPass);
        BeginImposters(imposter);
        if (gbuffer && g_RenderSceneManager)
            g_RenderSceneManager->__DrawRenderQueue(gbuffer, pAlphaQueue);
        _Capture("A-Buffer create", gbuffer);
        RemoveDefine(gbuffer, AlphaPass);
        RemoveDefine(imposter, AlphaPass);

        _Bind(Color, -1, -1, -1, 0);
        SetDefine(combine, AlphaCombine);
        SetTexture(combine, SlotColor, TargetTexture(Temp2));
        _DrawQuad(combine);
        _Capture("Alpha blend combine", combine);
        RemoveDefine(combine, AlphaCombine);
    }

    if (ShadowsEnabled())
        _RenderShadowPositions();
    if (gbufferSun)
        return _StartChainAtLitGBuffer();
    TLight* lone = _LoneUnshadowedSun();
    if (!lone)
    {
        _Bind(Temp2, -1, -1, -1, TRenderManager::TargetDepth);
        _LightPass(0);
    }

    g_RenderManager->chainA = EntryTemp3;
    g_RenderManager->chainB = EntryTemp2;
    _ResetChain();
    g_RenderManager->SwapPipelineTarget(ChainFlags);
    if (lone)
        return _DrawLitCombine(*lone);
    SetTexture(combine, SlotColor, TargetTexture(Color));
    SetTexture(combine, SlotLight, TargetTexture(Temp2));
    // "Color" where the G-buffer drew nothing, the lit albedo where it drew:
    // one pass, told apart by the positions.
    SetTexture(combine, SlotCovered, TargetTexture(Position));
    _DrawQuad(combine);
    _Capture("Opaque combine", combine);
    SetTexture(combine, SlotLight, nullptr);
    SetTexture(combine, SlotCovered, nullptr);
}

void TDeferredRendering::_StartChainAtLitGBuffer()
{
    // "Temp3" holds the lit opaque picture, as the combine leaves it.
    g_RenderManager->chainA = EntryTemp3;
    g_RenderManager->chainB = EntryTemp2;
    _ResetChain();
    g_RenderManager->SwapPipelineTarget(ChainFlags);
}

TLight* TDeferredRendering::_LoneLitLight() const
{
    TLight* lone = nullptr;
    for (int i = 0; g_LightManager && i < g_LightManager->GetLightCount(); ++i)
    {
        TLight* light = g_LightManager->GetLight(i);
        if (!IsLit(*light))
            continue;
        if (lone)
            return nullptr;
        lone = light;
    }
    return lone;
}

TLight* TDeferredRendering::_GBufferSun() const
{
    TLight* sun = _LoneLitLight();
    if (!sun || sun->kind != TLight::KindDirectional || sun->pProjection)
        return nullptr;
    // Its shadow is projected after the G-buffer; the A-buffer and decals
    // change the albedo after it.
    if ((ShadowsEnabled() && sun->castsShadow) || _HasTransparency() ||
        (g_DecalManager && g_DecalManager->HasDecalsToDraw()))
        return nullptr;
    return sun;
}

TLight* TDeferredRendering::_LoneUnshadowedSun() const
{
    TLight* lone = _LoneLitLight();
    if (!lone || lone->kind != TLight::KindDirectional)
        return nullptr;
    // A projected shadow is read from its mask by the light pass.
    if (ShadowsEnabled() && g_ShadowManager->GetProjectedMask(0))
        return nullptr;
    return lone;
}

void TDeferredRendering::_DrawLitCombine(TLight& light)
{
    // The light's shader with the albedo in its slot lights the albedo
    // itself, and keeps "Color" where the G-buffer drew nothing: the light
    // target is neither written nor read.
    TShader* shader = directionalShader.GetAs<TShader>();
    SetTexture(shader, SlotShadowMask, nullptr);
    SetTexture(shader, SlotNormal, TargetTexture(Normal));
    SetTexture(shader, SlotAlbedo, TargetTexture(Color));
    _DrawLight(light, 0, 0, ShadowsEnabled());
    _Capture("Opaque combine", shader);
    SetTexture(shader, SlotAlbedo, nullptr);
}

void TDeferredRendering::_RenderShadowPositions()
{
    // "Temp3" takes the positions the shadows are projected on: the opaque
    // ones, then the transparent objects' over them. Without transparent
    // objects it would be a copy of "Position", which the shadows read
    // instead.
    const bool transparent = _HasTransparency();
    if (transparent)
    {
        _Bind(Temp3, -1, -1, -1, TRenderManager::TargetDepth);
        _DrawTarget(Position);
        TShader* gbuffer = gbufferShader.GetAs<TShader>();
        TShader* imposter = imposterShader.GetAs<TShader>();
        SetDefine(gbuffer, PositionOutput);
        SetDefine(imposter, PositionOutput);
        BeginImposters(imposter);
        if (gbuffer && g_RenderSceneManager)
            g_RenderSceneManager->__DrawRenderQueue(gbuffer, pAlphaQueue);
        _Capture("Render transparency position", gbuffer);
        RemoveDefine(gbuffer, PositionOutput);
        RemoveDefine(imposter, PositionOutput);
    }
    // The shadow passes bind their own targets; the chain starts afresh.
    _ResetChain();
    g_ShadowManager->RenderShadows(transparent);
}

void TDeferredRendering::_RenderTransparentGBuffer()
{
    if (!_HasTransparency())
        return;
    TShader* gbuffer = gbufferShader.GetAs<TShader>();
    TShader* imposter = imposterShader.GetAs<TShader>();

    // The second alpha combine writes no colour ("Temp3" already holds the
    // A-buffer's tint): it is not drawn. The transparent surfaces mark the
    // stencil, which the transparency combine covers.
    _ResetChain();
    _Bind(Color, Position, Normal, -1, TRenderManager::TargetDepth | TRenderManager::TargetClearStencil);
    SetDefine(gbuffer, Transparent);
    SetDefine(imposter, Transparent);
    BeginImposters(imposter);
    if (gbuffer && g_RenderSceneManager)
        g_RenderSceneManager->__DrawRenderQueue(gbuffer, pAlphaQueue);
    _Capture("G-Buffer create (transparent)", gbuffer);
    RemoveDefine(gbuffer, Transparent);
    RemoveDefine(imposter, Transparent);
}

void TDeferredRendering::_RenderTransparentLighting()
{
    if (!_HasTransparency())
        return;
    TShader* combine = combineShader.GetAs<TShader>();

    _Bind(Temp2, -1, -1, -1, TRenderManager::TargetDepth);
    _LightPass(1);

    g_RenderManager->chainA = EntryTemp1;
    g_RenderManager->chainB = EntryTemp2;
    _ResetChain();
    g_RenderManager->SwapPipelineTarget(ChainFlags);
    SetDefine(combine, Transparent);
    SetTexture(combine, SlotColor, TargetTexture(Color));
    SetTexture(combine, SlotLight, TargetTexture(Temp2));
    SetTexture(combine, SlotOpaque, TargetTexture(Temp3));
    _DrawTarget(Temp3);
    _DrawQuad(combine);
    _Capture("Transparency combine", combine);
    RemoveDefine(combine, Transparent);
    SetTexture(combine, SlotLight, nullptr);
    SetTexture(combine, SlotOpaque, nullptr);
}

void TDeferredRendering::_LightPass(int mask)
{
    // A first light drawn over the whole screen replaces the target's old
    // values where the light reaches; the combines read none elsewhere.
    // Without one the lights add up from black.
    const TLight* first = _FirstLitLight();
    const bool replace = first && first->kind == TLight::KindDirectional;
    if (g_DeviceManager && !replace)
    {
        const uint32_t black = 0;
        g_DeviceManager->Clear(TDeviceManager::ClearColor, &black, 1.0f, 0);
    }
    TTexture* normal = TargetTexture(Normal);
    // Masks no shadow was projected into would leave every light whole.
    TRenderTarget* maskTarget = ShadowsEnabled() ? g_ShadowManager->GetProjectedMask(mask) : nullptr;
    TTexture* maskTexture = maskTarget ? maskTarget->GetTexture() : nullptr;
    for (TClusterReference* reference : {&directionalShader, &pointShader, &spotShader})
    {
        TShader* shader = reference->GetAs<TShader>();
        SetTexture(shader, SlotShadowMask, maskTexture);
        SetTexture(shader, SlotNormal, normal);
    }
    if (!g_LightManager)
        return;

    int number = 0;
    int directionalCount = 0;
    int shadowCasting = 0;
    for (int i = 0; i < g_LightManager->GetLightCount(); ++i)
    {
        TLight& light = *g_LightManager->GetLight(i);
        if (!IsLit(light))
            continue;
        if (light.castsShadow)
            ++shadowCasting;
        const bool shadowed = ShadowsEnabled() && shadowCasting <= TShadowManager::MaxShadows;
        TShader* directional = replace && &light == first ? directionalShader.GetAs<TShader>() : nullptr;
        SetDefine(directional, LightReplace);
        _DrawLight(light, number++, directionalCount, shadowed);
        RemoveDefine(directional, LightReplace);
        if (light.kind == TLight::KindDirectional)
            ++directionalCount;
    }
}

void TDeferredRendering::_FillLightSettings(TLight& light, int number, int directionalCount, bool shadowed)
{
    LightSettings::Fill(light);
    TVector* block = g_LightSettings;
    if (!shadowed)
        block[LightSettings::LightingVector3].x = 0.0f;
    const TMatrix inverse = TMatrix::InvertRigid(light.pNode->worldMatrix);
    for (int row = 0; row < 4; ++row)
        block[LightSettings::InverseWorld + row] = inverse.GetRow(row);
    const float time = g_Timer ? g_Timer->GetGameTime() : 0.0f;
    block[LightSettings::PassVector] =
        TVector(static_cast<float>(number), static_cast<float>(directionalCount), time, time);
}

void TDeferredRendering::_DrawLight(TLight& light, int number, int directionalCount, bool shadowed)
{
    _FillLightSettings(light, number, directionalCount, shadowed);
    if (light.pProjection)
        light.pProjection->Request();

    switch (light.kind)
    {
    case TLight::KindDirectional:
    {
        TShader* shader = directionalShader.GetAs<TShader>();
        SetTexture(shader, SlotProjection, light.pProjection);
        _DrawQuad(shader);
        _Capture("Lighting (directional light)", shader);
        break;
    }
    case TLight::KindPoint:
        _DrawLightQuad(pointShader.GetAs<TShader>(), light);
        break;
    case TLight::KindSpot:
    {
        TShader* shader = spotShader.GetAs<TShader>();
        SetTexture(shader, SlotProjection, light.pProjection);
        _DrawLightQuad(shader, light);
        _Capture("Lighting (spot light)", shader);
        break;
    }
    default:
        break;
    }
}

const TLight* TDeferredRendering::_FirstLitLight() const
{
    for (int i = 0; g_LightManager && i < g_LightManager->GetLightCount(); ++i)
    {
        if (IsLit(*g_LightManager->GetLight(i)))
            return g_LightManager->GetLight(i);
    }
    return nullptr;
}

bool TDeferredRendering::_HasTransparency() const
{
    return pAlphaQueue && pAlphaQueue->lObject.pFirst;
}

void TDeferredRendering::_Bind(int target, int second, int third, int fourth, int flags, uint32_t clearColor)
{
    auto at = [this](int index) { return index >= 0 ? aTarget[index] : nullptr; };
    g_RenderManager->SetTarget(aTarget[target], at(second), at(third), at(fourth), &clearColor, flags);
}

void TDeferredRendering::_ResetChain()
{
    // The reset forgets the open scene; end it, so the next bind does not
    // begin a second one.
    if (g_RenderManager->sceneOpen && g_DeviceManager)
        g_DeviceManager->EndScene();
    g_RenderManager->ResetChainState();
}

void TDeferredRendering::_Capture(const char* pass, TShader* shader)
{
    g_RenderManager->__CapturePipelineStep(TName(pass), shader);
}

void TDeferredRendering::_DrawQuad(TShader* shader)
{
    if (shader && g_CanvasManager)
        g_CanvasManager->DrawFullScreenQuad(shader, White);
}

void TDeferredRendering::_DrawLightQuad(TShader* shader, const TLight& light)
{
    TLightRect rect{};
    if (!shader || !g_CanvasManager || !LightScreenRect(light, rect))
        return _DrawQuad(shader);
    // Off the screen, or no range: nothing to light.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const float width = static_cast<float>(g_DeviceManager->GetWidth());
    const float height = static_cast<float>(g_DeviceManager->GetHeight());
    if (rect.left <= 0.0f && rect.top <= 0.0f && rect.right >= width && rect.bottom >= height)
        return _DrawQuad(shader);
    // The canvas places images in aperture units; the texture coordinates
    // are the screen's, so each pixel reads its own texels as under the
    // full-screen quad.
    const float x = g_CanvasManager->GetApertureWidth() / width;
    const float y = g_CanvasManager->GetApertureHeight() / height;
    g_CanvasManager->DrawImage(rect.left * x, rect.top * y, rect.right * x, rect.bottom * y, rect.left / width,
                               rect.top / height, rect.right / width, rect.bottom / height, shader, White);
}

void TDeferredRendering::_DrawTarget(int target)
{
    if (!g_CanvasManager)
        return;
    TShader* shader = g_CanvasManager->GetTextureShader(TargetTexture(target), TRenderManager::CanvasDefaultKind);
    g_CanvasManager->DrawFullScreenQuad(shader, White);
}
