#pragma once
// The sky on the headless device: the shipped shaders' fixture with the
// atmosphere's vertex formats read, a camera manager whose main camera sits
// at the origin looking down +z (90 degrees each way), one current viewport
// for the camera plug-ins and an atmosphere manager of the test's own, all
// installed as the program's. Derived fixtures give the manager its sky.
#include "DxShippedShaderFixture.h"

#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/render/scene/TViewportManagerBase.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/AtmosphereParameters.h"
#include "qgame/atmosphere/TAtmosphereManager.h"

#include <memory>
#include <string>
#include <vector>

// The camera plug-ins write while a viewport is current.
class TSkyDrawViewport : public TViewport
{
public:
    void Activate() override {}
};

class TSkyDrawViewports : public TViewportManagerBase
{
public:
    int GetViewportCount() override { return 1; }
    TViewport* GetViewport(int) override { return &viewport; }
    TSkyDrawViewport viewport;
};

class SkyDrawTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        TContentError error;
        ASSERT_TRUE(ReadVertexFormats(SkyFolder() + "/vertex-formats.txt", formats, error)) << error.Format();
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        cameras.SetMainCamera(&camera);
        previousViewports = g_ViewportManager;
        viewports.pCurrentViewport = &viewports.viewport;
        g_ViewportManager = &viewports;
        previousAtmosphere = g_AtmosphereManager;
        atmosphere = std::make_unique<TAtmosphereManager>();
        g_AtmosphereManager = atmosphere.get();
        g_AtmosphereParameters = TAtmosphereParameters::Start();
    }
    // Derived fixtures free their sky's resources first.
    void TearDown() override
    {
        if (g_CameraManager == &cameras)
        {
            atmosphere.reset();
            g_AtmosphereManager = previousAtmosphere;
            g_AtmosphereParameters = TAtmosphereParameters::Start();
            g_ViewportManager = previousViewports;
            g_CameraManager = previousCameras;
        }
        DxShippedShaderTest::TearDown();
    }

    static std::string SkyFolder() { return QUELLARY_ATMOSPHERE_CONTENT; }

    // A shipped sky shader compiled as the content writer compiles it.
    TDxShader* SkyShader(const char* name) { return Shader(name, SkyFolder()); }

    // One frame at the time of day, over the depth the scene left (the far
    // plane where it drew nothing); its pixels.
    std::vector<uint32_t> FrameAt(float t, const D3DRECT* sceneRect = nullptr, float sceneDepth = 1.0f)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        if (sceneRect)
            device->Clear(1, sceneRect, D3DCLEAR_ZBUFFER, 0, sceneDepth, 0);
        device->BeginScene();
        atmosphere->timeOfDay = t;
        atmosphere->UpdateManager(0.0f);
        atmosphere->RenderManager();
        device->EndScene();
        return Pixels();
    }

    TCameraManager cameras;
    TSkyDrawViewports viewports;
    std::unique_ptr<TAtmosphereManager> atmosphere;
    TNode cameraNode;
    TCamera camera;

private:
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
    TAtmosphereManager* previousAtmosphere = nullptr;
};
