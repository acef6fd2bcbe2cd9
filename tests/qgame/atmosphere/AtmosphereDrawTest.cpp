// The sky on the real device: a dynamic sky built in memory draws its sun
// with the shipped sun shader through the sprite batch and the back end's
// dynamic mesh, seen by a camera at the origin; the frame is read back.
#include "SkyDrawFixture.h"

#include <vector>

namespace {

class AtmosphereDrawTest : public SkyDrawTest
{
protected:
    void SetUp() override
    {
        SkyDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        sunShader = SkyShader("Shader_atmosphere_sun");
        BuildSunSky();
    }
    void TearDown() override
    {
        pool.__ResetRuntime();
        SkyDrawTest::TearDown();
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

    // Pixels brighter than half in red.
    static int BrightPixels(const std::vector<uint32_t>& pixels)
    {
        int bright = 0;
        for (uint32_t pixel : pixels)
            if (((pixel >> 16) & 0xFF) > 128)
                ++bright;
        return bright;
    }

    TDxShader* sunShader = nullptr;
    TNode skyNode;
    TSkyElement sun;
    TAtmosphere sky;
    std::vector<TSkyVertex> vertices;
    std::vector<TSkyElementTemplate> templates;
    TAtmosphereVertexPool pool;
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

// Behind the scene the sky shows only where the scene left the depth at the
// far plane: over a scene in the left half of the picture, even one as far
// as the depth buffer can tell from the far plane, the sun lights only the
// right half, and there as it does over an empty scene.
TEST_F(AtmosphereDrawTest, BehindTheSceneTheSunShowsOnlyWhereTheSceneLeftTheFarPlane)
{
    const std::vector<uint32_t> alone = FrameAt(0.5f);
    const D3DRECT left{0, 0, Width / 2, Height};
    for (const float depth : {0.5f, 0.99999f})
    {
        const std::vector<uint32_t> behind = FrameAt(0.5f, &left, depth);
        int litLeft = 0;
        int differentRight = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
            {
                const uint32_t pixel = behind[y * Width + x] & 0xFFFFFF;
                if (x < Width / 2)
                    litLeft += pixel != 0 ? 1 : 0;
                else
                    differentRight += pixel != (alone[y * Width + x] & 0xFFFFFF) ? 1 : 0;
            }
        EXPECT_EQ(litLeft, 0) << depth;
        EXPECT_EQ(differentRight, 0) << depth;
    }
    EXPECT_GT(BrightPixels(alone), 4);
}

// The dome and the clouds' shaders load on the device as well.
TEST_F(AtmosphereDrawTest, TheOtherSkyShadersLoad)
{
    for (const char* name : {"Shader_atmosphere_dome", "Shader_atmosphere_elements"})
    {
        TDxShader* shader = SkyShader(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(shader->state, TResource::StateLoaded) << name;
        EXPECT_FALSE(keptVariants.back().empty()) << name;
    }
}

} // namespace
