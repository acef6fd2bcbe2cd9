// Rain on the real device: the shipped drop shader, compiled as the content
// writer compiles it, draws the weather manager's layers through the back
// end's dynamic mesh for a camera at the origin looking down +z; the frame
// is read back. The mesh record outlives every cluster unload.
#include "DxShippedShaderFixture.h"

#include "core/math/TRandom.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/weather/TDynamicWeatherManager.h"
#include "tools/content/ShaderContent.h"

#include <memory>
#include <vector>

namespace {

class WeatherDeviceDrawTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        TContentError error;
        ASSERT_TRUE(ReadVertexFormats(std::string(QUELLARY_WEATHER_CONTENT) + "/vertex-formats.txt", formats, error))
            << error.Format();
        shader = Published("Shader_dynamicweather", QUELLARY_WEATHER_CONTENT);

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
        DxShippedShaderTest::TearDown();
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

    std::unique_ptr<TCameraManager> cameras;
    std::unique_ptr<TDynamicWeatherManager> weather;
    TDxShader* shader = nullptr;
    TNode cameraNode;
    TCamera camera;

private:
    TCameraManager* previousCameras = nullptr;
    TDynamicWeatherManager* previousWeather = nullptr;
};

TEST_F(WeatherDeviceDrawTest, DropsFallAtIntensityOneAndNoneAtZero)
{
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->state, TResource::StateLoaded);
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
    EXPECT_EQ(dynamicMeshes->GetDynamicMeshDataCount(), 1);
    EXPECT_GT(DropPixels(), 20);
}

} // namespace
