// Rain on the real device: the shipped drop shader, compiled as the content
// writer compiles it, draws the weather manager's layers through the back
// end's dynamic mesh for a camera at the origin looking down +z; the frame
// is read back. The mesh record outlives every cluster unload.
#include "DxMeshFixture.h"

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterHandle.h"
#include "core/math/TRandom.h"
#include "directx/render/TDxDynamicMeshManager.h"
#include "engine/render/TCamera.h"
#include "engine/render/TCameraManager.h"
#include "engine/render/TRenderManager.h"
#include "engine/system/TNode.h"
#include "qgame/weather/TDynamicWeatherManager.h"
#include "tools/content/ShaderContent.h"

#include <memory>
#include <vector>

namespace {

// The global effect holds the slot texture the shader shares.
const char* const WeatherGlobalEffect = R"(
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

// The one shader offered to the cluster as an array of its own type, so
// that its user id resolves.
class TWeatherShaderArray : public TClusterManager
{
public:
    static constexpr uint16_t TypeId = 903;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override
    {
        if (typeId != TypeId || !shader)
            return 1;
        *base = shader;
        *count = 1;
        *description = &Description();
        return 0;
    }
    static TClassDescription& Description()
    {
        static TClassDescription description("TWeatherDeviceShader", TypeId, sizeof(TDxShader), nullptr, 0, {});
        return description;
    }
    TDxShader* shader = nullptr;
};

class WeatherDeviceDrawTest : public DxMeshTest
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
        globalBytes = Compiled(WeatherGlobalEffect);
        manager->SetGlobalEffect(globalBytes.data(), static_cast<uint32_t>(globalBytes.size()));
        shaders.shader = ShippedShader();
        g_Cluster->AddManager(&shaders, &TWeatherShaderArray::Description());
        g_Cluster->AddUserId(TName("Shader_dynamicweather", 1), TClusterHandle::Make(TWeatherShaderArray::TypeId, 0));
        g_Cluster->__BuildTypeTable();

        previousCameras = g_CameraManager;
        cameras = std::make_unique<TCameraManager>();
        g_CameraManager = cameras.get();
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        camera.UpdateMatrices();
        cameras->SetActiveCamera(&camera);

        // The same drops every run.
        g_Random.Seed(76);
        previousWeather = g_DynamicWeatherManager;
        weather = std::make_unique<TDynamicWeatherManager>();
        g_DynamicWeatherManager = weather.get();
        TDynamicWeatherManager::GetEnableVariable().SetInt(1);
    }
    void TearDown() override
    {
        if (weather)
            weather->OnClusterUnload();
        weather.reset();
        g_DynamicWeatherManager = previousWeather;
        g_CameraManager = previousCameras;
        cameras.reset();
        meshes.reset();
        g_DynamicMeshManager = previousMeshes;
        g_RenderManager = previousRender;
        DxMeshTest::TearDown();
    }

    // The shipped drop shader with its vertex format.
    TDxShader* ShippedShader()
    {
        TVertexFormats formats;
        TContentError error;
        const std::string folder = QUELLARY_WEATHER_CONTENT;
        EXPECT_TRUE(ReadVertexFormats(folder + "/vertex-formats.txt", formats, error)) << error.Format();
        TShaderSource compiled;
        EXPECT_TRUE(CompileShaderSource(folder + "/Shader_dynamicweather.fx", formats, compiled, error))
            << error.Format();
        data.insert(data.end(), compiled.effect.begin(), compiled.effect.end());
        variants = compiled.variants;
        auto* shader = static_cast<TDxShader*>(manager->CreateShader(TName("Shader_dynamicweather", 1)));
        shader->globalTextureMask = compiled.globalTextureMask;
        shader->SetVariants(variants.data(), static_cast<int>(variants.size()));
        shader->SetResourceBytes(data.data(), static_cast<uint32_t>(data.size()));
        shader->OnResourceLoad();
        return shader;
    }

    // Big drops at the intensity, with a texture id that names no texture:
    // the drops are drawn white.
    void Rain(float intensity)
    {
        TWeatherSettings settings = TWeatherSettings::Defaults();
        settings.intensity = intensity;
        settings.opacity = 1.0f;
        settings.dropSize = 0.1f;
        settings.streakLength = 0.5f;
        settings.textureName = TName("Texture_drops", 1).Value();
        weather->SetCurrentSettings(settings);
    }

    // One update and frame; the pixels brighter than a quarter.
    int DropPixels()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        weather->UpdateManager(0.05f);
        weather->RenderManager();
        device->EndScene();
        int width = 0;
        int height = 0;
        const std::vector<uint32_t> pixels = TDxQuadPainter::ReadBack(device, width, height);
        int bright = 0;
        for (uint32_t pixel : pixels)
            if (((pixel >> 16) & 0xFF) > 64 && ((pixel >> 8) & 0xFF) > 64 && (pixel & 0xFF) > 64)
                ++bright;
        return bright;
    }

    std::unique_ptr<TDxDynamicMeshManager> meshes;
    std::unique_ptr<TCameraManager> cameras;
    std::unique_ptr<TDynamicWeatherManager> weather;
    TWeatherShaderArray shaders;
    std::vector<uint8_t> globalBytes;
    std::vector<TDxShaderProgramData> variants;
    TNode cameraNode;
    TCamera camera;

private:
    TRenderManager* previousRender = nullptr;
    TDynamicMeshManager* previousMeshes = nullptr;
    TCameraManager* previousCameras = nullptr;
    TDynamicWeatherManager* previousWeather = nullptr;
};

TEST_F(WeatherDeviceDrawTest, DropsFallAtIntensityOneAndNoneAtZero)
{
    ASSERT_NE(shaders.shader, nullptr);
    EXPECT_EQ(shaders.shader->state, TResource::StateLoaded);
    Rain(1.0f);
    const int raining = DropPixels();
    EXPECT_GT(raining, 20);
    // Mostly sky between the drops.
    EXPECT_LT(raining, Width * Height / 2);
    Rain(0.0f);
    EXPECT_EQ(DropPixels(), 0);
}

TEST_F(WeatherDeviceDrawTest, ARoofOverTheCameraKeepsTheRainOut)
{
    Rain(1.0f);
    ASSERT_GT(DropPixels(), 20);
    // A box of half sizes 200 around the camera: every drop lies inside.
    TNode roofNode;
    roofNode.worldMatrix = TMatrix(1.0f);
    TWeatherOcclusionBox roof;
    roof.pNode = &roofNode;
    roof.sizeX = roof.sizeY = roof.sizeZ = 200.0f;
    weather->SetArray(TWeatherOcclusionBox::TypeId, &roof, 1);
    EXPECT_EQ(DropPixels(), 0);
    weather->SetArray(TWeatherOcclusionBox::TypeId, nullptr, 0);
}

TEST_F(WeatherDeviceDrawTest, FortyUnloadsWithFramesBetweenKeepOneMeshRecord)
{
    Rain(1.0f);
    for (int load = 0; load < 40; ++load)
    {
        ASSERT_GT(DropPixels(), 20) << load;
        weather->OnClusterUnload();
        resources->OnClusterUnload();
    }
    EXPECT_EQ(meshes->GetDynamicMeshDataCount(), 1);
    EXPECT_GT(DropPixels(), 20);
}

} // namespace
