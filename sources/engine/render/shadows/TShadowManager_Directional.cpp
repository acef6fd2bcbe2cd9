// The cascaded shadows of a directional light: the view range up to the
// shadow distance is cut into splits, each with its own orthographic map
// fitted to its casters and projected into the masks before the next split
// is drawn. A split's caster list is kept while neither the camera nor the
// light moves noticeably.
#include "engine/render/shadows/TShadowManager.h"

#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"

#include <algorithm>
#include <cmath>

// Draws one directional light's cascades. _RenderDirectionalShadow picks the split count and
// distances, then for each split boxes the camera's sub-frustum in light space, lets
// _GatherSplitCasters refresh or keep the caster list, and fits an orthographic projection to
// both. It then draws the map and projects it into the masks. g_ShadowParameters and the single
// map are reused by both passes of every split, so the order of writing the matrix, drawing and
// projecting matters. Caster lists stay in aSplit from frame to frame, while boxes and projections
// are worked out anew.
TVariable& __ShadowMapSplitsVariable();

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
// Casters behind the light's box still throw shadows this far.
constexpr float CasterReach = 150.0f;

// Matrices here hold their axes in rows 0 to 2 and the position in row 3. The row is returned
// unscaled, so the dot-product limits below count on unit axes.
TVector Forward(const TMatrix& world)
{
    return world.GetRow(2);
}

void Capture(const char* pass, TShader* shader)
{
    if (g_RenderManager)
        g_RenderManager->__CapturePipelineStep(TName(pass, 1), shader);
}

} // namespace

// Blends logarithmic and even spacing by splitWeight. With near 1, far 100, two splits and weight
// 0.8, the middle is 0.8 * 10 + 0.2 * 50.5 = 18.1. The near distance has to be above 0, as it is
// divided by, and the array needs count + 1 places.
void TShadowManager::_ComputeSplits(float* distances, int count, float nearDistance, float farDistance)
{
    const float weight = g_ShadowManager ? g_ShadowManager->splitWeight : 0.8f;
    distances[0] = nearDistance;
    // The ends are stored exactly, not computed, so rounding opens no gap at either end of the
    // range.
    distances[count] = farDistance;
    for (int i = 1; i < count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        distances[i] = weight * nearDistance * std::pow(farDistance / nearDistance, t) +
                       (1.0f - weight) * (nearDistance + (farDistance - nearDistance) * t);
    }
}

void TShadowManager::_GetSplitCorners(const TCamera& camera, TVector* corners, float nearDistance, float farDistance)
{
    const TVector position = camera.world.GetRow(3);
    const TVector forward = TVector::Normalized(Forward(camera.world));
    // Looking straight up or down there is no side to the world's up: the
    // camera's own side axis stands in.
    TVector side = TVector::Cross(forward, TVector(0.0f, 1.0f, 0.0f));
    if (TVector::Length(side) < 1.0e-4f)
        side = camera.world.GetRow(0);
    const TVector right = TVector::Normalized(side);
    const TVector up = TVector::Normalized(TVector::Cross(right, forward));
    // Two degrees are added to the vertical angle, making the box slightly larger than the view.
    // For 58 degrees the tangent is that of 30, about 0.577, so at distance 10 the half height is
    // 5.77.
    const float tangent = std::tan((camera.verticalAngle + 2.0f) * 0.5f * DegreesToRadians);
    // A vertical angle of 0 would divide by zero; the frustum is then taken as square.
    const float aspect = camera.verticalAngle != 0.0f ? camera.horizontalAngle / camera.verticalAngle : 1.0f;
    const float distances[2] = {nearDistance, farDistance};
    int k = 0;
    for (float d : distances)
    {
        const float halfHeight = d * tangent;
        const float halfWidth = halfHeight * aspect;
        const TVector centre = TVector::Add(position, TVector::Multiply(forward, d));
        for (int sy = -1; sy <= 1; sy += 2)
        {
            for (int sx = -1; sx <= 1; sx += 2)
            {
                // Corners 0 to 3 lie at the near distance and 4 to 7 at the far one. Both signs of
                // each axis are used and the caller just boxes the points, so it does not matter
                // which way right points.
                TVector corner = TVector::Add(centre, TVector::Multiply(right, halfWidth * static_cast<float>(sx)));
                corner = TVector::Add(corner, TVector::Multiply(up, halfHeight * static_cast<float>(sy)));
                corner.w = 1.0f;
                corners[k++] = corner;
            }
        }
    }
}

int TShadowManager::_IsCasterVisible(const TMatrix& lightWorld, const TMatrix& viewProjection, const TBox& box,
                                     const TMatrix& world)
{
    // The box in the light's orientation, stretched away from the light.
    const TMatrix toLight = TMatrix::Multiply(world, TMatrix::InvertRigid(lightWorld));
    TBox lightBox{};
    TBox::Transform(toLight, box, lightBox);
    // Light travels along +z here, so the box is lengthened the way its shadow falls: z 10 to 20
    // becomes 10 to 170. A caster outside the view is thus kept when its shadow may reach into it.
    lightBox.maximum.z += CasterReach;
    lightBox.Update();
    return TBox::IsInFrustum(lightBox, lightWorld, viewProjection);
}

void TShadowManager::_GatherSplitCasters(const TCamera& camera, TSplit& split, const TLight& light,
                                         const TVector& minimum, const TVector& maximum, float nearDistance,
                                         float farDistance)
{
    const TMatrix& lightWorld = light.pNode->worldMatrix;
    const TVector cameraPosition = camera.world.GetRow(3);
    const TVector cameraForward = Forward(camera.world);
    const TVector lightPosition = lightWorld.GetRow(3);
    const TVector lightForward = Forward(lightWorld);
    // The comparison is with the state at the last gather, not the last frame, so slow movement
    // adds up: a camera moving 0.3 a frame triggers a gather on the fourth frame, at 1.2. A dot of
    // 0.98 allows the camera a turn of about 11 degrees, and 0.9999 allows the light about 0.8.
    if (split.valid && TVector::Distance(cameraPosition, split.cameraPosition) <= 1.0f &&
        TVector::Dot(cameraForward, split.cameraForward) >= 0.98f &&
        TVector::Distance(lightPosition, split.lightPosition) <= 1.0f &&
        TVector::Dot(lightForward, split.lightForward) >= 0.9999f)
        return;

    ++splitGathers;
    split.valid = 1;
    split.cameraWorld = camera.world;
    split.cameraPosition = cameraPosition;
    split.cameraForward = cameraForward;
    split.lightWorld = lightWorld;
    split.lightPosition = lightPosition;
    split.lightForward = lightForward;
    TMatrix projection = camera.projection;
    // Replaces the camera's depth range with the split's, mapping near to 0 and far to 1. For 10
    // to 50 the terms are 1.25 and -12.5: depth 10 gives 0, and depth 50 gives 50 / 50 = 1.
    projection.m[10] = farDistance / (farDistance - nearDistance);
    projection.m[14] = -nearDistance * farDistance / (farDistance - nearDistance);
    split.cameraViewProjection = TMatrix::Multiply(camera.view, projection);
    split.casters.Clear();
    split.bounds = TBox{};

    const TMatrix lightView = TMatrix::InvertRigid(lightWorld);
    const float reach = light.shadowRange * distanceFactor;
    const int sceneCount = g_RenderSceneManager ? g_RenderSceneManager->GetRenderSceneCount() : 0;
    for (int s = 0; s < sceneCount; ++s)
    {
        TRenderScene* scene = g_RenderSceneManager->GetRenderScene(s);
        for (int q = 0; q < scene->renderQueueCount; ++q)
        {
            const TRenderQueue* queue = scene->aRenderQueue[q];
            // A missing queue counts as an empty one.
            for (TRenderObject* object = queue ? queue->lObject.pFirst : nullptr; object; object = object->pNext)
            {
                const TNode* node = object->GetNodeOrRoot();
                if (!node->IsEnabled() || !object->CastsShadow())
                    continue;
                const TMatrix& world = node->worldMatrix;
                const TBox* box = object->GetBoundingBox();
                // An object without a box is treated as a point at its node's origin with radius
                // 0, and skips the visibility test below.
                const TVector centre = world.TransformPoint(box ? box->centre : TVector(0.0f, 0.0f, 0.0f));
                const float diagonal = box ? TVector::Length(box->size) : 0.0f;
                // The length of the first axis stands for the node's scale. A box with diagonal 3
                // under scale 2 gets a radius of 3.
                const float radius = TVector::Length(world.GetRow(0)) * diagonal * 0.5f;
                if (std::max(0.0f, TVector::Distance(cameraPosition, centre) - diagonal) > reach)
                    continue;
                const TVector c = lightView.TransformPoint(centre);
                // There is no test against minimum.z: an object between the light and the split
                // lies outside the split's box yet still throws its shadow into it.
                if (c.x + radius < minimum.x || c.x - radius > maximum.x || c.y + radius < minimum.y ||
                    c.y - radius > maximum.y || c.z - radius > maximum.z)
                    continue;
                if (box && !_IsCasterVisible(lightWorld, split.cameraViewProjection, *box, world))
                    continue;
                // Both ends of the sphere's box are added, so the bounds enclose the caster whole.
                // They are in light space, where the caller cuts them against the split's box.
                split.bounds.AddPoint(TVector(c.x + radius, c.y + radius, c.z + radius));
                split.bounds.AddPoint(TVector(c.x - radius, c.y - radius, c.z - radius));
                split.casters.Add(object);
            }
        }
    }
    split.bounds.Update();
}

void TShadowManager::_RenderDirectionalShadow(TLight& light, int mask)
{
    // Done before the camera check and before v[2] below, which reads the light's shadowChannel.
    TLight::SetShadowChannel(shadowCount, &light);
    TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera)
        return;

    int count = __ShadowMapSplitsVariable().GetValue().ToInt();
    if (count == 0)
        count = light.splitCount;
    // Keeps the count within aSplit and the distance array: 9 becomes 4, and a negative number
    // becomes 1.
    count = std::clamp(count, 1, MaxSplits);
    const float reach = distanceFactor * light.shadowRange;
    const float fadeStart = reach * light.fadeFraction;
    float d[MaxSplits + 1];
    // The splits end at the nearer of the far clip and the reach. With a far clip of 1000, a range
    // of 200 and a factor of 1 they end at 200; a fadeFraction of 0.8 puts fadeStart at 160.
    _ComputeSplits(d, count, camera->nearClip, std::min(camera->farClip, reach));

    const TMatrix& lightWorld = light.pNode->worldMatrix;
    const TMatrix lightView = TMatrix::InvertRigid(lightWorld);
    // Moves the light's position back against its direction by shadowDistance, for the shader
    // vectors alone; the maps use the node's own matrix.
    const TVector back = TVector::Subtract(lightWorld.GetRow(3),
                                           TVector::Multiply(Forward(lightWorld), light.shadowDistance));
    _FillLightVectors(light, back);
    TVector* v = g_ShadowParameters.vectors;
    v[2] = light.shadowChannel[mask];
    if (g_CanvasManager)
        g_CanvasManager->SetApertureSize(mapWidth, mapHeight, 0);

    // The spare camera stands at the light while a split's map is drawn;
    // its node goes back where it was after each map.
    TCamera* spare = g_CameraManager->GetCameraCount() > 0 ? g_CameraManager->GetCameras() : nullptr;
    TNode* spareNode = spare ? spare->pNode : nullptr;
    // The local matrix is saved, as restoreSpare puts the node back through SetLocalTransform.
    const TMatrix spareLocal = spareNode ? spareNode->localMatrix : TMatrix(1.0f);
    // The node is updated before the camera's matrices, which follow from it. The lambda follows
    // spareNode unchecked, so it is called just where both pointers are set.
    auto restoreSpare = [&] {
        spareNode->SetLocalTransform(spareLocal, TName());
        spareNode->UpdateTransform(TName());
        spare->UpdateMatrices();
        g_CameraManager->SetActiveCamera(camera);
    };

    // Copied before the loop, since the spare camera moved inside it may be this very camera.
    const TMatrix cameraWorld = TMatrix::Inverse(camera->view);
    for (int i = 0; i < count; ++i)
    {
        // The bias grows with the split number: a step of 0.001 gives 0.001 for the first split
        // and 0.002 for the second. The third value is the width of one texel, 1/512 for a map 512
        // wide.
        v[4] = TVector(static_cast<float>(i + 1) * light.depthBiasStep, 0.0f, 1.0f / mapWidth, 0.0f);
        v[3] = TVector(d[i], d[i + 1], fadeStart, reach);

        TVector corners[8];
        _GetSplitCorners(*camera, corners, d[i], d[i + 1]);
        TBox splitBox{};
        for (const TVector& corner : corners)
            splitBox.AddPoint(lightView.TransformPoint(corner));
        TSplit& split = aSplit[i];
        _GatherSplitCasters(*camera, split, light, splitBox.minimum, splitBox.maximum, d[i], d[i + 1]);
        // With nothing to cast, neither the map nor the projection is drawn, and the masks keep
        // what they hold for this range.
        if (split.casters.Count() == 0)
            continue;

        TBox ortho{};
        // Sideways the map covers just the overlap of casters and split: casters from -5 to 40 and
        // a split from -20 to 20 give -5 to 20. In depth it starts at the nearest caster, so
        // casters in front of the split are drawn too, and ends at the split's far side.
        ortho.AddPoint(TVector(std::max(split.bounds.minimum.x, splitBox.minimum.x),
                               std::max(split.bounds.minimum.y, splitBox.minimum.y), split.bounds.minimum.z));
        ortho.AddPoint(TVector(std::min(split.bounds.maximum.x, splitBox.maximum.x),
                               std::min(split.bounds.maximum.y, splitBox.maximum.y), splitBox.maximum.z));
        ortho.Update();
        TMatrix projection;
        projection.SetOrthoLH(ortho);
        const TMatrix lightViewProjection = TMatrix::Multiply(lightView, projection);
        // Reads left to right: view space to world, to the light's clip space, to texture
        // coordinates. The projection pass can so go from a view-space position straight to a
        // place in the map.
        const TMatrix projectionPass =
            TMatrix::Multiply(TMatrix::Multiply(cameraWorld, lightViewProjection), TextureBias());

        if (spare && spareNode)
        {
            g_CameraManager->pActiveCamera = spare;
            spareNode->SetWorldTransform(lightWorld, TName());
            spareNode->UpdateTransform(TName());
            spare->UpdateMatrices();
        }

        // Set before _DrawCasters because the plug-in reads it while shader parameters are
        // applied.
        g_ShadowParameters.matrix = lightViewProjection;
        _BindMapTarget();
        _DrawCasters(split.casters);
        char pass[64];
        snprintf(pass, sizeof(pass), "Directional shadow buffer (split %d)", i);
        Capture(pass, BufferShader());
        // Closes the scene that _BindMapTarget began, before the masks are bound as targets.
        if (g_DeviceManager)
            g_DeviceManager->EndScene();
        // The spare camera may be the one being rendered (camera 0 is the
        // main camera when no other is chosen): it goes back before the
        // projection and the next split read it.
        if (spare && spareNode)
            restoreSpare();

        // Replaces the light's matrix now that the map is finished; the full-screen quad below
        // needs this one.
        g_ShadowParameters.matrix = projectionPass;
        _BindMasks();
        if (g_DeviceManager)
            g_DeviceManager->BeginScene();
        if (g_CanvasManager)
        {
            g_CanvasManager->ResetAperture();
            g_CanvasManager->DrawFullScreenQuad(ProjectionShader(), TColor(1.0f, 1.0f, 1.0f, 1.0f));
        }
        Capture("Directional shadow projection", ProjectionShader());
        if (g_DeviceManager)
            g_DeviceManager->EndScene();
    }

    // The rest of the view range, beyond the last split that drew, takes no
    // shadow: its projection would add nothing to the masks (full visibility,
    // blended by adding), so no full-screen pass is drawn for it.
    if (g_CanvasManager)
        g_CanvasManager->ResetAperture();
}
