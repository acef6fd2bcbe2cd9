#pragma once
// The deferred renderer's shipped shaders on the real back end: a box over a
// plane, seen from in front and above, drawn by the renderer's own G-buffer,
// light and combine steps; Frame reads the opaque picture back from the
// post chain's "Temp3" (or "Temp1" after the transparent steps). The
// scene's own shaders (SceneShaders) are found by user id besides the
// renderer's.
#include "DxHalfTargetPixels.h"
#include "DxLitSceneFixture.h"

#include "directx/render/materials/DxFormats.h"
#include "engine/render/renderers/TDeferredRendering.h"
#include "engine/render/imposters/TImposterData.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"

#include <array>
#include <utility>
#include <vector>

constexpr const char* DeferredSceneShaders[] = {"Shader_deferredrendering_gbuffer",
                                           "Shader_imposter_deferredrendering",
                                           "Shader_deferredrendering_light_directional",
                                           "Shader_deferredrendering_light_point",
                                           "Shader_deferredrendering_light_spot",
                                           "Shader_deferredrendering_combine"};

// D24S8 in the engine's format numbering.
constexpr int DeferredSceneDepthFormat = 0x204;
// The frame's clear colour (0xAARRGGBB).
constexpr uint32_t DeferredSceneBackground = 0xFF336699u;

// A device manager with the device's own back buffer, bound with the
// fixture's depth-stencil where the render manager's chain ends on it.
class TDeferredSceneDevice : public TLitSceneDevice
{
public:
    TDeferredSceneDevice(IDirect3DDevice9* device, int width, int height) : TLitSceneDevice(device, width, height)
    {
        IDirect3DSurface9* surface = nullptr;
        if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) != D3D_OK || !surface)
            return;
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        // The device keeps the surface; the wrapper holds no reference.
        backBuffer.WrapSurface(TName(".backbuffer", 1), static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                               GetFormat(desc.Format), surface);
        surface->Release();
    }
    TRenderTarget* GetBackBuffer() override { return &backBuffer; }
    int ActivateBackBuffer(int useDepthStencil) override
    {
        return backBuffer.Activate(useDepthStencil ? depthStencil : nullptr);
    }
    TDxRenderTarget backBuffer;
};

class DxDeferredSceneTest : public DxLitSceneTest
{
protected:
    std::unique_ptr<TLitSceneDevice> MakeDeviceManager() override
    {
        return std::make_unique<TDeferredSceneDevice>(device, Width, Height);
    }

    std::vector<const char*> SceneShaders() const override
    {
        return std::vector<const char*>(std::begin(DeferredSceneShaders), std::end(DeferredSceneShaders));
    }

    void SetUp() override
    {
        DxLitSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        depthStencil = targets->CreateRenderTarget(TName("Depth", 1), Width, Height, DeferredSceneDepthFormat, 0, 1, 0);
        ASSERT_NE(depthStencil, nullptr);
        deviceManager->depthStencil = depthStencil;
        previousViewports = g_ViewportManager;
        g_ViewportManager = &viewports;
        viewport.flags = TViewport::FlagDrawScenes;
        viewports.pCurrentViewport = &viewport;
        deferred = static_cast<TDeferredRendering*>(g_DeferredRenderer);
        ASSERT_NE(deferred, nullptr);
        deferred->enabled = 1;
        // The defines the steps set, named in this test's name table.
        TDeferredRendering::InternNames();
        deferred->CreateResources();
        ASSERT_TRUE(deferred->HasTargets());
        render.pCurrentRenderer = deferred;
        shadow.enabled = 0;
        // In front of the box and above it, looking at its middle.
        LookFrom(TVector(0.0f, 5.0f, -8.0f), TVector(0.0f, 1.0f, 0.0f));
    }

    void TearDown() override
    {
        if (deferred)
        {
            deferred->ReleaseResources();
            for (TClusterReference* reference :
                 {&deferred->gbufferShader, &deferred->imposterShader, &deferred->directionalShader,
                  &deferred->pointShader, &deferred->spotShader, &deferred->combineShader})
                reference->Release();
        }
        for (TRenderTarget*& entry : render.aPipeline)
            entry = nullptr;
        render.pCurrentRenderer = nullptr;
        if (depthStencil)
            depthStencil->ReleaseReference();
        if (deviceManager)
        {
            deviceManager->depthStencil = nullptr;
            static_cast<TDeferredSceneDevice*>(deviceManager.get())->backBuffer.ForgetSurface();
        }
        g_ViewportManager = previousViewports;
        DxLitSceneTest::TearDown();
    }

    // Both cameras at the eye, looking at the target (rows: right, up,
    // forward, place).
    void LookFrom(const TVector& eye, const TVector& target)
    {
        TVector forward(target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f);
        forward.Normalize();
        TVector right(forward.z, 0.0f, -forward.x, 0.0f);
        right.Normalize();
        const TVector up(forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
                         forward.x * right.y - forward.y * right.x, 0.0f);
        TMatrix place(1.0f);
        place.SetRow(0, right);
        place.SetRow(1, up);
        place.SetRow(2, forward);
        place.SetRow(3, TVector(eye.x, eye.y, eye.z, 1.0f));
        for (int i = 0; i < 2; ++i)
        {
            cameraNodes[i].SetLocalTransform(place, TName());
            cameraNodes[i].UpdateTransform(TName());
            cameras.cameras[i].UpdateMatrices();
        }
    }

    // A light with the diffuse colour (r = g = b = level), its other
    // colours and vectors zero.
    TLight& AddLitLight(int32_t kind, const TMatrix& place, float level)
    {
        TLight& added = AddLight(kind, place);
        added.colors[0] = TVector(level, level, level, 1.0f);
        for (TVector* vector : {&added.colors[1], &added.colors[2], &added.colors[3], &added.lighting[0],
                                &added.lighting[1], &added.lighting[2]})
            *vector = TVector(0.0f, 0.0f, 0.0f, 0.0f);
        return added;
    }

    // A light travelling from behind and above the box towards the camera,
    // 45 degrees down.
    static TMatrix FromBehind()
    {
        const float s = std::sqrt(0.5f);
        TMatrix place(1.0f);
        place.SetRow(1, TVector(0.0f, s, -s, 0.0f));
        place.SetRow(2, TVector(0.0f, -s, -s, 0.0f));
        place.SetRow(3, TVector(0.0f, 10.0f, 10.0f, 1.0f));
        return place;
    }

    // A light travelling from in front of the box and above it away from
    // the camera, 45 degrees down.
    static TMatrix FromFront()
    {
        const float s = std::sqrt(0.5f);
        TMatrix place(1.0f);
        place.SetRow(1, TVector(0.0f, s, s, 0.0f));
        place.SetRow(2, TVector(0.0f, -s, s, 0.0f));
        place.SetRow(3, TVector(0.0f, 10.0f, -10.0f, 1.0f));
        return place;
    }

    // One frame of the renderer's opaque steps, and with transparent its
    // transparent ones; the picture the last combine left in the post chain
    // ("Temp3", or "Temp1" after transparent steps that drew, which they do
    // only over transparent objects). With filled the background colour is
    // asked of the G-buffer step (FillBackground) instead of cleared.
    THalfPixels Frame(bool transparent = false, bool filled = false)
    {
        const uint32_t background = DeferredSceneBackground;
        deferred->BeginFrame();
        deferred->ClearFrame((filled ? 0 : TDeviceManager::ClearColor) | TDeviceManager::ClearDepth |
                                 TDeviceManager::ClearStencil,
                             &background);
        if (filled)
            EXPECT_TRUE(deferred->FillBackground(background));
        deferred->Render(&viewport, 0);
        deferred->Render(nullptr, 1);
        if (transparent)
        {
            deferred->Render(nullptr, 20);
            deferred->Render(nullptr, 21);
        }
        TRenderTarget* last = render.pActiveTarget;
        EXPECT_TRUE(last == deferred->aTarget[TDeferredRendering::Temp3] ||
                    (transparent && last == deferred->aTarget[TDeferredRendering::Temp1]));
        if (render.sceneOpen)
            deviceManager->EndScene();
        render.ResetChainState();
        return ReadHalfTarget(device, static_cast<TDxRenderTarget*>(last));
    }

    // The pixel the drawing camera puts a world point on.
    std::pair<int, int> ScreenPixel(const TVector& world) const
    {
        // The row vector (x, y, z, 1) times the matrix.
        const float* m = cameras.cameras[1].viewProjection.m;
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = world.x * m[c] + world.y * m[4 + c] + world.z * m[8 + c] + m[12 + c];
        const float x = clip[0] / clip[3], y = clip[1] / clip[3];
        return {static_cast<int>((x + 1.0f) * 0.5f * Width), static_cast<int>((1.0f - y) * 0.5f * Height)};
    }

    // The red, green and blue of the pixel over a world point.
    std::array<float, 3> At(const THalfPixels& pixels, const TVector& world)
    {
        const auto [x, y] = ScreenPixel(world);
        EXPECT_TRUE(x >= 0 && x < Width && y >= 0 && y < Height) << world.x << " " << world.y << " " << world.z;
        if (pixels.size() != static_cast<size_t>(Width * Height) || x < 0 || x >= Width || y < 0 || y >= Height)
            return {-1.0f, -1.0f, -1.0f};
        const std::array<float, 4>& pixel = pixels[static_cast<size_t>(y * Width + x)];
        return {pixel[0], pixel[1], pixel[2]};
    }

    static float Grey(const std::array<float, 3>& color) { return (color[0] + color[1] + color[2]) / 3.0f; }

    TViewportManager viewports;
    TViewport viewport;
    TDeferredRendering* deferred = nullptr;
    TRenderTarget* depthStencil = nullptr;

private:
    TViewportManager* previousViewports = nullptr;
};
