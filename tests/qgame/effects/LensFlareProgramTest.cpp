// The built program, headless with the shipped start-up script, on a level
// of the test's own: the engine's camera on a node at the origin looking
// down +z, and 20 units ahead a node with a flare of test size 0 in a green
// texture. The main loop is ended once the first frame is being drawn, and
// the screenshot taken after it shows the flare in the middle of the
// picture; with "set effect.lensflares 0" it does not.
#include "DecodedJpeg.h"
#include "LevelProgramFixture.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/TLensFlareManager.h"
#include "tools/content/LensFlareContent.h"
#include "tools/content/TextureContent.h"

namespace {

class LensFlareProgramTest : public LevelProgramTest
{
protected:
    void WriteFlareLevel()
    {
        BeginLevel();
        TLensFlareManager* flares = Install<TLensFlareManager>(g_LensFlareManager);
        BuildEngine();
        ASSERT_FALSE(HasFatalFailure());
        TContentError error;
        const std::string pictures = (run.Path() / "flare-textures.txt").string();
        std::ofstream(pictures) << "texture Texture_flare 4 4\nrect 0 0 4 4 0xFF20C040\n";
        ASSERT_TRUE(BuildTextures(pictures, engine.repository, error)) << error.Format();

        // The level's viewport is drawn by the viewport manager, which fits
        // the camera's projection to it every frame.
        ASSERT_GT(g_ViewportManager->GetViewportCount(), 0);
        g_ViewportManager->GetViewport(0)->flags |= TViewport::FlagDrawnByManager;
        ASSERT_GT(g_CameraManager->GetCameraCount(), 0);
        TCamera* camera = g_CameraManager->GetCamera(0);
        camera->pNode = &nodes[0];
        nodes[0].AddObject(camera);
        for (TNode& node : nodes)
            node.localMatrix = node.worldMatrix = TMatrix(1.0f);
        for (TMatrix* matrix : {&nodes[1].localMatrix, &nodes[1].worldMatrix})
            matrix->m[14] = 20.0f;
        TLensFlareSource source;
        source.texture = "Texture_flare";
        source.blendMode = 0;
        source.testSize = 0.0f;
        source.width = 3.0f;
        source.height = 3.0f;
        ASSERT_TRUE(BuildLensFlares("level.txt", {&nodes[1]}, source, nullptr, source, content, error))
            << error.Format();
        g_NodeManager->SetArray(TNode::TypeId, nodes, 2);
        WriteLevel({g_NodeManager, flares});
    }

    // The screenshot of the first frame drawn on the level.
    TDecodedJpeg Shot(const std::string& afterLoad)
    {
        WriteFlareLevel();
        if (HasFatalFailure())
            return {};
        EditScript("resource.load \"level.data\"\n" + afterLoad, "screenshot \"flare.jpg\"\n");
        // The first frame's deferred steps make the shadow targets.
        const TProgramRun program = Run("'Shadow BB'");
        EXPECT_EQ(program.exitCode, 0) << program.errors;
        EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
        return DecodeJpeg((run.Path() / "flare.jpg").string());
    }

    TNode nodes[2];
    TLensFlareContent content;
};

TEST_F(LensFlareProgramTest, TheScreenshotShowsTheFlareBeforeTheCamera)
{
    const TDecodedJpeg shot = Shot("");
    ASSERT_GT(shot.width, 0);
    const uint32_t centre = shot.Pixel(shot.width / 2, shot.height / 2);
    // Within the picture's compression of the texture's 0x20C040.
    EXPECT_GT((centre >> 8) & 0xFF, 0xA0u) << std::hex << centre;
    EXPECT_LT((centre >> 16) & 0xFF, 0x50u) << std::hex << centre;
    EXPECT_LT(centre & 0xFF, 0x70u) << std::hex << centre;
}

TEST_F(LensFlareProgramTest, SwitchedOffTheFlareIsNotInTheScreenshot)
{
    const TDecodedJpeg shot = Shot("set effect.lensflares 0\n");
    ASSERT_GT(shot.width, 0);
    const uint32_t centre = shot.Pixel(shot.width / 2, shot.height / 2);
    EXPECT_LT((centre >> 8) & 0xFF, 0x40u) << std::hex << centre;
}

} // namespace
