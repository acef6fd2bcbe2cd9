#pragma once
// TViewportManager: the manager "Viewport", holding the viewports and the
// viewport sets, the current set and the current viewport, and drawing them:
// each frame the flagged viewports of the current set, each with the
// renderer it asks for, then the overlay queues into the post chain.
//
// The back end registers its implementation as ("Viewport", "Dx"), derived
// from TViewportManagerBase, which holds the manager and listener hooks.
// Operations the back end does not offer are fatal "unimplemented". They are
// defined here, in the header (the class has no key function), so that code
// below this library may call them through the global pointer without
// linking it; the drawing operations below are this library's and only its
// own code calls them.

#include "core/cluster/TClusterMethods.h"
#include "core/cluster/TClusterReference.h"
#include "core/system/TName.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TShader;
class TViewport;
struct TViewportSet;

class TViewportManager : public TManager, public TDeviceMethods, public TClusterMethods
{
public:
    virtual int GetViewportCount() { UNIMPLEMENTED("TViewportManager::GetViewportCount"); }
    virtual TViewport* GetViewport(int /*index*/) { UNIMPLEMENTED("TViewportManager::GetViewport"); }
    // With the flag set the new viewport joins the current set.
    virtual TViewport* __CreateViewport(TName /*name*/, int /*addToCurrentSet*/)
    {
        UNIMPLEMENTED("TViewportManager::__CreateViewport");
    }

    // Steps of the render list: 0 draws the flagged viewports, 2 the
    // overlays, 10 the current renderer with the set's first viewport; any
    // other step goes to the current renderer without a viewport. Nothing
    // while there is no current renderer.
    void __RenderStep(int step);
    // Makes the viewport current, activates it, chooses its renderer (its
    // own, else the render manager's choice) and draws the renderer's step 0.
    void __RenderViewport(TViewport* viewport);
    // Every viewport of the set with FlagDrawnByManager, in set order; the
    // set's first viewport is the current one afterwards.
    void __RenderViewports(TViewportSet* set);
    // The overlay queues of the first render scene, each with its shader,
    // after one step of the post chain.
    void __RenderOverlays();
    // With FlagDrawScenes only: the viewport's scenes, or every scene when it
    // lists none.
    static void DrawViewportScenes(TViewport* viewport, TShader* shader);
    // Viewports with FlagFollowScreen take the whole screen.
    void __FollowScreen();
    // Forgets the cluster's set and viewport and the overlay shaders.
    void __ForgetCluster();

    TViewportSet* pCurrentSet = nullptr;
    TViewport* pCurrentViewport = nullptr;
    TClusterReference overlayBlendShader{TName{NameHash("Shader_overlayblend")}};
    TClusterReference overlayAddShader{TName{NameHash("Shader_overlayadd")}};
    TClusterReference overlayMulShader{TName{NameHash("Shader_overlaymul")}};
};

// The program's "Viewport" manager; null until an implementation registers.
extern TViewportManager* g_ViewportManager;
