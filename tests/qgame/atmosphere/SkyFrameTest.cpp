// The shipped sky on the headless device: the content function builds it
// from the shipped description into a repository of the test's own, whose
// vertex pool the sky loads through the resource manager; the shipped sky
// shaders draw it, seen by a camera at the origin looking down +z, and the
// frame is read back. The sun shows at noon and is gone at midnight.
#include "SkyDrawFixture.h"

#include "TemporaryFolder.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/nodes/TNode.h"
#include "tools/content/SkyContent.h"

#include <memory>
#include <vector>

namespace {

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

class SkyFrameTest : public SkyDrawTest
{
protected:
    void SetUp() override
    {
        SkyDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string folder = SkyFolder();
        for (const char* name : {"Shader_atmosphere_dome", "Shader_atmosphere_elements", "Shader_atmosphere_sun"})
            SkyShader(name);
        previousLights = g_LightManager;
        lights = std::make_unique<TLightManager>();
        g_LightManager = lights.get();
        previousTextures = g_TextureManager;
        pictures.white = Texture(0xFFFFFFFFu);
        g_TextureManager = &pictures;

        // The meshes the description names are the stand-in's while it is
        // built; the device's draw the sprites.
        RepositoryBuilder repository(0x53, 0);
        g_MeshManager = &domes;
        TContentError error;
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
        if (lights)
        {
            sky.pool->OnResourceUnload();
            atmosphere.reset();
            lights.reset();
            g_LightManager = previousLights;
            g_TextureManager = previousTextures;
        }
        SkyDrawTest::TearDown();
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
    TSkyFrameTextures pictures;
    TSkyFrameDomes domes;
    std::unique_ptr<TLightManager> lights;
    TNode skyNode;
    TNode lightNode;
    TSkyContent sky;

private:
    TLightManager* previousLights = nullptr;
    TTextureManager* previousTextures = nullptr;
};

TEST_F(SkyFrameTest, TheShippedSunShinesAtNoonAndIsGoneAtMidnight)
{
    EXPECT_GT(SunPixels(FrameAt(0.5f)), 4);
    EXPECT_EQ(SunPixels(FrameAt(0.0f)), 0);
}

} // namespace
