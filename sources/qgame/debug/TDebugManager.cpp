/*
 * Sets up the debug manager and runs its overlays each frame. BeginManager joins the listeners of
 * the device, cluster, resource and scene managers and looks up the raw keys. Each cluster load
 * then fetches the spectator's actions and registers the input focus, and each unload drops the
 * actions again. RenderManager takes the frame's time, prepares the canvas, calls the overlays
 * whose switches are set and flushes the canvas at the end.
 */
#include "qgame/debug/TDebugManager.h"

#include "core/cluster/TCluster.h"
#include "engine/input/TInputManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/render/scene/TViewportSet.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/debug/DebugVariables.h"

TDebugManager* g_DebugManager = nullptr;

namespace {

// The program's manager, registered during static initialisation.
struct TDebugManagerInstance
{
    TDebugManager manager;
    // The member is constructed before this body, so the manager is ready when its address is
    // handed over. g_ManagerManager must already exist.
    TDebugManagerInstance() { g_ManagerManager->RegisterManager("Debug", "Debug", &g_DebugManager, &manager); }
    ~TDebugManagerInstance()
    {
        if (g_DebugManager == &manager)
            g_DebugManager = nullptr;
    }
};

TDebugManagerInstance s_DebugManager;

// The order must match the action enumerators, which index aAction: "moveup" is entry 6, as is
// MoveUp.
constexpr const char* ActionNames[TDebugManager::ActionCount] = {
    "rotateleft", "rotateright", "rotateforward", "rotatebackward", "moveleft", "moveright", "moveup", "movedown",
};
// The same holds for the raw keys: KeyFaster is 2 and names "NumPadPlus".
constexpr const char* RawInputNames[TDebugManager::RawInputCount] = {"LCtrl", "LShift", "NumPadPlus",
                                                                     "NumPadMinus"};

} // namespace

void ResetMessageStatistics(TMultiPlayerManager& multiPlayer)
{
    // Both loops go by reference; copies would leave the stored figures as they were.
    for (TNetMessageEntry& entry : multiPlayer.messages)
        for (float& figure : entry.traffic)
            figure = 0.0f;
}

TDebugManager::TDebugManager()
{
    tier = TierEveryFrame;
    // Starts as the identity order, 0 to 255, so that each index occurs exactly once.
    for (int i = 0; i < ObjectOrderSize; ++i)
        aObjectOrder[i] = i;
}

TDebugManager::~TDebugManager()
{
    if (g_Cluster)
    {
        // CameraEnable gives the cluster the addresses of these two members, so they must be
        // withdrawn before the members are gone.
        g_Cluster->RemovePointer(&pSpectator);
        g_Cluster->RemovePointer(&pRememberedCamera);
    }
}

void TDebugManager::BeginManager()
{
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_RenderSceneManager)
        g_RenderSceneManager->AddMethod(this);
    spectatorActive = 0;
    for (int i = 0; i < RawInputCount; ++i)
    {
        // A key that is not found, or a missing input manager, leaves null, which the camera code
        // reads as not pressed. Cluster loads and unloads do not touch these pointers.
        aRawInput[i] = nullptr;
        if (!g_InputManager)
            continue;
        const int index = g_InputManager->FindInputIndex(TName(RawInputNames[i]));
        if (index >= 0)
            aRawInput[i] = g_InputManager->GetInput(index);
    }
}

void TDebugManager::OnClusterUnload()
{
    // The actions are records of the image that goes now.
    for (TInputAction*& action : aAction)
        action = nullptr;
}

void TDebugManager::OnClusterLoad()
{
    // Clearing first means that the early return, or a cluster without actions, leaves nulls and
    // not pointers into an earlier image.
    OnClusterUnload();
    if (!g_InputManager)
        return;
    // A cluster without any input actions (the engine's own repository)
    // declares no spectator controls; one that has actions must declare ours.
    if (g_InputManager->GetActionCount() > 0)
        for (int i = 0; i < ActionCount; ++i)
            aAction[i] = g_InputManager->CreateAction(TName(ActionNames[i]));
    // Also reached when the cluster has no actions, so the focus is registered either way.
    g_InputManager->RegisterInputFocus(this, FocusLevel);
}

TViewport* TDebugManager::MainViewport()
{
    if (!g_ViewportManager)
        return nullptr;
    // A set that is empty or has a null first entry falls through to the current viewport. That
    // may be null too, so callers must test the result.
    const TViewportSet* set = g_ViewportManager->pCurrentSet;
    if (set && set->count > 0 && set->aViewport[0])
        return set->aViewport[0];
    return g_ViewportManager->pCurrentViewport;
}

void TDebugManager::RenderManager()
{
    // Stands before the return below so that frame intervals are taken even while nothing can be
    // drawn.
    _MeasureFrame();
    if (!g_ViewportManager || !g_ViewportManager->pCurrentViewport || !g_CanvasManager)
        return;
    if (g_RenderManager)
        g_RenderManager->SwapPipelineTarget(TRenderManager::TargetStay | TRenderManager::TargetDepth);
    // Done once ahead of the first overlay, whatever earlier canvas use has left set.
    g_CanvasManager->ResetAperture();
    g_CanvasManager->SetDefaultFont();

    // The order of these tests is the drawing order, so moving one changes which overlay is drawn
    // later.
    if (IsDebugSwitchSet(TDebugSwitch::InfoProp))
        DrawProps();
    if (IsDebugSwitchSet(TDebugSwitch::InfoPerformance))
        DrawPerformance();
    if (IsDebugSwitchSet(TDebugSwitch::InfoRender))
        DrawRenderStatistics();
    if (IsDebugSwitchSet(TDebugSwitch::Grid))
        DrawGrid();
    if (IsDebugSwitchSet(TDebugSwitch::SkeletonDebug))
        DrawSkeletons();
    if (IsDebugSwitchSet(TDebugSwitch::InfoFps))
        DrawFrameRate();
    if (IsDebugSwitchSet(TDebugSwitch::DeferredRenderingDebug))
        DrawGBuffer();
    if (IsDebugSwitchSet(TDebugSwitch::ShadowDebug))
        DrawShadowMaps();
    if (IsDebugSwitchSet(TDebugSwitch::InfoMesh))
        DrawMeshes();
    if (IsDebugSwitchSet(TDebugSwitch::InfoObjects))
        DrawObjects();
    if (IsDebugSwitchSet(TDebugSwitch::InfoMultiplayerTraffic))
        DrawTraffic();
    if (IsDebugSwitchSet(TDebugSwitch::InfoMultiplayerObject))
        DrawSyncObjects();
    if (IsDebugSwitchSet(TDebugSwitch::InfoSound))
        DrawSounds();
    if (IsDebugSwitchSet(TDebugSwitch::LightsDebug))
        DrawLights();
    if (IsDebugSwitchSet(TDebugSwitch::InfoResources))
        DrawResources();
    if (IsDebugSwitchSet(TDebugSwitch::RenderPipelineDebug) && g_RenderManager && g_RenderManager->GetCaptureCount() > 0)
        g_RenderManager->DrawCapture();

    // Must stay last, so that it covers the drawing of every overlay above.
    g_CanvasManager->Flush();
}
