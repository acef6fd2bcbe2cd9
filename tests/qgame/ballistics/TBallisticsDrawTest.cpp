// Trails on the real back end: the shipped particle alpha-blend shader under
// the level's trail material draws a projectile's trail through the
// device's dynamic mesh, and the frame is read back.
#include "DxShippedShaderFixture.h"
#include "FixedClusterArray.h"

#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TViewport.h"
#include "platform/d3d9/D3D9Log.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "qgame/ballistics/TBallisticsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Draws one projectile trail through a real Direct3D 9 device and checks the pixels that come
// back. SetUp puts a camera, a viewport, a one-texel texture and a material behind the engine's
// globals and cluster, then starts a ballistics manager of its own. Frame clears the target, lets
// that manager render and returns the pixels, which At reads by their offset from the centre. The
// manager finds texture and material by user id, so both must be in the cluster before the first
// frame. TearDown gives the globals back before the base class cleans up.
class TBallisticsDrawTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        previousViewports = g_ViewportManager;
        viewports = std::make_unique<TDxViewportManager>();
        g_ViewportManager = viewports.get();
        viewports->pCurrentViewport = &viewport;
        // The camera at the origin looks down +z.
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        camera.UpdateMatrices();
        cameras.pActiveCamera = &camera;

        // The level's trail texture (one green texel) and material.
        TShippedTestTexture& texture = trailTextures.records[0];
        // The managed pool lets the texture be locked and written directly; a default-pool texture
        // without dynamic usage could not be.
        device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture.native, nullptr);
        Keep(texture.native);
        D3DLOCKED_RECT locked{};
        texture.native->LockRect(0, &locked, nullptr, 0);
        // Opaque ARGB, so alpha blending leaves the colour unchanged over black and the test can
        // expect exactly 0x20C040.
        const uint32_t green = 0xFF20C040u;
        std::memcpy(locked.pBits, &green, 4);
        texture.native->UnlockRect(0);
        texture.width = texture.height = 1;
        texture.state = TResource::StateLoaded;
        trailMaterials.records[0].pShader = Shader("Shader_particle_alphablend");
        g_Cluster->AddManager(&trailTextures, &TextureDescription());
        g_Cluster->AddManager(&trailMaterials, &MaterialDescription());
        g_Cluster->__BuildTypeTable();
        g_Cluster->AddUserId(TName("TrailTexture", 1), TClusterHandle::Make(TTexture::TypeId, 0));
        g_Cluster->AddUserId(TName("TrailShader", 1), TClusterHandle::Make(TMaterial::TypeId, 0));

        ballistics = std::make_unique<TBallisticsManager>();
        // It joins only the test's cluster.
        TResourceManager* resources = g_ResourceManager;
        // BeginManager runs with both globals null, so it cannot reach the fixture's resource and
        // state managers through them. They must be put back straight after.
        TStateManager* states = g_StateManager;
        g_ResourceManager = nullptr;
        g_StateManager = nullptr;
        ballistics->BeginManager();
        g_ResourceManager = resources;
        g_StateManager = states;
    }
    void TearDown() override
    {
        if (device)
        {
            // The manager unloads while the viewport and camera globals are still the test's own.
            ballistics->OnClusterUnload();
            ballistics.reset();
            viewports->pCurrentViewport = nullptr;
            // The global is switched back before its object is destroyed, so it never points at a
            // dead manager.
            g_ViewportManager = previousViewports;
            viewports.reset();
            // cameraNode is declared after camera and so is destroyed first; clearing the pointer
            // keeps the camera from holding a dead node.
            camera.pNode = nullptr;
            g_CameraManager = previousCameras;
        }
        DxShippedShaderTest::TearDown();
    }
    static TClassDescription& TextureDescription()
    {
        // A function static, so the array member's initialiser and AddManager get the same object.
        // The record size is that of the test type, though the type id is TTexture's.
        static TClassDescription description("TTrailDrawTexture", TTexture::TypeId, sizeof(TShippedTestTexture),
                                             nullptr, 0, {});
        return description;
    }
    static TClassDescription& MaterialDescription()
    {
        static TClassDescription description("TTrailDrawMaterial", TMaterial::TypeId, sizeof(TMaterial), nullptr, 0,
                                             {});
        return description;
    }

    // One frame over black.
    std::vector<uint32_t> Frame()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // Emptied before drawing, so the check after EndScene sees only this frame's messages.
        D3D9Log::ClearRecent();
        device->BeginScene();
        manager->UpdateGlobalParameters();
        ballistics->RenderManager();
        device->EndScene();
        EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{});
        return Pixels();
    }
    uint32_t At(const std::vector<uint32_t>& pixels, int dx, int dy) const
    {
        // Rows run downwards, so a negative dy is above the centre. The mask drops alpha, which
        // makes an untouched pixel of the black clear read as 0.
        return pixels[(Height / 2 + dy) * Width + Width / 2 + dx] & 0xFFFFFFu;
    }

    std::unique_ptr<TDxViewportManager> viewports;
    TViewport viewport;
    TCameraManager cameras;
    TCamera camera;
    TNode cameraNode;
    TFixedClusterArray<TShippedTestTexture, 1> trailTextures{TextureDescription()};
    TFixedClusterArray<TMaterial, 1> trailMaterials{MaterialDescription()};
    std::unique_ptr<TBallisticsManager> ballistics;

private:
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
};

TEST_F(TBallisticsDrawTest, ATrailIsDrawnAlongThePathBehindTheProjectile)
{
    // 20 ahead, flying along +x with its head at x = 6 and 12 of trail
    // behind it, 4 wide: a band of 0.6 of the screen's half-width by 0.2 of
    // its half-height around the centre.
    TProjectile p;
    p.frame = TMatrix(1.0f);
    p.length = 10.0f;
    p.height = 0.0f;
    p.fade = 0.0f;
    for (float& value : p.damage)
        value = 0.0f;
    p.time = 0.0f;
    p.duration = 1.0f;
    p.trailLength = 12.0f;
    p.trailWidth = 2.0f;
    p.reserved = 0.0f;
    p.position = TVector(6.0f, 0.0f, 20.0f, 1.0f);
    p.previous = p.position;
    p.direction = TVector(1.0f, 0.0f, 0.0f, 0.0f);
    p.alpha = 1.0f;
    p.bounce = TVector(0.0f, 0.0f, 0.0f, 0.0f);
    // With w of bounce at 0 the trail is straight. The 20 here is the path already flown, more
    // than the trail length of 12, so the trail is drawn at full length.
    p.bounceDirection = TVector(0.0f, 0.0f, 0.0f, 20.0f);
    ASSERT_TRUE(ballistics->AddProjectile(p));

    const std::vector<uint32_t> pixels = Frame();
    // At 90 degrees the half-width of the view at depth 20 is 20, so x = 6 lies at 6 / 20 = 0.3 of
    // it. The 2 on each side of the path gives 2 / 20 = 0.1 of the half-height.
    const int across = Width / 2 * 3 / 10;
    const int up = Height / 2 / 10;
    // Along the band: the trail's colour; above it and past the head:
    // nothing.
    for (int dx : {-across + 2, 0, across - 2})
        EXPECT_EQ(At(pixels, dx, 0), 0x20C040u) << dx;
    // Three times the band's half-height, well clear of its edge. The samples past the ends keep 4
    // pixels off, and those inside keep 2, to allow for rounding.
    EXPECT_EQ(At(pixels, 0, up * 3), 0u);
    EXPECT_EQ(At(pixels, 0, -up * 3), 0u);
    EXPECT_EQ(At(pixels, across + 4, 0), 0u);
    EXPECT_EQ(At(pixels, -across - 4, 0), 0u);
}

} // namespace
