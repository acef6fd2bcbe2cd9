#pragma once
// The back end's render target manager on a started device, begun and
// installed as the program's.
#include "DxDeviceFixture.h"
#include "directx/render/renderers/TDxRenderTargetManager.h"

#include <memory>

class DxTargetsTest : public DxDeviceTest
{
protected:
    void SetUp() override
    {
        DxDeviceTest::SetUp();
        previousTargets = g_RenderTargetManager;
        targets = std::make_unique<TDxRenderTargetManager>();
        g_RenderTargetManager = targets.get();
        Start();
        targets->BeginManager();
    }
    void TearDown() override
    {
        targets->EndManager();
        resources->FinalizeManager();
        g_RenderTargetManager = previousTargets;
        targets.reset();
        DxDeviceTest::TearDown();
    }

    std::unique_ptr<TDxRenderTargetManager> targets;

private:
    TRenderTargetManager* previousTargets = nullptr;
};
