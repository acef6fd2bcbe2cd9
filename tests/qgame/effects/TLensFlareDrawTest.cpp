// Lens flares on the real back end: the shipped canvas shaders draw the
// sprite, the shipped "OcclusionQuery" shader draws the test square under a
// real occlusion query, and the frame is read back. A depth buffer cleared
// to the near plane stands for an opaque box that covers the flare.
#include "CanvasShippedContent.h"
#include "DxShippedShaderFixture.h"

#include "directx/render/text/TDxCanvasManager.h"
#include "directx/render/device/TDxRenderQuery.h"
#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/effects/TLensFlare.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/effects/TLensFlareManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The shaders' own device, with occlusion queries on the fixture's device.
class TFlareQueryDevice : public TShippedShaderDevice
{
public:
    using TShippedShaderDevice::TShippedShaderDevice;
    TRenderQuery* CreateRenderQuery(int type, int create) override
    {
        (void)create;
        auto query = std::make_unique<TDxRenderQuery>();
        query->__SetType(type);
        queries.push_back(std::move(query));
        ++live;
        return queries.back().get();
    }
    void DeleteRenderQuery(TRenderQuery* query) override
    {
        static_cast<TDxRenderQuery*>(query)->ReleaseNative();
        --live;
    }
    std::vector<std::unique_ptr<TDxRenderQuery>> queries;
    int live = 0;
};

class TLensFlareDrawTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        // The frame is begun here; the fixture's render manager keeps its
        // scene open, so the canvas draws.
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        previousViewports = g_ViewportManager;
        viewports = std::make_unique<TDxViewportManager>();
        g_ViewportManager = viewports.get();
        viewports->pCurrentViewport = &viewport;
        for (const char* name : {"Shader_canvas3dAlpha", "Shader_canvas3dAdd", "Shader_canvas3dMul", "OcclusionQuery"})
            Published(name);
        MakeCanvasUnitRect(*meshes);
        previousCanvas = g_CanvasManager;
        canvas = std::make_unique<TDxCanvasManager>();
        g_CanvasManager = canvas.get();
        canvas->BeginManager();
        canvas->SetApertureSize(static_cast<float>(Width), static_cast<float>(Height), 0);
        canvas->OnClusterLoad();

        // The camera at the origin looks down +z.
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        camera.UpdateMatrices();
        cameras.pActiveCamera = &camera;

        // A flare 20 units ahead facing the camera, 2 units across.
        flareNode.worldMatrix = TMatrix(1.0f);
        flareNode.worldMatrix.m[10] = -1.0f;
        flareNode.worldMatrix.m[14] = 20.0f;
        flareNode.flags |= TNode::FlagEnabled | TNode::FlagParentEnabled;
        flare.pNode = &flareNode;
        flare.pTexture = Texture(0xFF20C040u);
        flare.blendMode = 0;
        flare.testSize = 0.0f;
        flares = std::make_unique<TLensFlareManager>();
        flares->SetArray(TLensFlare::TypeId, &flare, 1);
        flares->OnClusterLoad();
    }

    void TearDown() override
    {
        if (device)
        {
            TLensFlareManager::GetEnableVariable().SetInt(1);
            flares->OnClusterUnload();
            flares.reset();
            canvas->OnClusterUnload();
            canvas->EndManager();
            canvas.reset();
            g_CanvasManager = previousCanvas;
            viewports->pCurrentViewport = nullptr;
            g_ViewportManager = previousViewports;
            viewports.reset();
            camera.pNode = nullptr;
            g_CameraManager = previousCameras;
        }
        DxShippedShaderTest::TearDown();
    }

    std::unique_ptr<TLitSceneDevice> MakeDeviceManager() override
    {
        auto made = std::make_unique<TFlareQueryDevice>(device, Width, Height);
        queryDevice = made.get();
        return made;
    }

    // One frame over black with the depth buffer cleared to the given depth;
    // the centre pixel.
    uint32_t Frame(float depth = 1.0f)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, depth, 0);
        device->BeginScene();
        // The shared view-projection, as the viewport's drawing writes it.
        manager->UpdateGlobalParameters();
        flares->RenderManager();
        device->EndScene();
        const std::vector<uint32_t> pixels = Pixels();
        return pixels[(Height / 2) * Width + Width / 2] & 0xFFFFFFu;
    }

    std::unique_ptr<TDxViewportManager> viewports;
    TViewport viewport;
    TCameraManager cameras;
    TCamera camera;
    TNode cameraNode;
    TNode flareNode;
    TLensFlare flare;
    std::unique_ptr<TDxCanvasManager> canvas;
    std::unique_ptr<TLensFlareManager> flares;
    TFlareQueryDevice* queryDevice = nullptr;

private:
    TCanvasManager* previousCanvas = nullptr;
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
};

TEST_F(TLensFlareDrawTest, AFlareWithoutTestShowsInItsTextureColourUnlessSwitchedOff)
{
    EXPECT_EQ(Frame(), 0x20C040u);
    TLensFlareManager::GetEnableVariable().SetInt(0);
    EXPECT_EQ(Frame(), 0u);
}

TEST_F(TLensFlareDrawTest, TheQueryMeasuresAFreeFlareWholeAndACoveredOneAsNothing)
{
    flare.testSize = 1.0f;
    // The first frame issues the test; every later one reads the last.
    Frame();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FLOAT_EQ(flare.visibility, 1.0f);
    ASSERT_EQ(queryDevice->queries.size(), 1u);
    // The test square writes nothing visible.
    flare.blendMode = 3;
    EXPECT_EQ(Frame(), 0u);
    flare.blendMode = 0;

    for (int i = 0; i < 3; ++i)
        Frame(0.0f);
    EXPECT_FLOAT_EQ(flare.visibility, 0.0f);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FLOAT_EQ(flare.visibility, 1.0f);
    EXPECT_EQ(Frame(), 0x20C040u);

    flares->OnClusterUnload();
    EXPECT_EQ(queryDevice->live, 0);
    EXPECT_EQ(flare.pQuery, nullptr);
}

} // namespace
