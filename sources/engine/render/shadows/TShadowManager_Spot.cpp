// The shadow of a point or spot light: the shared caster cache, the
// perspective shadow map and its projection into the masks.
#include "engine/render/shadows/TShadowManager.h"

#include "core/system/TTimer.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/nodes/TNode.h"

#include <cmath>

namespace {

// Straight-line distance in world units. The regather test and the reach test both use it, so
// their limits are plain lengths, not squares.
float Distance(const TVector& a, const TVector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The point light's white borders keep the map's edges unshadowed.
void DrawPointStrips()
{
    // Without a canvas manager the map simply goes without its border. The four strips are each 5%
    // thick, run along the top, bottom, left and right, and overlap in the corners.
    if (!g_CanvasManager)
        return;
    TShader* shader = g_CanvasManager->GetTextureShader(nullptr, 0);
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    const float strips[4][4] = {{0.0f, 0.0f, 1.0f, 0.05f},
                                {0.0f, 0.95f, 1.0f, 1.0f},
                                {0.0f, 0.0f, 0.05f, 1.0f},
                                {0.95f, 0.0f, 1.0f, 1.0f}};
    for (const auto& s : strips)
        g_CanvasManager->DrawImage(s[0], s[1], s[2], s[3], 0.0f, 0.0f, 1.0f, 1.0f, shader, white);
}

} // namespace

TMatrix TShadowManager::SpotProjection(const TLight& light) const
{
    constexpr float Near = 0.2f;
    // The sum is an angle in degrees, since the next step but one converts half of it to radians.
    // A negative cone[1] widens it, while a positive one is clamped to 0 and ignored. The added 3
    // keeps the tangent away from zero when both cone values are 0.
    const float fov = 6565.613f * (light.cone[0] - std::fmin(light.cone[1], 0.0f)) + 3.0f;
    const float farZ = distanceFactor * light.shadowRange;
    // A 90 degree angle gives 1 / tan(45°) = 1. Wider angles give smaller scales, so more of the
    // scene fits the map. Both axes share the value, which makes the frustum square.
    const float scale = 1.0f / std::tan(fov * 0.5f * 3.14159265f / 180.0f);
    TMatrix projection(0.0f);
    projection.m[0] = scale;
    projection.m[5] = scale;
    // Together with m[11] and m[14] this maps depth Near to 0 and depth farZ to 1 after the divide
    // by w, which m[11] sets to the view depth. The mapping needs farZ to be greater than Near.
    projection.m[10] = farZ / (farZ - Near);
    projection.m[11] = 1.0f;
    projection.m[14] = -Near * farZ / (farZ - Near);
    return projection;
}

// The order matters: gather candidates, set the parameters, draw the casters from the light, then
// replace the matrix and project the finished map into the masks.
void TShadowManager::_RenderSpotShadow(TLight& light, int mask)
{
    TLight::SetShadowChannel(shadowCount, &light);
    const TMatrix& world = light.pNode->worldMatrix;
    const TVector position = world.GetRow(3);

    // The shared caster cache.
    const double now = g_Timer ? g_Timer->GetTime() : 0.0;
    const bool firstFrame = !g_Timer || g_Timer->GetUpdateCount() == 0;
    // The cache is keyed by position and age, not by light, so another light within
    // RegatherDistance reuses the list until the interval runs out or regather is set. Without a
    // timer firstFrame holds, and every call gathers anew.
    if (regather || Distance(position, cachePosition) > RegatherDistance || now > nextGatherTime || firstFrame)
    {
        ++cacheGathers;
        nextGatherTime = now + RegatherInterval;
        cache.Clear();
        cachePosition = position;
        const float reach = distanceFactor * light.shadowRange;
        const int sceneCount = g_RenderSceneManager ? g_RenderSceneManager->GetRenderSceneCount() : 0;
        // The size limit is tested in all three loops, so gathering stops as soon as the cache is
        // full. Casters are kept in scene, queue and list order, not by nearness.
        for (int s = 0; s < sceneCount && cache.Count() < MaxCachedCasters; ++s)
        {
            TRenderScene* scene = g_RenderSceneManager->GetRenderScene(s);
            for (int q = 0; q < scene->renderQueueCount && cache.Count() < MaxCachedCasters; ++q)
            {
                TRenderQueue* queue = scene->aRenderQueue[q];
                if (!queue)
                    continue;
                for (TRenderObject* object = queue->lObject.pFirst; object && cache.Count() < MaxCachedCasters;
                     object = object->pNext)
                {
                    if (!object->pNode || !object->pNode->IsEnabled() || !object->CastsShadow())
                        continue;
                    // Reach is measured to the object's origin, not its bounds, so a large object
                    // whose origin lies beyond reach is left out even if part of it is nearer.
                    if (Distance(position, object->pNode->worldMatrix.GetRow(3)) <= reach)
                        cache.Add(object);
                }
            }
        }
    }

    // The shadow camera and the parameter block.
    const TMatrix lightView = TMatrix::InvertRigid(world);
    const TMatrix lightViewProjection = TMatrix::Multiply(lightView, SpotProjection(light));
    _FillLightVectors(light, position);
    TVector* v = g_ShadowParameters.vectors;
    v[2] = light.shadowChannel[mask];
    v[3] = TVector(0.0f, 10000.0f, 10000.0f, 10000.0f);
    v[4] = TVector(light.depthBiasStep, 0.0f, 1.0f / mapWidth, 0.0f);
    // The casters are drawn with this world-to-light matrix. The same field is overwritten for the
    // projection pass below, so drawing has to be finished before that.
    g_ShadowParameters.matrix = lightViewProjection;

    _BindMapTarget();
    // The cache outlives this call, but the visible list is rebuilt for this light's frustum each
    // time. An object without a bounding box cannot be tested and is therefore kept.
    visible.Clear();
    for (int i = 0; i < cache.Count(); ++i)
    {
        TRenderObject* object = cache[i];
        const TBox* box = object->GetBoundingBox();
        if (!box || TBox::IsInFrustum(*box, object->GetNodeOrRoot()->worldMatrix, lightViewProjection))
            visible.Add(object);
    }
    _DrawCasters(visible);
    // The strips come after the casters so that they cover whatever was drawn at the edges, and
    // before EndScene while the map is still being drawn.
    if (light.kind == TLight::KindPoint)
        DrawPointStrips();
    if (g_DeviceManager)
        g_DeviceManager->EndScene();

    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    // The projection pass starts from camera view space: a point goes back to world space, then
    // into the light's clip space, and TextureBias is applied last. Without an active camera the
    // identity leaves the first step out.
    const TMatrix inverseView = camera ? TMatrix::Inverse(camera->view) : TMatrix(1.0f);
    g_ShadowParameters.matrix = TMatrix::Multiply(TMatrix::Multiply(inverseView, lightViewProjection), TextureBias());
    _ProjectionPass();
}

void TShadowManager::_DrawCasters(const DArray<TRenderObject*, 0>& casters)
{
    // The shader for pending imposters must be set before the first Render call, because rendering
    // a caster can queue imposters. Instanced meshes and imposters are flushed after the loop, so
    // that what the casters queued lands in this map and not in a later pass.
    TShader* shader = BufferShader();
    // Imposters the casters queue are drawn into the map with their shadow
    // shader.
    if (g_ImposterManager)
        g_ImposterManager->SetPendingShader(ImposterShader(), 1);
    for (int i = 0; i < casters.Count(); ++i)
        casters[i]->Render(shader);
    if (g_MeshManager)
        g_MeshManager->FlushInstancing();
    if (g_ImposterManager)
        g_ImposterManager->DrawImposters(ImposterShader(), 1);
}
