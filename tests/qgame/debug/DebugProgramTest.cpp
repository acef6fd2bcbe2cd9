// The built program, headless with the shipped start-up script, on a level
// of the test's own with the engine's camera: with "set info.fps 1" the
// screenshot of the first frame carries white text in its top-right corner,
// and with the variable at 0 it carries none. "set camera.enable 1" finds
// the level's spectator camera, and says so in the log when there is none.
#include "DecodedJpeg.h"
#include "LevelProgramFixture.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TViewport.h"
#include "engine/system/nodes/TNode.h"
#include "tools/content/SpectatorContent.h"

namespace {

class DebugProgramTest : public LevelProgramTest
{
protected:
    TDecodedJpeg Shot(const std::string& afterLoad, bool spectator = false)
    {
        BeginLevel();
        BuildEngine();
        if (HasFatalFailure())
            return {};
        EXPECT_GT(g_ViewportManager->GetViewportCount(), 0);
        EXPECT_GT(g_CameraManager->GetCameraCount(), 0);
        if (HasFailure())
            return {};
        g_ViewportManager->GetViewport(0)->flags |= TViewport::FlagDrawnByManager;
        // The spectator first: a new camera may move the camera array.
        int nodeCount = 1;
        if (spectator)
        {
            EXPECT_NE(AddSpectatorCamera(nodes[nodeCount++], TVector(0.0f, 5.0f, -10.0f)), nullptr);
        }
        TCamera* camera = g_CameraManager->GetCamera(0);
        camera->pNode = &nodes[0];
        nodes[0].AddObject(camera);
        nodes[0].localMatrix = nodes[0].worldMatrix = TMatrix(1.0f);
        g_NodeManager->SetArray(TNode::TypeId, nodes, nodeCount);
        WriteLevel({g_NodeManager});
        if (HasFatalFailure())
            return {};
        EditScript("resource.load \"level.data\"\n" + afterLoad, "screenshot \"fps.jpg\"\n");
        const TProgramRun program = Run("'Shadow BB'");
        EXPECT_EQ(program.exitCode, 0) << program.errors;
        return DecodeJpeg((run.Path() / "fps.jpg").string());
    }

    // Nearly white pixels of the top-right 100 x 25.
    static int WhiteCornerPixels(const TDecodedJpeg& shot)
    {
        int count = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = shot.width - 100; x < shot.width; ++x)
            {
                const uint32_t pixel = shot.Pixel(x, y);
                if ((pixel & 0xFF) > 0xC0 && ((pixel >> 8) & 0xFF) > 0xC0 && ((pixel >> 16) & 0xFF) > 0xC0)
                    ++count;
            }
        return count;
    }

    TNode nodes[2];
};

TEST_F(DebugProgramTest, TheFrameRateIsWrittenInTheTopRightCorner)
{
    const TDecodedJpeg shot = Shot("set info.fps 1\n");
    ASSERT_GT(shot.width, 100);
    EXPECT_GT(WhiteCornerPixels(shot), 20);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

TEST_F(DebugProgramTest, WithTheVariableAtZeroTheCornerHasNoText)
{
    const TDecodedJpeg shot = Shot("set info.fps 0\n");
    ASSERT_GT(shot.width, 100);
    EXPECT_EQ(WhiteCornerPixels(shot), 0);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

TEST_F(DebugProgramTest, TheSpectatorCameraOfTheLevelIsFound)
{
    Shot("set camera.enable 1\n", true);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

TEST_F(DebugProgramTest, WithoutASpectatorCameraTheProgramLogsWhy)
{
    Shot("set camera.enable 1\n");
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("TDebugManager::CameraEnable(): error: unable to find 'spectator' camera"),
              std::string::npos)
        << errors[0];
}

} // namespace
