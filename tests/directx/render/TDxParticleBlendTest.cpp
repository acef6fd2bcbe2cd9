// The shipped particle shaders on the real back end: a placed system of each
// blend mode drawn by the qFX manager over a grey frame changes the pixels
// under it the way its mode says.
#include "DxShippedShaderFixture.h"
#include "ParticlePlacement.h"

#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/scene/TViewport.h"
#include "platform/d3d9/D3D9Log.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class TDxParticleBlendTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        // The frame is begun here; the render manager's chain is not used.
        g_RenderManager = nullptr;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = nullptr;
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        previousViewports = g_ViewportManager;
        viewports = std::make_unique<TDxViewportManager>();
        g_ViewportManager = viewports.get();
        viewports->pCurrentViewport = &viewport;
        previousParticles = g_ParticleManager;
        for (const char* name : {"Shader_particle_alphablend", "Shader_particle_add", "Shader_particle_subtract",
                                 "Shader_particle_multiply"})
            Published(name);

        // The camera at the origin looks down +z.
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        camera.UpdateMatrices();
        cameras.pActiveCamera = &camera;
    }

    void TearDown() override
    {
        if (device)
        {
            particles.reset();
            g_ParticleManager = previousParticles;
            viewports->pCurrentViewport = nullptr;
            g_ViewportManager = previousViewports;
            viewports.reset();
            camera.pNode = nullptr;
            g_CameraManager = previousCameras;
            g_CanvasManager = previousCanvas;
        }
        DxShippedShaderTest::TearDown();
    }

    // The centre pixel after a system of one particle of the mode, 20 units
    // ahead, is drawn over the background.
    uint32_t Draw(int32_t mode, TTexture* texture, const TVector& colour, uint32_t background)
    {
        particles.reset();
        particles = std::make_unique<TQFXParticleManager>();
        g_ParticleManager = particles.get();
        PlaceStillParticles(*particles, emitterNode, TVector(0.0f, 0.0f, 20.0f), texture, colour, mode, 1);
        D3D9Log::ClearRecent();
        std::vector<uint32_t> pixels;
        for (int frame = 0; frame < 2; ++frame)
        {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | background, 1.0f, 0);
            device->BeginScene();
            particles->UpdateManager(1.0f / 30.0f);
            particles->RenderManager();
            device->EndScene();
            pixels = Pixels();
        }
        EXPECT_GT(particles->GetSystem(0)->liveCount, 0);
        EXPECT_EQ(D3D9Log::Recent(), std::vector<std::string>{});
        return pixels[(Height / 2) * Width + Width / 2];
    }

    std::unique_ptr<TDxViewportManager> viewports;
    TViewport viewport;
    TCameraManager cameras;
    TCamera camera;
    TNode cameraNode;
    TNode emitterNode;
    std::unique_ptr<TQFXParticleManager> particles;

private:
    TCanvasManager* previousCanvas = nullptr;
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
    TParticleManager* previousParticles = nullptr;
};

// Over grey, the particle's colour s (texture times vertex colour) with
// alpha a blends, adds, subtracts or multiplies; a particle without a
// texture takes the vertex colour alone.
TEST_F(TDxParticleBlendTest, EachBlendModeChangesThePixelsBelowAsItsNameSays)
{
    using Blend = std::function<float(float below, float source, float alpha)>;
    struct Case
    {
        int32_t mode;
        bool textured;
        const char* what;
        Blend blend;
    };
    const Case cases[] = {
        {0, true, "alpha blend", [](float d, float s, float a) { return s * a + d * (1.0f - a); }},
        {1, true, "add", [](float d, float s, float a) { return d + s * a; }},
        {2, true, "subtract", [](float d, float s, float a) { return d - s * a; }},
        {3, true, "multiply", [](float d, float s, float a) { return d * (1.0f - a + s * a); }},
        {0, false, "alpha blend without a texture", [](float d, float s, float a) { return s * a + d * (1.0f - a); }},
    };
    const float below = 128.0f / 255.0f;
    const uint32_t grey = 0x808080;
    const TVector colour(0.8f, 0.4f, 0.2f, 0.5f);
    // The texture halves the green.
    TShippedTestTexture* texture = Texture(0xFFFF80FF);
    const float textureColour[3] = {1.0f, 128.0f / 255.0f, 1.0f};
    for (const Case& test : cases)
    {
        const uint32_t pixel = Draw(test.mode, test.textured ? texture : nullptr, colour, grey);
        const float vertex[3] = {colour.x, colour.y, colour.z};
        for (int c = 0; c < 3; ++c)
        {
            const float source = vertex[c] * (test.textured ? textureColour[c] : 1.0f);
            const float expected = std::clamp(test.blend(below, source, colour.w), 0.0f, 1.0f) * 255.0f;
            const int channel = static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF);
            EXPECT_NEAR(channel, expected, 3.0f) << test.what << " channel " << c << " of " << std::hex << pixel;
        }
    }
}

} // namespace
