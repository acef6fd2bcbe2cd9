/*
 * Frames the drawing of each picture and keeps the table of renderers. BeginManager fills
 * aRenderer by index, and the device and cluster callbacks pass their events on to the slots in
 * use. RenderManager dispatches on currentStep: BeginFrame picks pCurrentRenderer and clears, and
 * EndFrame closes the scene and drops that choice. The chain state is shared with the renderers
 * and goes back to its start values through ResetChainState.
 */
#include "engine/render/renderers/TRenderManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/render/SceneLinkAnchor.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/render/scene/TViewportSet.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"

TRenderManager* g_RenderManager = nullptr;
TRenderTarget* g_EffectTarget = nullptr;

namespace {

// The program's render manager, registered as ("Render", "Render").
struct TRenderManagerInstance
{
    TRenderManager manager;
    // Declared after manager, so manager is already constructed when its address is registered.
    // g_ManagerManager must be set by then too.
    int registered;
    TRenderManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Render", "Render", &g_RenderManager, &manager))
    {
    }
    ~TRenderManagerInstance()
    {
        if (g_RenderManager == &manager)
            g_RenderManager = nullptr;
    }
};

TRenderManagerInstance s_RenderManager;

class TCommandshader_rebuild : public TCommand
{
public:
    TCommandshader_rebuild() : TCommand("shader_rebuild", "rebuild shader", "Recompile shaders.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        (void)instruction;
        // A call with resolve set does not reload anything.
        if (resolve || !g_ShaderManager)
            return;
        g_ShaderManager->ReloadShaders();
    }
};

TCommandshader_rebuild s_ShaderRebuildCommand;

TVariable s_BackgroundColor("rendermanager_backgroundcolor", "Background color.", 0, TVariableValue::Int(0));

// The frame's clear colour: the variable's colour, always opaque.
uint32_t BackgroundColor()
{
    // The default of 0 becomes 0xFF000000, opaque black; 0x00204060 becomes 0xFF204060.
    return static_cast<uint32_t>(s_BackgroundColor.GetValue().ToInt()) | 0xFF000000u;
}

} // namespace

int __RenderManagerLinkAnchor()
{
    return s_RenderManager.registered;
}

TRenderManager::TRenderManager() = default;

TRenderManager::~TRenderManager() = default;

void TRenderManager::RenderManager()
{
    switch (currentStep)
    {
    case 0:
        BeginFrame();
        break;
    case 1:
        EndFrame();
        break;
    default:
        break;
    }
}

// A renderer whose global pointer is null gets no slot here, which is why the loops over aRenderer
// check for null.
void TRenderManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_ForwardRenderer)
        __RegisterRenderer(g_ForwardRenderer);
    if (g_DeferredRenderer)
        __RegisterRenderer(g_DeferredRenderer);
}

// Renderers release their resources but are not deleted, and their slots stay filled.
void TRenderManager::EndManager()
{
    for (TRenderer* renderer : aRenderer)
    {
        if (renderer)
            renderer->ReleaseResources();
    }
}

// The slots are kept, so OnDeviceChanged can refresh the same renderers afterwards.
void TRenderManager::OnDeviceLost()
{
    for (TRenderer* renderer : aRenderer)
    {
        if (renderer)
            renderer->ReleaseResources();
    }
}

void TRenderManager::OnDeviceChanged()
{
    for (TRenderer* renderer : aRenderer)
    {
        if (renderer)
            renderer->RefreshResources();
    }
}

void TRenderManager::OnClusterLoad()
{
    for (TRenderer* renderer : aRenderer)
    {
        if (renderer)
            renderer->CreateResources();
    }
}

void TRenderManager::__RegisterRenderer(TRenderer* renderer)
{
    const int index = renderer->index;
    if (index < 0 || index >= RendererCount)
    {
        LOG_ERROR("TRenderManager::__RegisterRenderer(): error: ", "'%s':%d renderer index out of range",
                  renderer->name.asChar(), index);
        return;
    }
    // A taken slot is reported but still overwritten, so the last renderer registered for an index
    // wins.
    if (aRenderer[index])
        LOG_ERROR("TRenderManager::__RegisterRenderer(): error: ", "'%s':%d renderer replaced by '%s'",
                  aRenderer[index]->name.asChar(), index, renderer->name.asChar());
    aRenderer[index] = renderer;
}

// Falls back to the forward renderer when the deferred one is absent or disabled. The result is
// null if the forward slot is empty too.
TRenderer* TRenderManager::SelectRenderer()
{
    TRenderer* deferred = aRenderer[TRenderer::IndexDeferred];
    pCurrentRenderer = deferred && deferred->enabled ? deferred : aRenderer[TRenderer::IndexForward];
    return pCurrentRenderer;
}

// A hidden scene forces the forward renderer. Otherwise a choice is made only with clear flags set
// and at least one viewport; failing that, pCurrentRenderer keeps its value, which is null after
// EndFrame, and nothing is cleared.
void TRenderManager::BeginFrame()
{
    if (captureOn)
        ResetCapture();
    const TViewportSet* set = g_ViewportManager ? g_ViewportManager->pCurrentSet : nullptr;
    if (sceneHidden && aRenderer[TRenderer::IndexForward])
        pCurrentRenderer = aRenderer[TRenderer::IndexForward];
    else if (clearFlags != 0 && set && set->count >= 1)
    {
        const TViewport* first = set->aViewport[0];
        // The first viewport's own renderer takes precedence over SelectRenderer and serves the
        // whole frame's begin and end.
        if (first && first->pRenderer)
            pCurrentRenderer = first->pRenderer;
        else
            SelectRenderer();
    }
    if (pCurrentRenderer)
    {
        pCurrentRenderer->BeginFrame();
        const uint32_t color = BackgroundColor();
        pCurrentRenderer->ClearFrame(clearFlags, &color);
    }
    // Runs even when no renderer was chosen.
    if (g_ShaderManager)
        g_ShaderManager->UpdateGlobalParameters();
}

void TRenderManager::EndFrame()
{
    TRenderer* renderer = pCurrentRenderer;
    if (!renderer)
    {
        // No renderer was chosen this frame: close what is open, nothing more.
        if (sceneOpen && g_DeviceManager)
            g_DeviceManager->EndScene();
        ResetChainState();
        return;
    }
    // A chain that ended on the back buffer left its picture there.
    if ((renderer->rendererFlags & TRenderer::FlagPostChain) && !chainFinished)
    {
        // The back buffer must be bound before the copy, as that is where the picture has to land.
        // The forward renderer has no flags set and skips this.
        RestoreTarget(1);
        _DrawCopy(GetPipelineTexture());
    }
    if (g_DeviceManager)
        g_DeviceManager->EndScene();
    // Follows EndScene, so that sceneOpen drops to 0 only once the scene is really closed.
    ResetChainState();
    renderer->EndFrame();
    // Cleared so that the next BeginFrame does not inherit this frame's choice.
    pCurrentRenderer = nullptr;
}

// Only forgets the state and ends no scene on the device. A caller with a scene open must end it,
// as EndFrame does, or put sceneOpen back, as the forward renderer does.
void TRenderManager::ResetChainState()
{
    chainIndex = -1;
    pActiveTarget = nullptr;
    pPreviousTarget = nullptr;
    chainFinished = 0;
    chainFlag = 0;
    sceneOpen = 0;
    activationFlags = 0;
}
