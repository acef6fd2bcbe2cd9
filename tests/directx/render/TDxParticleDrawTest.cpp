// Particles end to end: the qFX manager draws a placed system through its
// batch on the real device, with an alpha-blend particle shader and a texture
// found in the loaded cluster, seen by a camera; the frame is read back.
#include "DxMeshFixture.h"
#include "DxQuadPainter.h"
#include "ParticlePlacement.h"

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "core/cluster/TClusterManager.h"
#include "directx/render/materials/DxNativeTexture.h"
#include "directx/render/meshes/TDxDynamicMeshManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "qfx/TQFXParticleManager.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

// The active camera's view-projection, for the test's particle shader.
class TParticleTestViewProjection : public TShaderParameterPlugin
{
public:
    // Leaves the parameter as it was when there is no camera manager or no active camera.
    void SetParameter(TRenderObject*, TShader*, TShaderParameter* parameter, TMaterial*, void*) override
    {
        if (const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr)
            parameter->SetMatrix(&camera->viewProjection);
    }
};
// ParticleEffect declares a plugin parameter under this class name, so the two names have to
// change together.
QUELLARY_PLUGIN(TParticleTestViewProjection, TShaderParameterPlugin);

// Blends the texture times the vertex colour over the target.
const char* const ParticleEffect = R"(
parameter float4x4 TParticleTestViewProjection
{
    string plugin = "yes"
}
parameter shared texture Color0
technique defaultshader
{
    pass p0
    {
        state ZEnable = 0
        state CullMode = 1
        state AlphaBlendEnable = 1
        state SrcBlend = 5
        state DestBlend = 6
        vertex <<<
        in vec4 POSITION0;
        in vec2 TEXCOORD0;
        in vec4 COLOR0;
        out vec2 uv;
        out vec4 tint;
        void main()
        {
            gl_Position = TParticleTestViewProjection * vec4(POSITION0.xyz, 1.0);
            uv = TEXCOORD0;
            tint = COLOR0;
        }
        >>>
        pixel <<<
        in vec2 uv;
        in vec4 tint;
        out vec4 COLOR0;
        void main() { COLOR0 = texture(Color0, uv) * tint; }
        >>>
    }
}
)";

// The global effect holds the slot textures every shader shares.
const char* const GlobalEffect = R"(
parameter shared texture Color0
technique defaultshader
{
    pass p0
    {
        vertex <<<
        in vec4 POSITION0;
        void main() { gl_Position = POSITION0; }
        >>>
        pixel <<<
        out vec4 COLOR0;
        void main() { COLOR0 = texture(Color0, vec2(0.5)); }
        >>>
    }
}
)";

// A device texture standing for a texture resource.
class TParticleTestTexture : public TTexture
{
public:
    // Created in SetUp and passed to Keep there; this class does not release it.
    IDirect3DTexture9* native = nullptr;
};

// The cast is unchecked: while this function is installed, each texture that reaches it must be a
// TParticleTestTexture.
IDirect3DBaseTexture9* ParticleTextureNative(TTexture* texture)
{
    return static_cast<TParticleTestTexture*>(texture)->native;
}

// The cluster's shader array: the one particle shader.
class TParticleShaderArray : public TClusterManager
{
public:
    // GetArray, Description and the cluster handle made in SetUp have to agree on this id.
    static constexpr uint16_t TypeId = 902;
    // Returns 0 on success. For another type id it returns 1 and leaves the outputs untouched;
    // without a shader it succeeds with a count of 0.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override
    {
        if (typeId != TypeId)
            return 1;
        *base = shader;
        *count = shader ? 1 : 0;
        *description = &Description();
        return 0;
    }
    static TClassDescription& Description()
    {
        // Static, so the reference handed to the cluster manager stays good after the call.
        static TClassDescription description("TParticleTestShader", TypeId, sizeof(TDxShader), nullptr, 0, {});
        return description;
    }
    // Not owned; SetUp fills it in before the array is added to the cluster.
    TDxShader* shader = nullptr;
};

// The yellow vertex colour (1, 1, 0) times the cyan texel (0, 1, 1) gives (0, 1, 0).
constexpr uint32_t Green = 0x00FF00u;

// Builds what a particle draw needs around the mesh fixture: a dynamic mesh manager for the batch,
// a compiled shader published in the cluster, a locked-in cyan texture and a camera. The particle
// manager is made last and destroyed first, since it draws through all of these. Each replaced
// global is remembered and put back in TearDown.
class TDxParticleDrawTest : public DxMeshTest
{
protected:
    void SetUp() override
    {
        DxMeshTest::SetUp();
        if (HasFatalFailure())
            return;
        // Routes texture lookups to the test's own class; TearDown clears it again before the base
        // fixture goes.
        DxSetNativeTextureFunction(ParticleTextureNative);
        // Rendering targets and the canvas are the render manager's business.
        previousRender = g_RenderManager;
        g_RenderManager = nullptr;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = nullptr;

        meshes = std::make_unique<TDxDynamicMeshManager>();
        meshes->SetDevice(device, filter.get(), &counters);
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = meshes.get();

        // The slot textures come through the global effect.
        TDxGlobalParameter slot{};
        slot.key = TName("Color0", 1);
        // The slot is registered before the global effect that declares Color0, and both come
        // before the particle shader that shares the texture.
        manager->SetGlobalParameters(&slot, 1);
        const std::vector<uint8_t> global = Compiled(GlobalEffect);
        manager->SetGlobalEffect(global.data(), static_cast<uint32_t>(global.size()));
        TVertexFormat particleFormat;
        TVertexFormat::SetPosTexCoordColor(&particleFormat);
        const std::vector<uint8_t> effect = Compiled(ParticleEffect);
        // The variants live in keptVariants and not in a local, so the pointer given to
        // SetVariants outlasts SetUp.
        std::vector<TDxShaderProgramData>& variants =
            keptVariants.emplace_back(std::vector<TDxShaderProgramData>{
                Variant(particleFormat.key, TName(), 1, effect)});
        shader = static_cast<TDxShader*>(manager->CreateShader(TName("particle", 1)));
        // Bit 0 stands for the one global slot registered above, Color0.
        shader->globalTextureMask = 1;
        shader->SetVariants(variants.data(), 1);
        shader->SetResourceBytes(data.data(), static_cast<uint32_t>(data.size()));
        // Comes after the variants and the effect bytes are set, since loading builds the shader
        // from them.
        shader->OnResourceLoad();
        shaderArray.shader = shader;
        g_Cluster->AddManager(&shaderArray, &TParticleShaderArray::Description());
        // Binds the name to element 0 of the test's shader array, so the shader can be found by
        // name as in a loaded cluster.
        g_Cluster->AddUserId(TName("Shader_particle_alphablend", 1),
                             TClusterHandle::Make(TParticleShaderArray::TypeId, 0));

        // A cyan 2 x 2 texture.
        device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture.native, nullptr);
        Keep(texture.native);
        D3DLOCKED_RECT locked{};
        texture.native->LockRect(0, &locked, nullptr, 0);
        const uint32_t cyan[2] = {0xFF00FFFFu, 0xFF00FFFFu};
        // Copied row by row, because the locked pitch may be larger than the 8 bytes of a row.
        for (int y = 0; y < 2; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, cyan, sizeof(cyan));
        texture.native->UnlockRect(0);
        texture.width = texture.height = 2;
        // No resource load runs for this texture, so its size and loaded state are set by hand.
        texture.state = TResource::StateLoaded;

        // The camera at the origin looks down +z.
        previousCameras = g_CameraManager;
        cameras = std::make_unique<TCameraManager>();
        g_CameraManager = cameras.get();
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        // At 90 degrees both ways, the visible half extent equals the depth: 20 units each way at
        // z = 20.
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        // Needs the node and the projection set first; the shader and the test both read the
        // resulting viewProjection.
        camera.UpdateMatrices();
        cameras->pActiveCamera = &camera;

        previousParticles = g_ParticleManager;
        particles = std::make_unique<TQFXParticleManager>();
        g_ParticleManager = particles.get();
    }
    void TearDown() override
    {
        // The particle manager goes while the mesh manager it draws through is still alive.
        particles.reset();
        g_ParticleManager = previousParticles;
        g_CameraManager = previousCameras;
        cameras.reset();
        meshes.reset();
        g_DynamicMeshManager = previousMeshes;
        g_CanvasManager = previousCanvas;
        g_RenderManager = previousRender;
        DxSetNativeTextureFunction(nullptr);
        DxMeshTest::TearDown();
    }

    // A placed system of yellow, 4-unit quads facing the camera, emitted at
    // once at the point and standing still; the cyan texture leaves green.
    void PlaceSystem(const TVector& at)
    {
        PlaceStillParticles(*particles, emitterNode, at, &texture, TVector(1.0f, 1.0f, 0.0f, 1.0f));
    }

    // Updates and renders frames; the last frame's pixels.
    std::vector<uint32_t> RenderFrames(int count)
    {
        std::vector<uint32_t> pixels;
        // Each frame advances the system by a thirtieth of a second before drawing it. With a
        // count of 0 the result is empty.
        for (int frame = 0; frame < count; ++frame)
        {
            // Clearing to black each time leaves only this frame's particles as non-black pixels,
            // which the counts in the test rely on.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            particles->UpdateManager(1.0f / 30.0f);
            particles->RenderManager();
            device->EndScene();
            int width = 0, height = 0;
            pixels = TDxQuadPainter::ReadBack(device, width, height);
            EXPECT_EQ(width, Width);
            EXPECT_EQ(height, Height);
        }
        return pixels;
    }

    // Rows are stored one after another. The top byte is masked off, so the cleared background
    // compares as 0.
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * Width + x] & 0xFFFFFF; }

    std::unique_ptr<TDxDynamicMeshManager> meshes;
    std::unique_ptr<TCameraManager> cameras;
    std::unique_ptr<TQFXParticleManager> particles;
    TParticleShaderArray shaderArray;
    TDxShader* shader = nullptr;
    TParticleTestTexture texture;
    TNode cameraNode;
    TCamera camera;
    TNode emitterNode;

private:
    TRenderManager* previousRender = nullptr;
    TCanvasManager* previousCanvas = nullptr;
    TDynamicMeshManager* previousMeshes = nullptr;
    TCameraManager* previousCameras = nullptr;
    TParticleManager* previousParticles = nullptr;
};

TEST_F(TDxParticleDrawTest, ParticlesAppearWhereTheEmitterProjectsAndNowhereWhileDisabled)
{
    // 20 units ahead and 10 to the side, where 64 pixels span 40 units and 48
    // pixels 40 units: a 4-unit particle covers 6.4 x 4.8 pixels.
    const TVector at(10.0f, 0.0f, 20.0f);
    PlaceSystem(at);
    std::vector<uint32_t> pixels = RenderFrames(3);
    // Stops here if nothing was emitted, as the pixel checks would then say nothing about
    // placement.
    ASSERT_GT(particles->GetSystem(0)->liveCount, 0);

    // Where the camera projects the emitter.
    const float* m = camera.viewProjection.m;
    // Multiplies the point as a row vector, with the translation in elements 12 to 15. For (10, 0,
    // 20), x / w is about 0.5 and y / w is 0.
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = at.x * m[c] + at.y * m[4 + c] + at.z * m[8 + c] + m[12 + c];
    // Maps -1..1 to pixels: (0.5 + 1) * 0.5 * 64 is about column 48.
    const int cx = static_cast<int>((clip[0] / clip[3] + 1.0f) * 0.5f * Width);
    // Clip y points up while rows run down, hence the subtraction; y = 0 lands on row 24 of 48.
    const int cy = static_cast<int>((1.0f - clip[1] / clip[3]) * 0.5f * Height);
    // A margin of 8 pixels keeps the samples and the counting box below inside the frame.
    ASSERT_TRUE(cx > 8 && cx < Width - 8 && cy > 8 && cy < Height - 8) << cx << ", " << cy;
    // The offsets stay within the quad's half size of 3.2 x 2.4 pixels, so each sample must be
    // fully green.
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-2, -1}, std::pair{2, 1}})
        EXPECT_EQ(At(pixels, cx + dx, cy + dy), Green) << dx << ", " << dy;
    int outside = 0, inside = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            if (At(pixels, x, y) == 0)
                continue;
            // A box of 9 x 7 pixels, a little larger than the quad to allow for rounding at its
            // edges.
            const bool near = x >= cx - 4 && x <= cx + 4 && y >= cy - 3 && y <= cy + 3;
            (near ? inside : outside) += 1;
        }
    EXPECT_EQ(outside, 0);
    // The quad covers 6.4 * 4.8, about 31 pixels; 25 leaves room for edge pixels that are not
    // drawn.
    EXPECT_GE(inside, 25);

    // The system stays placed and the frame still updates and renders, so a black picture comes
    // from the disabled state alone.
    particles->SetEnabled(0);
    pixels = RenderFrames(1);
    int anything = 0;
    for (uint32_t pixel : pixels)
        anything += (pixel & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_EQ(anything, 0);
}

} // namespace
