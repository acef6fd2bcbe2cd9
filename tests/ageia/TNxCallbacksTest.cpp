/*
 * Drives the manager through its contacts with the physics SDK and the debug canvas: error
 * reports, wake and sleep notices, refused creations, group settings and the debug view. Two
 * recording classes stand in for a body's listener and the canvas and turn each call into text, so
 * a test compares a whole sequence at once. Scenes are built first, OnClusterLoad then prepares
 * them for simulation, and frames or a render pass produce the calls to compare.
 */
#include "ageia/TNxCallbacks.h"

#include "DynamicsFixture.h"
#include "FatalMatcher.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST_F(DynamicsTest, TheOutputStreamLogsByCode)
{
    struct TCase
    {
        NxErrorCode code;
        std::string line;
    };
    // Of these codes only NXE_DB_WARNING is logged as a warning; even NXE_DB_INFO goes out as an
    // error. The backslash in the file name passed below comes out as a forward slash.
    const TCase cases[] = {
        {NXE_DB_WARNING, "TNxErrorStream::reportError(): warning: sdk/scene.cpp (12) :warning : slow"},
        {NXE_INTERNAL_ERROR, "TNxErrorStream::reportError(): error: sdk/scene.cpp (12) :unknown error : slow"},
        {NXE_INVALID_PARAMETER, "TNxErrorStream::reportError(): error: sdk/scene.cpp (12) :invalid parameter : slow"},
        {NXE_DB_INFO, "TNxErrorStream::reportError(): error: sdk/scene.cpp (12) :info : slow"},
    };
    for (const TCase& c : cases)
    {
        TNxErrorStream::Get().reportError(c.code, "slow", "sdk\\scene.cpp", 12);
        EXPECT_EQ(LogLines(c.line).size(), 1u) << c.line;
    }
    // The stream answers a failed SDK assertion with a breakpoint request, besides logging it.
    EXPECT_EQ(TNxErrorStream::Get().reportAssertViolation("bad", "a\\b.cpp", 7), NX_AR_BREAKPOINT);
    EXPECT_EQ(LogLines("TNxErrorStream::reportAssertViolation(): error: access violation : bad (a/b.cpp line 7)").size(),
              1u);
    TNxErrorStream::Get().print("hello");
    EXPECT_EQ(LogLines("TNxErrorStream::print(): hello").size(), 1u);
}

// Records notices in order. One that arrives for a body other than self gets a question mark, so a
// wrong body fails the comparison just as a wrong order does.
class TRecordingListener : public TDynamicsBodyMethods
{
public:
    void OnWake(TDynamicsBody* body) override { calls.push_back(body == self ? "wake" : "wake ?"); }
    void OnSleep(TDynamicsBody* body) override { calls.push_back(body == self ? "sleep" : "sleep ?"); }
    TDynamicsBody* self = nullptr;
    std::vector<std::string> calls;
};

TEST_F(DynamicsTest, WakeAndSleepNoticesReachTheListener)
{
    dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
    MakeGround();
    // The box's underside starts at 1.0 and the ground's top lies at 0.5, so the box has half a
    // unit to fall before it can rest.
    TNxDynamicsBody& box = MakeBox(0, 1.5f, 0, 0.5f);
    TRecordingListener listener;
    listener.self = &box;
    box.pMethods = &listener;
    dynamics->OnClusterLoad();
    // 600 frames of 1/60 make ten seconds, time to land, settle and fall asleep. The exact list
    // below also rules out repeated notices.
    RunFrames(600);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"wake", "sleep"}));
    EXPECT_TRUE(box.IsSleeping());

    box.WakeUp(1.0f);
    RunFrames(1);
    EXPECT_FALSE(box.IsSleeping());
    EXPECT_TRUE(InAwakeList(box));
}

TEST_F(DynamicsTest, ABodyOnADisabledNodeStaysOutOfTheAwakeList)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    // Disabled before the load, so that the actor is already kinematic when it is first checked.
    box.pNode->Enable(TNode::Off, TNode::Own);
    dynamics->OnClusterLoad();
    EXPECT_TRUE(box.actor->readBodyFlag(NX_BF_KINEMATIC));
    // The wake notice is called directly, without waiting for the simulation, to show that the
    // body itself declines to join the list.
    box.__OnWake(dynamics);
    EXPECT_FALSE(InAwakeList(box));
}

TEST_F(DynamicsTest, ARefusedSdkFailsTheInitialization)
{
    // The fixture has already initialised the manager, so it is shut down first to make the next
    // initialization create the SDK again.
    dynamics->FinalizeManager();
    RefuseNextCreation(TRefusedCreation::Sdk);
    EXPECT_EQ(dynamics->InitializeManager(), 1);
    EXPECT_EQ(LogLines("TNxDynamicsManager::InitializeManager(): error: unable to create AGEIA physics").size(), 1u);
    EXPECT_EQ(dynamics->GetScene(), nullptr);
    // With no scene, the frame steps and the load must simply return; the test passes if none of
    // them crashes.
    dynamics->ThreadUpdateManager(0.1f);
    dynamics->UpdateManager(0.1f);
    dynamics->OnClusterLoad();
}

TEST_F(DynamicsTest, ARefusedSceneIsFatal)
{
    // The present scene is unloaded first, so that the load has to create one and meets the
    // refusals. These are set inside the fatal block, which runs as a death test, and so do not
    // linger in this process.
    dynamics->OnClusterUnload();
    EXPECT_FATAL(
        {
            RefuseNextCreation(TRefusedCreation::Scene);
            RefuseNextCreation(TRefusedCreation::Scene);
            dynamics->OnClusterLoad();
        },
        "TNxDynamicsManager::_CreateScene", "unable to create AGEIA physx scene");
}

TEST_F(DynamicsTest, GroupAndDominanceSettings)
{
    NxScene* scene = dynamics->GetScene();
    dynamics->SetGroupCollision(2, 3, 0);
    EXPECT_FALSE(scene->getGroupCollisionFlag(2, 3));
    // Any nonzero value turns collision on, not just 1.
    dynamics->SetGroupCollision(2, 3, 5);
    EXPECT_TRUE(scene->getGroupCollisionFlag(2, 3));
    // The same argument gives two results: a group paired with itself keeps dominance 1, while the
    // pair of different groups gets 0.
    dynamics->SetDominanceGroupPair(4, 4, 1);
    EXPECT_EQ(scene->getDominanceGroupPair(4, 4).dominance0, 1.0f);
    dynamics->SetDominanceGroupPair(4, 5, 1);
    EXPECT_EQ(scene->getDominanceGroupPair(4, 5).dominance0, 0.0f);
    dynamics->SetActorGroupPairFlags(1, 2, 4);
    EXPECT_EQ(scene->getActorGroupPairFlags(1, 2), 4u);
}

TEST_F(DynamicsTest, AgeiaDebugIsDisabled)
{
    EXPECT_EQ(Run("ageia.debug"), std::vector<std::string>{"^Ierror: AGEIA Remoter Debugger error: disabled in final build"});
}

// Canvas calls as text.
class TRecordingCanvas : public TCanvasManager
{
public:
    void SetFont(TName name, float size) override { Add("SetFont %s %g", name.asChar(), double(size)); }
    void DrawAxes(const TMatrix& matrix, float length) override
    {
        // m[13] is the y of the translation row. Two decimals keep small simulation drift out of
        // the comparison.
        Add("DrawAxes y=%.2f %g", double(matrix.m[13]), double(length));
    }
    void DrawOrientedBox(const TMatrix& matrix, const TBox& box, const TColor& colour) override
    {
        Add("DrawOrientedBox y=%.2f %g %s", double(matrix.m[13]), double(box.maximum.x), Colour(colour));
    }
    void DrawSphere(const TVector& centre, float radius, const TColor& colour, float scale) override
    {
        Add("DrawSphere y=%.2f %g %s %g", double(centre.y), double(radius), Colour(colour), double(scale));
    }
    // The screen position is left out of the record, so expected lines depend only on the text and
    // its colour.
    void DrawText(float, float, const TColor& colour, const char* text, int) override
    {
        Add("DrawText %s %s", text, Colour(colour));
    }
    void DrawLine3D(const TVector& from, const TVector& to, const TColor& colour) override
    {
        Add("DrawLine3D y=%.2f..%.2f %s", double(from.y), double(to.y), Colour(colour));
    }
    void Flush() override { Add("Flush"); }

    template <class... T>
    void Add(const char* format, T... values)
    {
        // Longer lines are cut at 255 characters. The values must match the format, as snprintf
        // cannot check them.
        char line[256];
        snprintf(line, sizeof(line), format, values...);
        calls.push_back(line);
    }
    static const char* Colour(const TColor& c)
    {
        // Tested in order, white first; after that a full red alone decides, so (1, 1, 0) reads as
        // red.
        return c.r == 1 && c.g == 1 && c.b == 1 ? "white" : c.r == 1 ? "red" : c.b == 1 ? "blue" : "other";
    }
    std::vector<std::string> calls;
};

// The debug view drawn into a recording canvas, seen by a camera 10 units
// behind the origin and 2 above.
class DebugViewTest : public DynamicsTest
{
protected:
    void SetUp() override
    {
        DynamicsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it is checked
        // here. eye then stays null, which tells TearDown that the globals were never swapped.
        if (HasFatalFailure())
            return;
        previousCanvas = g_CanvasManager;
        previousCameras = g_CameraManager;
        g_CanvasManager = &canvas;
        g_CameraManager = &cameras;
        eye = &MakeNode(0, 2, -10);
        eye->AddObject(&camera);
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 1000.0f);
        // The same transform is set again now that the camera is attached, so that the camera is
        // told of the node's place.
        eye->SetLocalTransform(Translation(0, 2, -10), TName());
        cameras.SetActiveCamera(&camera);
    }

    void TearDown() override
    {
        if (eye)
        {
            // Resets the level a test has set, so that it does not carry over into the next one.
            Run("set dynamics.debug 0");
            g_CanvasManager = previousCanvas;
            g_CameraManager = previousCameras;
            // The camera is a member of this class and is destroyed before the base's nodes, so
            // its node must let go of it first.
            eye->DeleteObject(&camera);
        }
        DynamicsTest::TearDown();
    }

    TRecordingCanvas canvas;
    TCameraManager cameras;
    TCamera camera;
    TNode* eye = nullptr;
    TCanvasManager* previousCanvas = nullptr;
    TCameraManager* previousCameras = nullptr;
};

TEST_F(DebugViewTest, TheDebugViewDrawsTheAwakeBodies)
{
    TNxDynamicsBody& box = MakeBox(0, 2, 0, 0.5f);
    TNode& ballNode = MakeNode(0, 3, 0);
    TDynamicsGeometry* ball = box.__CreateGeometry(&ballNode, TDynamicsGeometry::KindSphere);
    ball->SetSize(TVector(0.25f, 0, 0, 1));
    ball->SetGroupsMask(1);
    dynamics->OnClusterLoad();
    box.SetFlags(0x201);
    RunFrames(1);

    struct TCase
    {
        int level;
        std::vector<std::string> calls;
    };
    // Level 0 makes no canvas call at all. Level 1 draws axes and shapes, level 2 adds a text line
    // after the axes, and level 100 leaves only the font and the flush.
    const TCase cases[] = {
        {0, {}},
        {1,
         {"SetFont Arial 10", "DrawAxes y=2.00 0.5", "DrawOrientedBox y=2.00 0.5 white", "DrawSphere y=3.00 0.25 white 1",
          "Flush"}},
        {2,
         {"SetFont Arial 10", "DrawAxes y=2.00 0.5", "DrawText 0.00/5.00 white", "DrawOrientedBox y=2.00 0.5 white",
          "DrawSphere y=3.00 0.25 white 1", "Flush"}},
        {100, {"SetFont Arial 10", "Flush"}},
    };
    for (const TCase& c : cases)
    {
        canvas.calls.clear();
        Run("set dynamics.debug " + std::to_string(c.level));
        dynamics->RenderManager();
        EXPECT_EQ(canvas.calls, c.calls) << c.level;
    }

    // The level is still 100 from the last case, so the view is on and the missing canvas is
    // logged, not passed over. TearDown puts the global back.
    g_CanvasManager = nullptr;
    dynamics->RenderManager();
    EXPECT_EQ(LogLines("TNxDynamicsManager::RenderManager(): no canvas manager; the dynamics view is not drawn").size(),
              1u);
}

TEST_F(DebugViewTest, TheDebugViewDrawsWheels)
{
    TNxDynamicsBody& box = MakeBox(0, 2, 0, 0.5f);
    TNode& hub = MakeNode(0, 3, 0);
    TDynamicsGeometry* wheel = box.__CreateGeometry(&hub, TDynamicsGeometry::KindWheel);
    wheel->SetSize(TVector(0.4f, 0.3f, 0, 1));
    dynamics->OnClusterLoad();
    box.SetFlags(0x201);
    wheel->SetParameter(5, 0.3f, -1, -1, -1, -1);
    // This 12.5 comes back as the first number of the text drawn for the wheel.
    wheel->SetParameter(0, 12.5f, -1, -1, -1, -1);
    RunFrames(1);
    Run("set dynamics.debug 1");
    dynamics->RenderManager();
    // The wheel's sphere takes its radius 0.4 from the size, and the line runs 0.3 to either side
    // of the hub at y = 3, from 2.70 to 3.30.
    const std::vector<std::string> expected = {"SetFont Arial 10",
                                               "DrawAxes y=2.00 0.5",
                                               "DrawOrientedBox y=2.00 0.5 white",
                                               "DrawText 12.5 0.0 white",
                                               "DrawSphere y=3.00 0.4 white 1",
                                               "DrawLine3D y=2.70..3.30 white",
                                               "Flush"};
    EXPECT_EQ(canvas.calls, expected);
}

} // namespace
