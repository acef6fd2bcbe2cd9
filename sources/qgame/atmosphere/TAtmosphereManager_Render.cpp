// Drawing the skies: dome, stars, sun, clouds and sky elements, before the
// scene.
#include "qgame/atmosphere/TAtmosphereManager.h"

#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/renderers/TDeferredRendering.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/AtmosphereParameters.h"

namespace {

void PutTexture(TShader* shader, int slot, TTexture* texture)
{
    if (shader)
        shader->SetTexture(slot, texture);
}

} // namespace

void TAtmosphereManager::RenderManager()
{
    if (atmospheres.Count() == 0 || !enabled)
        return;
    const bool behindStep = currentStep == StepBehindScene;
    if (resetClearFlags && !behindStep)
    {
        resetClearFlags = 0;
        if (g_RenderManager)
            g_RenderManager->clearFlags = 6;
    }
    // Again behind the scene: its drawing may have made another camera the
    // active one.
    if (g_CameraManager && g_CameraManager->GetMainCamera())
        g_CameraManager->SetActiveCamera(g_CameraManager->GetMainCamera());
    if (g_ShaderManager)
        g_ShaderManager->UpdateGlobalParameters();
    if (!SceneShown())
        return;

    TRenderManager* render = g_RenderManager;
    const bool deferred = render && g_DeferredRenderer && render->pCurrentRenderer == g_DeferredRenderer;
    const bool behind = _DrawsBehindScene();
    if (behindStep)
    {
        if (!behind)
            return;
        // Over "Color" where the G-buffer left the depth at the far plane.
        if (deferred)
            render->SetTarget(render->aPipeline[1], nullptr, nullptr, nullptr, nullptr, TRenderManager::TargetDepth);
        _DrawAtmospheres();
        if (deferred)
        {
            if (render->sceneOpen && g_DeviceManager)
                g_DeviceManager->EndScene();
            render->ResetChainState();
        }
        return;
    }
    if (!deferred)
    {
        if (!behind)
            _DrawAtmospheres();
        return;
    }
    const uint32_t black = 0;
    // The background: "Color" black where neither the scene nor the sky
    // draws. A sky drawn behind the scene leaves "Color" alone until then,
    // and the renderer fills what its G-buffer leaves empty black (cheaper
    // than a clear where the scene covers the screen). Otherwise it is
    // cleared here: depth and stencil are the frame's clear ones (the
    // G-buffer clears them again as it binds), and no pass reads "Temp1" or
    // "Temp2" before drawing them, so they are not cleared.
    auto* filler = behind ? dynamic_cast<TDeferredRendering*>(g_DeferredRenderer) : nullptr;
    if (filler && filler->FillBackground(black))
        return;
    render->SetTarget(render->aPipeline[1], nullptr, nullptr, nullptr, &black,
                      TRenderManager::TargetDepth | TRenderManager::TargetClearColor);
    if (!behind)
        _DrawAtmospheres();
    if (render->sceneOpen && g_DeviceManager)
        g_DeviceManager->EndScene();
    render->sceneOpen = 0;
}

bool TAtmosphereManager::_DrawsBehindScene() const
{
    // Only the dynamic sky's shaders keep to the far plane.
    for (int k = 0; k < atmospheres.Count(); ++k)
    {
        const int32_t mode = atmospheres[k].mode;
        if (mode != TAtmosphere::ModeDynamic && mode != TAtmosphere::ModeHidden)
            return false;
    }
    const TManagerSystem* system = g_ManagerManager ? g_ManagerManager->ActiveSystem() : nullptr;
    if (!system)
        return false;
    for (int i = 0; i < system->renderList.Count(); ++i)
    {
        const TManagerEntry& entry = system->renderList[i];
        if (entry.manager == this && entry.step == StepBehindScene)
            return true;
    }
    return false;
}

void TAtmosphereManager::_DrawAtmospheres()
{
    for (int k = 0; k < atmospheres.Count(); ++k)
        DrawAtmosphere(atmospheres[k], k);
}

void TAtmosphereManager::_DrawSprites(TSkyElement* const* items, int count, bool useDrawing, bool visibleOnly)
{
    const TAtmosphereVertexPool* pool = GetPool();
    for (int i = 0; i < count; ++i)
    {
        const TSkyElement* element = items[i];
        if (!element || (visibleOnly && !element->visible))
            continue;
        batch.WriteSprite(pool, *element, useDrawing ? element->drawing : element->placement);
    }
    batch.Flush();
}

void TAtmosphereManager::DrawAtmosphere(TAtmosphere& sky, int k)
{
    TAtmosphereParameters& values = g_AtmosphereParameters;
    _ApplyOverride();
    if (sky.mode == TAtmosphere::ModeHidden || sky.opacity == 0.0f || !sky.pNode || !sky.pNode->IsEnabled())
        return;

    static const TMatrix identity(1.0f);
    TCamera* camera = g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr;
    const TMatrix& cameraMatrix = camera && camera->pNode ? camera->pNode->worldMatrix : identity;
    TMatrix world = sky.pNode->localMatrix;
    world.m[12] += cameraMatrix.m[12];
    world.m[13] += cameraMatrix.m[13];
    world.m[14] += cameraMatrix.m[14];

    _RequestTextures(sky);
    if (sky.mode != TAtmosphere::ModeDynamic)
    {
        PutTexture(sky.pShader, 0, sky.pTexture);
        values.atmosphereColor = TVector(1.0f, 1.0f, 1.0f, 1.0f);
        if (k > 0)
            values.atmosphereColor.w = sky.opacity;
        if (sky.pMeshData && sky.pShader)
            sky.pMeshData->DrawWithShader(&world, sky.pShader, nullptr);
        return;
    }

    const float d = cloudDensity;
    PutTexture(sky.pShader, 0, sky.pMainBackgroundTexture);
    PutTexture(sky.pShader, 1, sky.pSunGlowTexture);
    PutTexture(sky.pSkyElementsShader, 0, sky.pSkyElementsTexture);

    if (sky.pSkySunShader)
    {
        sky.pSkySunShader->SetTexture(0, sky.pSkyElementsTexture);
        batch.SetShader(sky.pSkySunShader);
        if (values.lightDirection.w > 0.0f)
            _DrawSprites(sky.aStars.items, sky.aStars.count, true, false);
    }

    const float nightFactor = values.lightDirection.w;
    values.lightDirection.w = 1.0f;
    if (sky.pMeshData && sky.pShader)
        sky.pMeshData->DrawWithShader(&world, sky.pShader, nullptr);

    const float t = timeOfDay;
    if (t > 0.23f && t < 0.77f && sky.pSkySunShader && sky.pSun)
    {
        values.lightDirection.w = 1.0f - values.atmosphereColor.w;
        _DrawSprites(&sky.pSun, 1, true, false);
    }

    batch.SetShader(sky.pSkyElementsShader);
    values.lightDirection.w = nightFactor;
    if (!sky.pSkyElementsShader)
        return;
    values.lightColor.w = d > 0.5f ? 1.0f : 2.0f * d;
    _DrawSprites(sky.aAmbientCloud.items, sky.aAmbientCloud.count, false, false);
    values.lightColor.w = 1.0f;
    _DrawSprites(sky.aRainCloud.items, sky.aRainCloud.count, false, true);
    _DrawSprites(sky.aSkyElement.items, sky.aSkyElement.count, false, false);
}
