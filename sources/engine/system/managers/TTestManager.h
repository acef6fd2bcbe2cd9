#pragma once
// TTestManager: the placeholder manager "Test". Every hook does nothing and
// InitializeManager succeeds, so a start-up script may put it into any list
// of any manager system (to reserve a place, or to try a list) without side
// effects. It runs every frame, and its BeginManager registers none of its
// listener interfaces, so it takes part in no protocol. The program
// registers one under ("Test", "Test").
//
// It has every listener interface a manager may take part through: device
// (answering no message), input focus (on no level, never asking for input),
// cluster, resource and render scene.

#include "core/cluster/TClusterMethods.h"
#include "engine/input/TInputFocus.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/renderinterfaces/TRenderSceneMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

class TTestManager : public TManager,
                     public TDeviceMethods,
                     public TInputFocus,
                     public TClusterMethods,
                     public TResourceMethods,
                     public TRenderSceneMethods
{
public:
    TTestManager();

    int OnUpdate() override { return 0; }
    void OnInput(float dt) override { (void)dt; }

    int InitializeManager() override { return 0; }
    void FinalizeManager() override {}
    void BeginManager() override {}
    void EndManager() override {}
    // Overridden, so that the manager stays in the render and update lists.
    void RenderManager() override {}
    void ThreadUpdateManager(float dt) override { (void)dt; }
    void UpdateManager(float dt) override { (void)dt; }
};

// The program's "Test" manager; null until it is registered.
extern TTestManager* g_TestManager;
