// The shipped sky description built by the content library beside the
// engine's content (the atmosphere folder added to it), and a level of the
// test's own with that sky in the built program, headless with the shipped
// start-up script: the frame shows the sky's dome where the background
// colour would be, without an error line.
#include "DecodedJpeg.h"
#include "LevelProgramFixture.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TLightManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "tools/content/SkyContent.h"

namespace {

class SkyProgramTest : public LevelProgramTest
{
protected:
    // The engine's content with the atmosphere folder, and the shipped sky
    // on nodes 1 (sky) and 2 (light); node 0 carries the camera, which the
    // level's viewport fits every frame.
    void BuildSkyLevel()
    {
        BeginLevel();
        Install<TLightManager>(g_LightManager);
        atmosphere = Install<TAtmosphereManager>(g_AtmosphereManager);
        engine.addedFolders = {QUELLARY_ATMOSPHERE_CONTENT};
        BuildEngine();
        ASSERT_FALSE(HasFatalFailure());
        for (TNode& node : nodes)
            node.localMatrix = node.worldMatrix = TMatrix(1.0f);
        g_ViewportManager->GetViewport(0)->flags |= TViewport::FlagDrawnByManager;
        TCamera* camera = g_CameraManager->GetCamera(0);
        camera->pNode = &nodes[0];
        nodes[0].AddObject(camera);
        TContentError error;
        ASSERT_TRUE(BuildSky(std::string(QUELLARY_ATMOSPHERE_CONTENT) + "/sky.txt", &nodes[1], &nodes[2],
                             engine.repository, sky, error))
            << error.Format();
        g_NodeManager->SetArray(TNode::TypeId, nodes, 3);
    }

    TAtmosphereManager* atmosphere = nullptr;
    TNode nodes[3];
    TSkyContent sky;
};

TEST_F(SkyProgramTest, TheShippedDescriptionGivesADynamicSkyOnItsNodes)
{
    BuildSkyLevel();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(atmosphere->atmospheres.Count(), 1);
    const TAtmosphere& built = atmosphere->atmospheres[0];
    EXPECT_EQ(built.mode, TAtmosphere::ModeDynamic);
    EXPECT_EQ(built.pNode, &nodes[1]);
    EXPECT_EQ(nodes[1].FindObject(TName("TAtmosphere")), &built);
    EXPECT_EQ(built.pMeshData, g_MeshManager->FindMeshData(TName("MeshData_atmosphere_dome")));
    EXPECT_EQ(built.pShader, g_ShaderManager->FindShader(TName("Shader_atmosphere_dome")));
    EXPECT_EQ(built.pSkySunShader, g_ShaderManager->FindShader(TName("Shader_atmosphere_sun")));
    EXPECT_EQ(built.pSkyElementsTexture, g_TextureManager->FindTexture(TName("Texture_atmosphere_elements")));
    EXPECT_EQ(built.colorKeyCount, 9);
    EXPECT_FLOAT_EQ(built.aColorKey1[2].y, 0.88f);
    ASSERT_NE(built.pSun, nullptr);
    EXPECT_EQ(built.aAmbientCloud.count, 4);
    EXPECT_EQ(built.aRainCloud.count, 2);
    EXPECT_EQ(built.aStars.count, 6);
    EXPECT_FLOAT_EQ(built.aStars.items[0]->basePosition.y, 600.0f);
    // The sun's light: a directional light on the light node.
    EXPECT_EQ(built.pLight, &nodes[2]);
    ASSERT_EQ(g_LightManager->GetLightCount(), 1);
    EXPECT_EQ(g_LightManager->GetLight(0)->kind, TLight::KindDirectional);
    EXPECT_EQ(nodes[2].FindObject(TName("TLight")), g_LightManager->GetLight(0));
    // Three square sprites of six vertices in the pool.
    EXPECT_EQ(sky.templates.size(), 3u);
    EXPECT_EQ(sky.pool->vertexCount, 18);
    EXPECT_EQ(sky.pool->size, 18u * 28u + 3u * 8u);
}

TEST_F(SkyProgramTest, ADescriptionWithFaultsIsRefused)
{
    BeginLevel();
    Install<TLightManager>(g_LightManager);
    Install<TAtmosphereManager>(g_AtmosphereManager);
    engine.addedFolders = {QUELLARY_ATMOSPHERE_CONTENT};
    BuildEngine();
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"dome MeshData_none Shader_atmosphere_dome\n",
         "sky.txt(1): error: no mesh 'MeshData_none' or shader 'Shader_atmosphere_dome'"},
        {"sun sun\n", "sky.txt(1): error: no sprite 'sun' before it"},
        {"sprite sun 0\n", "sky.txt(1): error: a sprite's half size is a number above 0"},
        {"key 1 2 3\n", "sky.txt(1): error: a key is three colours of three numbers"},
        {"sprite s 1\nsun s\nsun s\n", "sky.txt(3): error: a sky has one sun"},
        {"sprite s 1\nsun s\n", "sky.txt(0): error: a sky needs its dome, shaders, textures, colour keys and sun"},
        {"clouds 1\n", "sky.txt(1): error: unknown line 'clouds' or wrong number of words"},
    };
    const std::string path = (run.Path() / "sky.txt").string();
    for (const auto& fault : cases)
    {
        std::ofstream(path, std::ios::trunc) << fault.text;
        TSkyContent refused;
        TContentError error;
        EXPECT_FALSE(BuildSky(path, &nodes[1], &nodes[2], engine.repository, refused, error)) << fault.text;
        EXPECT_EQ(error.Format(), (run.Path() / fault.error).string()) << fault.text;
    }
}

TEST_F(SkyProgramTest, TheProgramDrawsTheLevelsSkyOverTheBackground)
{
    BuildSkyLevel();
    ASSERT_FALSE(HasFatalFailure());
    WriteLevel({g_NodeManager, g_LightManager, atmosphere});
    ASSERT_FALSE(HasFatalFailure());
    EditScript("resource.load \"level.data\"\nset rendermanager.backgroundcolor 0xFF00FF\n",
               "screenshot \"sky.jpg\"\n");
    // The first frame's deferred steps make the shadow targets.
    const TProgramRun program = Run("'Shadow BB'");
    EXPECT_EQ(program.exitCode, 0) << program.errors;
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
    const TDecodedJpeg shot = DecodeJpeg((run.Path() / "sky.jpg").string());
    ASSERT_GT(shot.width, 0);
    // Midnight (the time of day a level starts with): the dome in the
    // background picture's midnight colour, no magenta background.
    const uint32_t above = shot.Pixel(shot.width / 2, shot.height / 4);
    EXPECT_TRUE(NearColor(above, 0x0A1020)) << std::hex << above;
}

} // namespace
