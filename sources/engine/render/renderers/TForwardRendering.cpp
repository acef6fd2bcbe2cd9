/*
 * Draws a viewport one light at a time, directional lights first and spot lights after them.
 * Render passes step 0 to _DrawViewport, which binds the target, clears, looks up the alpha queue
 * and walks the light list twice. _FillSettings writes each light's values into the shared
 * g_LightSettings, so it has to run before that light's draws. Directional lights go over whole
 * scenes, while spot lights hand LightTest to the scene manager to pick objects. The static
 * instance publishes itself through g_ForwardRenderer, from which the render manager registers it.
 */
#include "engine/render/renderers/TForwardRendering.h"

#include "core/math/TBox.h"
#include "core/math/TMatrix.h"
#include "core/system/TSystemLog.h"
#include "engine/render/scene/LightSettings.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/shadows/TShadowManager.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Degrees = 180.0f / 3.14159265358979f;
// Radii from the object's box: above Large the light must lie inside the
// box, above Huge its reach too; up to Large a sphere around the box decides.
constexpr float RadiusScale = 0.6f;
// A size.w of 20 gives a radius of 12, above Large; a size.w of 200 gives 120, above Huge.
constexpr float Large = 10.0f;
constexpr float Huge = 100.0f;

// The program's forward renderer.
struct TForwardRenderingInstance
{
    TForwardRendering renderer;
    TForwardRenderingInstance() { g_ForwardRenderer = &renderer; }
    ~TForwardRenderingInstance()
    {
        if (g_ForwardRenderer == &renderer)
            g_ForwardRenderer = nullptr;
    }
};

TForwardRenderingInstance s_ForwardRendering;

// The faces count as inside. The point must be in the box's own space, so LightTest first takes it
// through InverseTransformPoint.
bool Inside(const TVector& point, const TBox& box)
{
    return point.x >= box.minimum.x && point.x <= box.maximum.x && point.y >= box.minimum.y &&
           point.y <= box.maximum.y && point.z >= box.minimum.z && point.z <= box.maximum.z;
}

TVector Sub(const TVector& a, const TVector& b)
{
    return TVector(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}

float Length3(const TVector& v)
{
    return std::sqrt(TVector::Dot(v, v));
}

void ClearDevice(int flags)
{
    if (!g_DeviceManager)
        return;
    // Neither caller asks for a colour clear, so the colour is just an argument to fill; depth
    // goes to 1, the far end, and stencil to 0.
    const uint32_t black = 0;
    g_DeviceManager->Clear(flags, &black, 1.0f, 0);
}

} // namespace

int __ForwardRenderingLinkAnchor()
{
    return g_ForwardRenderer == &s_ForwardRendering.renderer;
}

TForwardRendering::TForwardRendering()
{
    name = TName("TForwardRendering");
    enabled = 1;
    supported = 1;
    rendererFlags = 0;
    index = IndexForward;
}

void TForwardRendering::CheckSupport(const TRendererCapabilities* capabilities)
{
    supported = capabilities->pixelShaderVersion >= RequiredPixelShader;
}

void TForwardRendering::RefreshResources()
{
    directionalShader.Release();
    spotShader.Release();
    imposterShader.Release();
}

void TForwardRendering::ClearFrame(int flags, const uint32_t* color)
{
    // The bind comes first because a clear acts on whatever target is bound.
    if (g_RenderManager)
        g_RenderManager->RestoreTarget(1);
    if (g_DeviceManager)
        g_DeviceManager->Clear(flags, color, 1.0f, 0);
}

void TForwardRendering::Render(TViewport* viewport, int step)
{
    if (step == 0 && viewport)
        _DrawViewport(viewport);
    else if (step == 21 && g_RenderManager)
        g_RenderManager->RestoreTarget(1);
}

bool TForwardRendering::IsLightDrawn(const TLight& light)
{
    return light.pNode && light.pNode->IsEnabled() && light.pLightSet && light.pLightSet->IsActive() &&
           light.forwardSkip < 1;
}

void TForwardRendering::_FillSettings(const TLight& light, int number)
{
    // Fill runs first so that the assignments below have the last word on their entries.
    LightSettings::Fill(light);
    // Lighting vector 3 is the light's own only while shadows are on.
    if (!g_ShadowManager || !g_ShadowManager->enabled)
        g_LightSettings[LightSettings::LightingVector3] = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    g_LightSettings[LightSettings::ForwardLightNumber].x = static_cast<float>(number);
}

void TForwardRendering::_DrawViewport(TViewport* viewport)
{
    if (g_RenderManager)
        g_RenderManager->RestoreTarget(1);
    if (viewport->flags & TViewport::FlagClearDepth)
        ClearDevice(TDeviceManager::ClearDepth | TDeviceManager::ClearStencil);
    else
    {
        // The lights draw into the scene the bind above began: the reset
        // forgets the chain but keeps that scene open, so that the draws
        // lie inside it and the next bind ends it before it begins another.
        if (g_RenderManager)
        {
            // ResetChainState zeroes sceneOpen, so the value is carried across the call.
            const int32_t open = g_RenderManager->sceneOpen;
            g_RenderManager->ResetChainState();
            g_RenderManager->sceneOpen = open;
        }
        ClearDevice(TDeviceManager::ClearStencil);
    }

    // Cleared first so that a queue from an earlier viewport cannot linger when there is no scene.
    alphaQueue = nullptr;
    if (g_RenderSceneManager && g_RenderSceneManager->GetRenderSceneCount() > 0)
        alphaQueue = TRenderScene::FindRenderQueue(AlphaBlendQueue, g_RenderSceneManager->GetRenderScene(0));
    if (!g_LightManager)
        return;

    TShader* directional = directionalShader.GetAs<TShader>();
    // Counts the directional lights that pass IsLightDrawn, so skipped lights leave no gap. It
    // advances even when the shader is missing.
    int number = 0;
    for (int i = 0; i < g_LightManager->GetLightCount(); ++i)
    {
        TLight& light = *g_LightManager->GetLight(i);
        if (!IsLightDrawn(light) || light.kind != TLight::KindDirectional)
            continue;
        _FillSettings(light, number++);
        if (directional)
            _DrawDirectional(viewport, directional, light);
    }

    TShader* spot = spotShader.GetAs<TShader>();
    // The count restarts and covers all drawn lights that are not directional. With a spot, a
    // point and a spot light in the list, the spots are drawn as numbers 0 and 2.
    number = 0;
    for (int i = 0; i < g_LightManager->GetLightCount(); ++i)
    {
        TLight& light = *g_LightManager->GetLight(i);
        if (!IsLightDrawn(light) || light.kind == TLight::KindDirectional)
            continue;
        _FillSettings(light, number++);
        if (light.kind == TLight::KindSpot && spot)
            _DrawSpot(viewport, spot, light);
    }
    alphaQueue = nullptr;
}

// Reads nothing from the light itself: its values are already in g_LightSettings, so _FillSettings
// must have run for this light.
void TForwardRendering::_DrawDirectional(TViewport* viewport, TShader* shader, TLight& light)
{
    (void)light;
    // The imposters queued by the scenes' "Normal" queue are drawn with the
    // forward imposter shader when that queue ends.
    TShader* imposter = imposterShader.GetAs<TShader>();
    if (g_ImposterManager && imposter)
        g_ImposterManager->BeginPass(imposter, 0);
    TViewportManager::DrawViewportScenes(viewport, shader);
    if (alphaQueue && g_RenderSceneManager)
        g_RenderSceneManager->__DrawRenderQueue(shader, alphaQueue);
}

void TForwardRendering::_DrawSpot(TViewport* viewport, TShader* shader, TLight& light)
{
    if (!g_RenderSceneManager)
        return;
    // The clamp keeps the loop below within aRenderScene. A count of zero or less means the
    // viewport names no scenes, and all scenes are drawn instead.
    const int scenes = std::clamp(viewport->renderSceneCount, 0, TViewport::MaxRenderScenes);
    if (scenes == 0)
        g_RenderSceneManager->DrawAllScenesTested(shader, LightTest, &light);
    for (int i = 0; i < scenes; ++i)
    {
        // Slots inside the count may be null.
        if (viewport->aRenderScene[i])
            g_RenderSceneManager->DrawSceneTested(viewport->aRenderScene[i], shader, LightTest, &light);
    }
    if (alphaQueue)
        g_RenderSceneManager->DrawQueue(alphaQueue, shader, LightTest, &light);
}

// Returns 1 to draw the object and 0 to leave it out. The early exits run from containment through
// direction and range to the camera, and the cone angle decides last. The data pointer must be a
// TLight, as the cast is unchecked.
int TForwardRendering::LightTest(TRenderObject* object, void* data)
{
    const TLight& light = *static_cast<const TLight*>(data);
    if (!object->pNode || !light.pNode)
        return 0;
    const TBox* box = object->GetBoundingBox();
    // Without a box nothing can be measured, so the object is drawn rather than lost.
    if (!box)
        return 1;
    const TMatrix& objectWorld = object->pNode->worldMatrix;
    const TMatrix& lightWorld = light.pNode->worldMatrix;
    const float reach = light.shadowDistance;
    const float radius = RadiusScale * box->size.w;
    const TVector centre = objectWorld.TransformPoint(box->centre);
    const TVector position = lightWorld.GetRow(3);

    // A light outside a large box is not rejected here; it goes on to the tests below.
    if (radius > Large && Inside(objectWorld.InverseTransformPoint(position), *box))
    {
        if (radius <= Huge)
            return 1;
        const TVector first = lightWorld.GetRow(0);
        const TVector end(position.x + reach * first.x, position.y + reach * first.y, position.z + reach * first.z);
        return Inside(objectWorld.InverseTransformPoint(end), *box) ? 1 : 0;
    }
    const TVector toCentre = Sub(centre, position);
    const float distance = Length3(toCentre);
    // The light is within the sphere, so its direction no longer matters. With radius 6 and
    // distance 4 the object is drawn at once.
    if (radius <= Large && distance < radius)
        return 1;

    const TVector forward = lightWorld.GetRow(2);
    // Measured from the object's origin, not its box centre. An origin exactly level with the
    // light gives 0 and passes.
    if (TVector::Dot(Sub(objectWorld.GetRow(3), position), forward) < 0.0f)
        return 0;
    // The nearest point of the sphere must lie closer than the reach. At distance 30 and radius 6,
    // a reach of 24 rejects the object and 25 lets it through.
    if (distance - radius >= reach)
        return 0;
    // With no active camera the frustum test is skipped and the cone alone decides.
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (camera && TBox::IsInFrustum(*box, objectWorld, camera->viewProjection) == 0)
        return 0;

    const float forwardLength = Length3(forward);
    // Guards the divisions below, by distance and by the length of the forward vector.
    if (distance <= 0.0f || forwardLength <= 0.0f)
        return 1;
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    const float cosine = std::clamp(TVector::Dot(forward, toCentre) / (forwardLength * distance), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * Degrees;
    // The sphere's angular radius widens the cone, so an object counts when its edge reaches in.
    // Radius 6 at distance 6 gives 45 degrees; cone values 30 and 40 add 35, so a centre 70
    // degrees off axis is drawn and one at 80 is not.
    const float spread = std::atan(radius / distance) * Degrees + 0.5f * (light.cone[0] + light.cone[1]);
    return angle < spread ? 1 : 0;
}
