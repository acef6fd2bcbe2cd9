/*
 * Tests how the game logic finds an orbit camera by name and makes it the current one.
 * SetOrbitCamera stores the index in parameters.camera and, if that entry has a camera, passes it
 * to the main viewport and the camera manager. GetCurrentOrbitCamera turns the index back into an
 * entry. The fixture lends its camera array to the logic and supplies the camera manager, while
 * tests that depend on a viewport manager set that pointer themselves.
 */
#include "GameLogicManagerFixture.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

#include <vector>

// Three orbit cameras of a level: "Cutter_Orbit_Camera" with a camera,
// "Truck_Orbit_Camera" without one, and "Player_Orbit_Camera" with one.
class GameLogicCamerasTest : public GameLogicManagerTest
{
protected:
    void SetUp() override
    {
        GameLogicManagerTest::SetUp();
        const char* names[] = {"Cutter_Orbit_Camera", "Truck_Orbit_Camera", "Player_Orbit_Camera"};
        for (int i = 0; i < 3; ++i)
        {
            cameras[i].name = TName(names[i]);
            cameras[i].pNode = &nodes[i];
        }
        cameras[0].pCamera = &views[0];
        // The third orbit camera gets the second view, so mixing up the two indexes would be
        // noticed.
        cameras[2].pCamera = &views[1];
        ASSERT_EQ(logic->SetArray(TOrbitCamera::TypeId, cameras, 3), 0);
        previousCameras = g_CameraManager;
        cameraManager = TrackedNew<TCameraManager>();
        g_CameraManager = cameraManager;
        // Only saved here; the tests replace the pointer and TearDown restores it.
        previousViewports = g_ViewportManager;
    }
    void TearDown() override
    {
        // A test may have left this pointing at a local viewport manager that no longer exists.
        g_ViewportManager = previousViewports;
        g_CameraManager = previousCameras;
        TrackedDelete(cameraManager);
        // The array belongs to the fixture, so the logic gives it up before the base class tears
        // down.
        logic->SetArray(TOrbitCamera::TypeId, nullptr, 0);
        GameLogicManagerTest::TearDown();
    }

    TOrbitCamera cameras[3];
    TNode nodes[3];
    TCamera views[2];
    TCameraManager* cameraManager = nullptr;
    TCameraManager* previousCameras = nullptr;
    TViewportManager* previousViewports = nullptr;
};

TEST_F(GameLogicCamerasTest, CamerasAreFoundByTheirOwnName)
{
    const struct
    {
        const char* name;
        int index;
    } cases[] = {{"Cutter_Orbit_Camera", 0}, {"Player_Orbit_Camera", 2}, {"Feller_Orbit_Camera", -1}, {"", -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(logic->FindOrbitCamera(TName(c.name)), c.index) << c.name;
        // The node lookup follows the index: 2 gives the third node, and -1 gives null.
        EXPECT_EQ(logic->FindOrbitCameraNode(TName(c.name)), c.index >= 0 ? &nodes[c.index] : nullptr) << c.name;
    }
    // Once the array is withdrawn, the name that gave 0 before must be unknown, with no stale
    // entry returned.
    logic->SetArray(TOrbitCamera::TypeId, nullptr, 0);
    EXPECT_EQ(logic->FindOrbitCamera(TName("Cutter_Orbit_Camera")), -1);
    EXPECT_EQ(logic->FindOrbitCameraNode(TName("Cutter_Orbit_Camera")), nullptr);
}

TEST_F(GameLogicCamerasTest, SetOrbitCameraGivesItsCameraToTheMainViewport)
{
    TViewportManager viewports;
    TViewport viewport;
    viewports.pCurrentViewport = &viewport;
    g_ViewportManager = &viewports;

    logic->SetOrbitCamera(TName("Player_Orbit_Camera"));
    EXPECT_EQ(logic->parameters.camera, 2);
    EXPECT_EQ(logic->GetCurrentOrbitCamera(), &cameras[2]);
    EXPECT_EQ(viewport.pCamera, &views[1]);
    EXPECT_EQ(cameraManager->GetMainCamera(), &views[1]);

    // Without a camera only the index changes.
    logic->SetOrbitCamera(TName("Truck_Orbit_Camera"));
    EXPECT_EQ(logic->parameters.camera, 1);
    EXPECT_EQ(viewport.pCamera, &views[1]);
    EXPECT_EQ(cameraManager->GetMainCamera(), &views[1]);

    // An unknown name changes nothing.
    logic->SetOrbitCamera(TName("WoodFactory_Orbit_Camera"));
    EXPECT_EQ(logic->parameters.camera, 1);
    EXPECT_EQ(viewport.pCamera, &views[1]);
    EXPECT_TRUE(LogLinesAt(90, "SetOrbitCamera").empty());
}

TEST_F(GameLogicCamerasTest, ClusterWithoutViewportStillGetsItsMainCamera)
{
    // Without a viewport manager the index and the main camera are still set; the missing viewport
    // only costs one log line.
    g_ViewportManager = nullptr;
    logic->SetOrbitCamera(TName("Cutter_Orbit_Camera"));
    EXPECT_EQ(logic->parameters.camera, 0);
    EXPECT_EQ(cameraManager->GetMainCamera(), &views[0]);
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::SetOrbitCamera(): error: no main viewport for camera 0").size(), 1u);
}

TEST_F(GameLogicCamerasTest, CameraIndexOutsideTheCamerasMeansNoneUntilOneIsNamed)
{
    // Valid indexes run from 0 to 2, so 3 is the first one past the end.
    for (int32_t index : {3, -1, 1000})
    {
        logic->parameters.camera = index;
        EXPECT_EQ(logic->GetCurrentOrbitCamera(), nullptr) << index;
        // Asked twice for each index: six calls in all, which together may log only one line.
        EXPECT_EQ(logic->GetCurrentOrbitCamera(), nullptr) << index;
    }
    // Logged once, for the first bad index.
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::GetCurrentOrbitCamera(): error: ").size(), 1u);
    EXPECT_EQ(LogLinesAt(90, "camera 3 outside the 3 orbit cameras").size(), 1u);

    g_ViewportManager = nullptr;
    // Naming a camera replaces the bad index, 1000 by now, with 1. This one has no camera to hand
    // on, so the missing viewport manager does not matter.
    logic->SetOrbitCamera(TName("Truck_Orbit_Camera"));
    EXPECT_EQ(logic->GetCurrentOrbitCamera(), &cameras[1]);
}
