// The shipped sky on the headless device: the content function builds it
// from the shipped description into a repository of the test's own, whose
// vertex pool the sky loads through the resource manager; the shipped sky
// shaders draw it, seen by a camera at the origin looking down +z, and the
// frame is read back. The sun shows at noon and is gone at midnight.
#include "DxShippedShaderFixture.h"

#include "TemporaryFolder.h"
#include "engine/render/TCamera.h"
#include "engine/render/TCameraManager.h"
#include "engine/render/TLightManager.h"
#include "engine/render/TTextureManager.h"
#include "engine/render/TViewport.h"
#include "engine/render/TViewportManagerBase.h"
#include "engine/system/TNode.h"
#include "qgame/atmosphere/AtmosphereParameters.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "tools/content/SkyContent.h"

#include <memory>
#include <vector>

namespace {

// The camera plug-ins write while a viewport is current.
class TSkyFrameViewport : public TViewport
{
public:
    void Activate() override {}
};

class TSkyFrameViewports : public TViewportManagerBase
{
public:
    int GetViewportCount() override { return 1; }
    TViewport* GetViewport(int) override { return &viewport; }
    TSkyFrameViewport viewport;
};

// The sky's pictures, one white texture on the device for every name.
class TSkyFrameTextures : public TTextureManager
{
public:
    TTexture* FindTexture(TName) override { return white; }
    TTexture* white = nullptr;
};

// The dome, left undrawn, so that the sprites alone show.
class TSkyFrameDome : public TMeshData
{
public:
    void DrawWithShader(const TMatrix*, TShader*, TRenderObject*) override {}
};

class TSkyFrameDomes : public TMeshManager
{
public:
    TMeshData* FindMeshData(TName) override { return &dome; }
    TSkyFrameDome dome;
};

class SkyFrameTest : public DxShippedShaderTest
{
protected:
    void SetUp() override
    {
        DxShippedShaderTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string folder = QUELLARY_ATMOSPHERE_CONTENT;
        TContentError error;
        ASSERT_TRUE(ReadVertexFormats(folder + "/vertex-formats.txt", formats, error)) << error.Format();
        for (const char* name : {"Shader_atmosphere_dome", "Shader_atmosphere_elements", "Shader_atmosphere_sun"})
            Shader(name, folder);

        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        cameraNode.worldMatrix = TMatrix(1.0f);
        camera.pNode = &cameraNode;
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        cameras.SetMainCamera(&camera);
        previousViewports = g_ViewportManager;
        viewports.pCurrentViewport = &viewports.viewport;
        g_ViewportManager = &viewports;
        previousLights = g_LightManager;
        lights = std::make_unique<TLightManager>();
        g_LightManager = lights.get();
        previousAtmosphere = g_AtmosphereManager;
        atmosphere = std::make_unique<TAtmosphereManager>();
        g_AtmosphereManager = atmosphere.get();
        g_AtmosphereParameters = TAtmosphereParameters::Start();
        previousTextures = g_TextureManager;
        pictures.white = Texture(0xFFFFFFFFu);
        g_TextureManager = &pictures;

        // The meshes the description names are the stand-in's while it is
        // built; the device's draw the sprites.
        RepositoryBuilder repository(0x53, 0);
        g_MeshManager = &domes;
        const bool built = BuildSky(folder + "/sky.txt", &skyNode, &lightNode, repository, sky, error);
        g_MeshManager = meshes.get();
        ASSERT_TRUE(built) << error.Format();
        const std::string path = (repositoryFolder.Path() / "sky.data").string();
        ASSERT_TRUE(repository.Write(path));
        ASSERT_EQ(g_ResourceManager->LoadRepository(path.c_str(), 0), 0);
        // The repository carries no image: its load emptied the managers'
        // arrays, and the sky's records are handed back as an image's would
        // be. The cluster load requests the vertex pool, read from the
        // repository.
        atmosphere->SetArray(TAtmosphere::TypeId, sky.sky.get(), 1);
        atmosphere->SetArray(TSkyElement::TypeId, sky.elements.data(), static_cast<int32_t>(sky.elements.size()));
        atmosphere->SetArray(TAtmosphereVertexPool::TypeId, sky.pool.get(), 1);
        atmosphere->OnClusterLoad();
        ASSERT_EQ(sky.pool->state, TResource::StateLoaded) << LogText();
    }

    void TearDown() override
    {
        if (atmosphere)
        {
            sky.pool->OnResourceUnload();
            atmosphere.reset();
            g_AtmosphereManager = previousAtmosphere;
            g_AtmosphereParameters = TAtmosphereParameters::Start();
            lights.reset();
            g_LightManager = previousLights;
            g_TextureManager = previousTextures;
            g_ViewportManager = previousViewports;
            g_CameraManager = previousCameras;
        }
        DxShippedShaderTest::TearDown();
    }

    // The frame at the time of day.
    std::vector<uint32_t> FrameAt(float t)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        atmosphere->timeOfDay = t;
        atmosphere->UpdateManager(0.0f);
        atmosphere->RenderManager();
        device->EndScene();
        return Pixels();
    }

    // Pixels of the block around the sun's place at noon (45 degrees up
    // ahead: the top middle of the picture) whose red and green exceed a
    // half.
    static int SunPixels(const std::vector<uint32_t>& pixels)
    {
        int bright = 0;
        for (int y = 0; y < Height / 4; ++y)
            for (int x = Width / 2 - 4; x < Width / 2 + 4; ++x)
            {
                const uint32_t pixel = pixels[y * Width + x];
                if (((pixel >> 16) & 0xFF) > 128 && ((pixel >> 8) & 0xFF) > 128)
                    ++bright;
            }
        return bright;
    }

    TemporaryFolder repositoryFolder;
    TCameraManager cameras;
    TSkyFrameViewports viewports;
    TSkyFrameTextures pictures;
    TSkyFrameDomes domes;
    std::unique_ptr<TLightManager> lights;
    std::unique_ptr<TAtmosphereManager> atmosphere;
    TNode cameraNode;
    TCamera camera;
    TNode skyNode;
    TNode lightNode;
    TSkyContent sky;

private:
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
    TLightManager* previousLights = nullptr;
    TAtmosphereManager* previousAtmosphere = nullptr;
    TTextureManager* previousTextures = nullptr;
};

TEST_F(SkyFrameTest, TheShippedSunShinesAtNoonAndIsGoneAtMidnight)
{
    EXPECT_GT(SunPixels(FrameAt(0.5f)), 4);
    EXPECT_EQ(SunPixels(FrameAt(0.0f)), 0);
}

} // namespace
