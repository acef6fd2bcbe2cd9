// The viewport manager's drawing: viewports, their scenes and the overlays.
#include "engine/renderinterfaces/TViewportManager.h"

#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/scene/TViewport.h"
#include "engine/render/scene/TViewportSet.h"

#include <algorithm>

namespace {

constexpr TName OverlayBlend{NameHash("Overlay blend")};
constexpr TName OverlayAdd{NameHash("Overlay add")};
constexpr TName OverlayMul{NameHash("Overlay mul")};

TRenderer* CurrentRenderer()
{
    // Null without a render manager or before a renderer has been made current, so callers check
    // the result.
    return g_RenderManager ? g_RenderManager->pCurrentRenderer : nullptr;
}

// Counts from loaded images are cut to the arrays when they arrive; this
// keeps a count set at run time inside them too.
int ViewportCount(const TViewportSet* set)
{
    return std::clamp(set->count, 0, TViewportSet::MaxViewports);
}

} // namespace

void TViewportManager::__RenderStep(int step)
{
    // Behind an opaque screen neither the viewports nor their overlays show.
    if (!SceneShown() && (step == 0 || step == 2 || step == 10))
        return;
    // Steps 0 and 2 are carried out here. Step 10 goes to the current renderer with the set's
    // first viewport, and any other step goes to it with no viewport.
    switch (step)
    {
    case 0:
        if (pCurrentSet)
            __RenderViewports(pCurrentSet);
        break;
    case 2:
        __RenderOverlays();
        break;
    case 10:
        if (pCurrentSet && CurrentRenderer())
            CurrentRenderer()->Render(ViewportCount(pCurrentSet) > 0 ? pCurrentSet->aViewport[0] : nullptr, 10);
        break;
    default:
        if (CurrentRenderer())
            CurrentRenderer()->Render(nullptr, step);
        break;
    }
}

void TViewportManager::__RenderViewport(TViewport* viewport)
{
    // Set before Activate and the renderer run, so code they call can already ask for the current
    // viewport.
    pCurrentViewport = viewport;
    viewport->Activate();
    if (!g_RenderManager)
        return;
    TRenderer* renderer = viewport->pRenderer;
    // A viewport's own renderer also becomes the current one, so later steps sent through
    // CurrentRenderer reach it. Without one, the render manager chooses.
    if (renderer)
        g_RenderManager->pCurrentRenderer = renderer;
    else
        renderer = g_RenderManager->SelectRenderer();
    if (!renderer)
        return;
    renderer->BeginFrame();
    renderer->Render(viewport, 0);
}

void TViewportManager::__RenderViewports(TViewportSet* set)
{
    const int count = ViewportCount(set);
    for (int i = 0; i < count; ++i)
    {
        TViewport* viewport = set->aViewport[i];
        if (viewport && (viewport->flags & TViewport::FlagDrawnByManager))
            __RenderViewport(viewport);
    }
    // The first viewport becomes current again after the loop, whichever was drawn last, and even
    // if it was not drawn. Only the pointer changes; Activate is not called again.
    pCurrentViewport = count > 0 ? set->aViewport[0] : nullptr;
}

void TViewportManager::__RenderOverlays()
{
    // The check for at least one scene also makes index 0 below valid. Overlay queues are looked
    // up in that first scene only.
    if (!g_RenderSceneManager || g_RenderSceneManager->GetRenderSceneCount() < 1)
        return;
    const TRenderScene* scene = g_RenderSceneManager->GetRenderScene(0);
    struct TOverlay
    {
        TName queueName;
        TClusterReference* shader;
        const char* passName;
    };
    // The array order is the drawing order: blend, then add, then mul.
    const TOverlay overlays[] = {
        {OverlayBlend, &overlayBlendShader, "overlay blend"},
        {OverlayAdd, &overlayAddShader, "overlay add"},
        {OverlayMul, &overlayMulShader, "overlay mul"},
    };
    bool swapped = false;
    for (const TOverlay& overlay : overlays)
    {
        TRenderQueue* queue = TRenderScene::FindRenderQueue(overlay.queueName, scene);
        if (!queue || !queue->lObject.pFirst)
            continue;
        // The swap waits for the first overlay queue that has objects and happens at most once per
        // call. If only add and mul have objects, it comes before add and not again before mul;
        // with all three empty there is none.
        if (!swapped && g_RenderManager)
            g_RenderManager->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth);
        swapped = true;
        // A cluster without the overlay shader draws nothing for it.
        TShader* shader = overlay.shader->GetAs<TShader>();
        if (shader)
            g_RenderSceneManager->__DrawRenderQueue(shader, queue);
        // Runs even when the shader is missing, in which case the step is captured with a null
        // shader.
        if (g_RenderManager)
            g_RenderManager->__CapturePipelineStep(TName(overlay.passName), shader);
    }
}

void TViewportManager::DrawViewportScenes(TViewport* viewport, TShader* shader)
{
    if (!(viewport->flags & TViewport::FlagDrawScenes) || !g_RenderSceneManager)
        return;
    // A count of 0 means every loaded scene rather than none, and a negative count is clamped to
    // the same case. A count of 11 is cut to 8, the size of the array.
    const int count = std::clamp(viewport->renderSceneCount, 0, TViewport::MaxRenderScenes);
    if (count == 0)
    {
        g_RenderSceneManager->DrawAllScenes(shader);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        // Empty slots are skipped, so a viewport whose listed scenes are all null draws nothing
        // and does not fall back to all scenes.
        if (viewport->aRenderScene[i])
            g_RenderSceneManager->DrawScene(viewport->aRenderScene[i], shader);
    }
}

void TViewportManager::__FollowScreen()
{
    // Without a device there is no screen size to follow, so the rectangles keep their values.
    if (!g_DeviceManager)
        return;
    const float width = static_cast<float>(g_DeviceManager->GetWidth());
    const float height = static_cast<float>(g_DeviceManager->GetHeight());
    const int count = GetViewportCount();
    for (int i = 0; i < count; ++i)
    {
        TViewport* viewport = GetViewport(i);
        if (viewport->flags & TViewport::FlagFollowScreen)
            viewport->SetRect(0.0f, 0.0f, width, height);
    }
}

void TViewportManager::__ForgetCluster()
{
    // Once the set is null, steps 0 and 10 do nothing until another set is made current.
    pCurrentSet = nullptr;
    pCurrentViewport = nullptr;
    // The overlay shader references are let go together with the set, so none of them outlasts the
    // cluster it was taken from.
    overlayBlendShader.Release();
    overlayAddShader.Release();
    overlayMulShader.Release();
}
