// Cameras and viewports of the back end: creation, cluster loads, the device
// viewport and the order of Activate.
#include "directx/render/DxDeviceFixture.h"

#include "FatalMatcher.h"
#include "directx/render/scene/TDxCameraManager.h"
#include "directx/render/scene/TDxViewportManager.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/system/nodes/TNode.h"

namespace {

// Records what Activate has done by the time the global parameters are
// asked for.
class TActivationShaderManager : public TShaderManager
{
public:
    // Takes a snapshot at the moment of the call, so a test can prove order from state: whatever
    // Activate does later is missing from it.
    void UpdateGlobalParameters() override
    {
        // Zeroed first, so that a call without a device records four zeros instead of stray
        // memory.
        D3DVIEWPORT9 viewport{};
        if (g_Dx.device)
            g_Dx.device->GetViewport(&viewport);
        seen.push_back({viewport.X, viewport.Y, viewport.Width, viewport.Height});
        activeCamera = g_CameraManager->GetActiveCamera();
    }
    // One entry for each call, so its size also tells how often the parameters were asked for.
    std::vector<std::vector<DWORD>> seen;
    TCamera* activeCamera = nullptr;
};

class TDxViewportTest : public DxDeviceTest
{
protected:
    void SetUp() override
    {
        DxDeviceTest::SetUp();
        // The code under test reaches the managers through globals, so the fixture puts its own in
        // place and keeps the earlier pointers.
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        previousViewports = g_ViewportManager;
        g_ViewportManager = &viewports;
        previousShaders = g_ShaderManager;
        g_ShaderManager = &shaders;
    }
    void TearDown() override
    {
        // The globals are restored before the base tears down and before the fixture's managers
        // are destroyed, so nothing can reach them through a stale pointer.
        g_ShaderManager = previousShaders;
        g_ViewportManager = previousViewports;
        g_CameraManager = previousCameras;
        DxDeviceTest::TearDown();
    }

    TDxCameraManager cameras;
    TDxViewportManager viewports;
    TActivationShaderManager shaders;

private:
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
    TShaderManager* previousShaders = nullptr;
};

TEST_F(TDxViewportTest, RectangleGivesTheDeviceViewportInWholePixels)
{
    TViewport* viewport = viewports.__CreateViewport(TName("main"), 0);
    EXPECT_EQ(viewport->flags, 6);
    EXPECT_EQ(viewport->deviceViewport.width, 256);
    EXPECT_EQ(viewport->GetMinDepth(), 0.0f);
    EXPECT_EQ(viewport->GetMaxDepth(), 1.0f);

    // The arguments are left, top, right and bottom. Fractions are cut, not rounded: 10.7 gives x
    // 10, and the right edge at 110.9 gives a width of 100.
    viewport->SetRect(10.7f, 20.2f, 110.9f, 220.5f);
    const TDeviceViewport& device = viewport->deviceViewport;
    EXPECT_EQ(std::vector<int>({device.x, device.y, device.width, device.height}),
              std::vector<int>({10, 20, 100, 200}));
    // The viewport itself keeps the exact edge; only the device copy is in whole pixels.
    EXPECT_EQ(viewport->right, 110.9f);
}

TEST_F(TDxViewportTest, ClusterWithoutCamerasLeavesMainAndActiveNull)
{
    cameras.SetArray(TCamera::TypeId, nullptr, 0);
    cameras.OnClusterLoad();
    EXPECT_EQ(cameras.GetMainCamera(), nullptr);
    EXPECT_EQ(cameras.GetActiveCamera(), nullptr);

    TNode node;
    TCamera* camera = cameras.__CreateCamera(&node);
    EXPECT_EQ(camera->pNode, &node);
    EXPECT_EQ(camera->typeName, TName("TCamera"));
    // A camera made by hand counts as well as a loaded one: with the array still empty, this load
    // picks it as both main and active.
    cameras.OnClusterLoad();
    EXPECT_EQ(cameras.GetMainCamera(), camera);
    EXPECT_EQ(cameras.GetActiveCamera(), camera);
    cameras.OnClusterUnload();
    EXPECT_EQ(cameras.GetMainCamera(), nullptr);
}

// An added viewport is the current set's last; a set holds eight.
TEST_F(TDxViewportTest, AddedViewportsJoinTheCurrentSetUpToEight)
{
    TViewportSet sets[1] = {};
    viewports.SetArray(TViewportSet::TypeId, sets, 1);
    // Handing over the sets selects the first one as current and as the game set; viewports added
    // later join the current set.
    ASSERT_EQ(viewports.pCurrentSet, &sets[0]);
    EXPECT_EQ(viewports.pGameSet, &sets[0]);
    TViewport* last = nullptr;
    for (int i = 0; i < TViewportSet::MaxViewports; ++i)
    {
        // The second argument of 1 adds the viewport to the current set; 0 creates it outside any
        // set.
        last = viewports.__CreateViewport(TName("view"), 1);
        EXPECT_EQ(sets[0].aViewport[sets[0].count - 1], last);
    }
    EXPECT_EQ(sets[0].count, 8);
    // A full set does not hinder a viewport that stays outside it.
    EXPECT_EQ(viewports.__CreateViewport(TName("aside"), 0)->name, TName("aside"));
    EXPECT_FATAL(viewports.__CreateViewport(TName("ninth"), 1), "TDxViewportManager::__CreateViewport",
                 "count too big");
    // The sets are local to this test while the manager lives on in the fixture, so it must let go
    // of them here.
    viewports.SetArray(TViewportSet::TypeId, nullptr, 0);
}

// Activate fits the camera, sets the device viewport, makes the camera the
// active one, and only then asks for the global parameters.
TEST_F(TDxViewportTest, ActivateSetsTheViewportAndCameraBeforeTheParameters)
{
    // The recorder reads the viewport from the device, so one has to exist before Activate runs.
    Start();
    TCamera* camera = cameras.__CreateCamera(nullptr);
    camera->horizontalAngle = 60.0f;
    camera->verticalAngle = 40.0f;
    camera->nearClip = 1.0f;
    camera->farClip = 100.0f;
    TViewport* viewport = viewports.__CreateViewport(TName("main"), 0);
    viewport->SetRect(10.0f, 20.0f, 110.0f, 120.0f);
    viewport->SetCamera(camera);
    viewport->Activate();

    ASSERT_EQ(shaders.seen.size(), 1u);
    // Width and height are differences of the edges: 110 - 10 and 120 - 20.
    EXPECT_EQ(shaders.seen[0], std::vector<DWORD>({10, 20, 100, 100}));
    EXPECT_EQ(shaders.activeCamera, camera);
    // Nothing here fills the projection, so a non-zero first entry shows that Activate derived it
    // from the camera's angles and clip distances.
    EXPECT_NE(camera->projection.m[0], 0.0f);
}

} // namespace

namespace {

// A loaded image's counts are cut to the eight entries of the arrays they
// count, so that drawing never walks past them.
TEST_F(TDxViewportTest, LoadedCountsBeyondTheArraysAreCutWithALine)
{
    // The manager works on these arrays in place, which is why the cut counts can be read back
    // from them; the vectors must not be resized while it holds their pointers.
    std::vector<TDxViewport> loaded(3);
    loaded[0].name = TName("Main");
    loaded[0].renderSceneCount = 9;
    loaded[1].name = TName("Side");
    loaded[1].renderSceneCount = -3;
    // Eight is the largest count allowed and passes unchanged, while 9 is cut to 8 and -3 raised
    // to 0.
    loaded[2].renderSceneCount = 8;
    std::vector<TViewportSet> sets(1);
    sets[0].name = TName("Game");
    sets[0].count = 12;
    // A cut count is logged but is not a failure: SetArray still returns 0 and the data is used.
    ASSERT_EQ(viewports.SetArray(TViewport::TypeId, loaded.data(), 3), 0);
    ASSERT_EQ(viewports.SetArray(TViewportSet::TypeId, sets.data(), 1), 0);

    EXPECT_EQ(loaded[0].renderSceneCount, 8);
    EXPECT_EQ(loaded[1].renderSceneCount, 0);
    EXPECT_EQ(loaded[2].renderSceneCount, 8);
    EXPECT_EQ(sets[0].count, 8);
    const std::string log = LogText();
    for (const char* line : {"TDxViewportManager::SetArray(): error: viewport 'Main' has 9 entries; cut to 8",
                             "TDxViewportManager::SetArray(): error: viewport 'Side' has -3 entries; cut to 0",
                             "TDxViewportManager::SetArray(): error: viewport set 'Game' has 12 entries; cut to 8"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(viewports.pCurrentSet, &sets[0]);

    // Both arrays are detached before the vectors that own them go out of scope.
    viewports.SetArray(TViewport::TypeId, nullptr, 0);
    viewports.SetArray(TViewportSet::TypeId, nullptr, 0);
}

} // namespace
