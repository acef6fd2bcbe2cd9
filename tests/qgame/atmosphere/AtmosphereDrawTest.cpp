// The sky on the real device: a dynamic sky built in memory draws its sun
// with the shipped sun shader through the sprite batch and the back end's
// dynamic mesh, seen by a camera at the origin; the frame is read back.
#include "DxMeshFixture.h"

#include "directx/render/TDxDynamicMeshManager.h"
#include "engine/render/TCamera.h"
#include "engine/render/TCameraManager.h"
#include "engine/render/TRenderManager.h"
#include "engine/render/TViewport.h"
#include "engine/render/TViewportManagerBase.h"
#include "engine/system/TNode.h"
#include "qgame/atmosphere/AtmosphereParameters.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "tools/content/ShaderContent.h"

#include <memory>
#include <vector>

namespace {

// The global effect holds the slot texture the sky shaders share.
const char* const SkyGlobalEffect = R"(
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

class AtmosphereDrawTest : public DxMeshTest
{
protected:
    void SetUp() override
    {
        DxMeshTest::SetUp();
        if (HasFatalFailure())
            return;
        previousRender = g_RenderManager;
        g_RenderManager = nullptr;
        meshes = std::make_unique<TDxDynamicMeshManager>();
        meshes->SetDevice(device, filter.get(), &counters);
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = meshes.get();

        TDxGlobalParameter slot{};
        slot.key = TName("Color0", 1);
        manager->SetGlobalParameters(&slot, 1);
        globalBytes = Compiled(SkyGlobalEffect);
        manager->SetGlobalEffect(globalBytes.data(), static_cast<uint32_t>(globalBytes.size()));
        sunShader = ShippedShader("Shader_atmosphere_sun");

        previousCameras = g_CameraManager;
        cameras = std::make_unique<TCameraManager>();
        g_CameraManager = cameras.get();
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        cameras->SetMainCamera(&camera);
        previousViewports = g_ViewportManager;
        viewports = std::make_unique<TSkyDrawViewports>();
        viewports->pCurrentViewport = &viewports->viewport;
        g_ViewportManager = viewports.get();

        previousAtmosphere = g_AtmosphereManager;
        atmosphere = std::make_unique<TAtmosphereManager>();
        g_AtmosphereManager = atmosphere.get();
        g_AtmosphereParameters = TAtmosphereParameters::Start();
        BuildSunSky();
    }
    void TearDown() override
    {
        pool.__ResetRuntime();
        atmosphere.reset();
        g_AtmosphereManager = previousAtmosphere;
        g_AtmosphereParameters = TAtmosphereParameters::Start();
        g_ViewportManager = previousViewports;
        viewports.reset();
        g_CameraManager = previousCameras;
        cameras.reset();
        meshes.reset();
        g_DynamicMeshManager = previousMeshes;
        g_RenderManager = previousRender;
        DxMeshTest::TearDown();
    }

    // A shipped sky shader compiled as the content writer compiles it.
    TDxShader* ShippedShader(const char* name)
    {
        TVertexFormats formats;
        TContentError error;
        const std::string folder = QUELLARY_ATMOSPHERE_CONTENT;
        // The dome is a mesh of the engine's format.
        EXPECT_TRUE(ReadVertexFormats(std::string(QUELLARY_ENGINE_CONTENT) + "/vertex-formats.txt", formats, error))
            << error.Format();
        EXPECT_TRUE(ReadVertexFormats(folder + "/vertex-formats.txt", formats, error)) << error.Format();
        TShaderSource compiled;
        EXPECT_TRUE(CompileShaderSource(folder + "/" + name + ".fx", formats, compiled, error)) << error.Format();
        const uint32_t offset = static_cast<uint32_t>(data.size());
        data.insert(data.end(), compiled.effect.begin(), compiled.effect.end());
        variants = compiled.variants;
        for (TDxShaderProgramData& variant : variants)
            if (variant.size > 0)
                variant.effect += offset;
        auto* shader = static_cast<TDxShader*>(manager->CreateShader(TName(name, 1)));
        shader->globalTextureMask = compiled.globalTextureMask;
        shader->SetVariants(variants.data(), static_cast<int>(variants.size()));
        shader->SetResourceBytes(data.data(), static_cast<uint32_t>(data.size()));
        shader->OnResourceLoad();
        return shader;
    }

    // A dynamic sky with nothing but its sun: a 40 x 40 quad of six
    // vertices, drawn without a texture.
    void BuildSunSky()
    {
        const float corners[6][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, -20}, {20, 20}, {-20, 20}};
        for (const auto& corner : corners)
        {
            TSkyVertex vertex{};
            vertex.position[0] = corner[0];
            vertex.position[1] = corner[1];
            vertices.push_back(vertex);
        }
        templates.push_back(TSkyElementTemplate{0, 6});
        pool.pVertices = vertices.data();
        pool.vertexCount = 6;
        pool.pTemplates = templates.data();
        pool.templateCount = 1;
        pool.state = TResource::StateLoaded;
        sky.mode = TAtmosphere::ModeDynamic;
        sky.pNode = &skyNode;
        sky.pSun = &sun;
        sky.pSkySunShader = sunShader;
        atmosphere->SetArray(TAtmosphere::TypeId, &sky, 1);
        atmosphere->SetArray(TAtmosphereVertexPool::TypeId, &pool, 1);
        atmosphere->OnClusterLoad();
    }

    // One frame at the time of day; its pixels.
    std::vector<uint32_t> FrameAt(float t)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        atmosphere->timeOfDay = t;
        atmosphere->UpdateManager(0.0f);
        atmosphere->RenderManager();
        device->EndScene();
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
        EXPECT_EQ(width, Width);
        EXPECT_EQ(height, Height);
        return pixels;
    }

    // Pixels brighter than half in red.
    static int BrightPixels(const std::vector<uint32_t>& pixels)
    {
        int bright = 0;
        for (uint32_t pixel : pixels)
            if (((pixel >> 16) & 0xFF) > 128)
                ++bright;
        return bright;
    }

    std::unique_ptr<TDxDynamicMeshManager> meshes;
    std::unique_ptr<TCameraManager> cameras;
    std::unique_ptr<TSkyDrawViewports> viewports;
    std::unique_ptr<TAtmosphereManager> atmosphere;
    std::vector<uint8_t> globalBytes;
    std::vector<TDxShaderProgramData> variants;
    TDxShader* sunShader = nullptr;
    TNode cameraNode;
    TCamera camera;
    TNode skyNode;
    TSkyElement sun;
    TAtmosphere sky;
    std::vector<TSkyVertex> vertices;
    std::vector<TSkyElementTemplate> templates;
    TAtmosphereVertexPool pool;

private:
    TRenderManager* previousRender = nullptr;
    TDynamicMeshManager* previousMeshes = nullptr;
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
    TAtmosphereManager* previousAtmosphere = nullptr;
};

TEST_F(AtmosphereDrawTest, TheSunShinesAtNoonAndIsGoneAtMidnight)
{
    // Noon: the sun stands 45 degrees up in front of the camera (+z), in the
    // upper middle of the picture.
    const std::vector<uint32_t> noon = FrameAt(0.5f);
    EXPECT_GT(BrightPixels(noon), 4);
    const uint32_t centre = noon[7 * Width + Width / 2] & 0xFFFFFF;
    EXPECT_GT((centre >> 16) & 0xFF, 200u) << std::hex << centre;
    EXPECT_GT((centre >> 8) & 0xFF, 200u) << std::hex << centre;
    // Below the horizon nothing is drawn.
    EXPECT_EQ(noon[(Height - 4) * Width + Width / 2] & 0xFFFFFF, 0u);

    const std::vector<uint32_t> midnight = FrameAt(0.0f);
    EXPECT_EQ(BrightPixels(midnight), 0);
}

// The dome and the clouds' shaders load on the device as well.
TEST_F(AtmosphereDrawTest, TheOtherSkyShadersLoad)
{
    for (const char* name : {"Shader_atmosphere_dome", "Shader_atmosphere_elements"})
    {
        TDxShader* shader = ShippedShader(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(shader->state, TResource::StateLoaded) << name;
        EXPECT_FALSE(variants.empty()) << name;
    }
}

} // namespace
