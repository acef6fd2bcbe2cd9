// The spectator camera: switching on and off, and flying with the actions
// and the raw keys.
#include "DebugFixture.h"
#include "engine/input/TInputAction.h"

#include <cmath>

namespace {

// Flies the debug manager's spectator camera with scripted input and reads the result from the
// camera's node. SetUp points the manager's actions and raw inputs at key arrays owned by the
// fixture, so a test presses a key by writing to its array. A flying test names the node, enables
// the camera, sets keys and then calls Fly, which runs one input frame. Camera 0 plays the game's
// camera and camera 1, on nodes[1], the spectator.
class DebugCameraTest : public DebugManagerTest
{
protected:
    void SetUp() override
    {
        DebugManagerTest::SetUp();
        for (int i = 0; i < TDebugManager::ActionCount; ++i)
        {
            // The reset has to come before pPrimary is set, or it would wipe the link to the key.
            actions[i] = TInputAction{};
            actions[i].pPrimary = &actionKeys[i];
            manager->aAction[i] = &actions[i];
        }
        for (int i = 0; i < TDebugManager::RawInputCount; ++i)
            manager->aRawInput[i] = &rawKeys[i];
    }
    // The camera is looked up by this name; a test that leaves this call out gets the error path.
    void NameSpectator() { nodes[1].name = TName("spectator"); }
    // One input frame of 0.1 s.
    void Fly()
    {
        // The clock moves first and the timer then picks it up, so the timer and the dt handed to
        // OnInput agree on 0.1 s.
        Advance(0.1);
        timer->Update();
        manager->OnInput(0.1f);
        // A press lasts one frame, so its flags are cleared here. Values are left alone: a key
        // held through value stays held over several calls until the test resets it.
        for (TDebugKey& key : rawKeys)
            key.flags = 0;
    }
    // Row 3 of the world matrix holds the translation.
    TVector SpectatorPosition() const { return nodes[1].worldMatrix.GetRow(3); }

    TInputAction actions[TDebugManager::ActionCount];
    TDebugKey actionKeys[TDebugManager::ActionCount];
    TDebugKey rawKeys[TDebugManager::RawInputCount];
};

TEST_F(DebugCameraTest, WithoutASpectatorCameraTheErrorIsLoggedAndTheCameraStays)
{
    Set(TDebugSwitch::CameraEnable, 1);
    EXPECT_EQ(manager->spectatorActive, 0);
    EXPECT_EQ(viewports.viewport.pCamera, &cameras.cameras[0]);
    EXPECT_EQ(LogLinesHolding("TDebugManager::CameraEnable(): error: unable to find 'spectator' camera").size(), 1u);
    // Switching off after a failed enable must not replace the game's camera with a camera that
    // was never saved.
    Set(TDebugSwitch::CameraEnable, 0);
    EXPECT_EQ(viewports.viewport.pCamera, &cameras.cameras[0]);
    EXPECT_EQ(cameras.GetMainCamera(), &cameras.cameras[0]);
}

TEST_F(DebugCameraTest, TheSpectatorTakesTheMainViewportAndZeroGivesItBack)
{
    NameSpectator();
    Set(TDebugSwitch::CameraEnable, 1);
    EXPECT_EQ(manager->spectatorActive, 1);
    EXPECT_EQ(manager->OnUpdate(), 1);
    EXPECT_EQ(viewports.viewport.pCamera, &cameras.cameras[1]);
    EXPECT_EQ(cameras.GetActiveCamera(), &cameras.cameras[1]);
    EXPECT_EQ(cameras.GetMainCamera(), &cameras.cameras[1]);
    Set(TDebugSwitch::CameraEnable, 0);
    EXPECT_EQ(manager->OnUpdate(), 0);
    EXPECT_EQ(viewports.viewport.pCamera, &cameras.cameras[0]);
    EXPECT_EQ(cameras.GetActiveCamera(), &cameras.cameras[0]);
}

TEST_F(DebugCameraTest, EnablingTwiceStillReturnsToTheGameCamera)
{
    NameSpectator();
    Set(TDebugSwitch::CameraEnable, 1);
    // The second enable must not record the spectator as the camera to return to, or switching off
    // would leave it in the viewport.
    Set(TDebugSwitch::CameraEnable, 1);
    Set(TDebugSwitch::CameraEnable, 0);
    EXPECT_EQ(viewports.viewport.pCamera, &cameras.cameras[0]);
    EXPECT_EQ(cameras.GetMainCamera(), &cameras.cameras[0]);
}

TEST_F(DebugCameraTest, KeypadMinusStopsTheSpeedAtATenth)
{
    NameSpectator();
    Set(TDebugSwitch::CameraEnable, 1);
    for (int i = 0; i < 10; ++i)
    {
        // Set again on every pass because Fly clears the flags.
        rawKeys[TDebugManager::KeySlower].flags = TInput::FlagPressed;
        Fly();
    }
    EXPECT_FLOAT_EQ(GetCameraSpeed(), 0.1f);
    // This also shows that the stored speed itself stopped at 0.1: had it gone on falling, one
    // press would not bring it to 0.15.
    rawKeys[TDebugManager::KeyFaster].flags = TInput::FlagPressed;
    Fly();
    EXPECT_FLOAT_EQ(GetCameraSpeed(), 0.15f);
}

TEST_F(DebugCameraTest, MovingAheadGoesAlongTheViewAndControlTurnsItIntoRising)
{
    NameSpectator();
    Set(TDebugSwitch::CameraEnable, 1);
    actionKeys[TDebugManager::MoveUp].value = 1.0f;
    Fly();
    // step = dt x speed x 2 = 0.2 along the third row (+z).
    EXPECT_NEAR(SpectatorPosition().z, 0.2f, 1e-5f);
    EXPECT_NEAR(SpectatorPosition().y, 0.0f, 1e-5f);
    // MoveUp is still held, so the same 0.2 step now goes to y while z stays at 0.2. Control
    // remains held for the last flight too, where MoveDown takes y from 0.2 back to 0.
    rawKeys[TDebugManager::KeyControl].value = 1.0f;
    Fly();
    EXPECT_NEAR(SpectatorPosition().z, 0.2f, 1e-5f);
    EXPECT_NEAR(SpectatorPosition().y, 0.2f, 1e-5f);
    actionKeys[TDebugManager::MoveUp].value = 0.0f;
    actionKeys[TDebugManager::MoveDown].value = 1.0f;
    Fly();
    EXPECT_NEAR(SpectatorPosition().y, 0.0f, 1e-5f);
}

TEST_F(DebugCameraTest, ShiftDoublesTheStep)
{
    NameSpectator();
    Set(TDebugSwitch::CameraEnable, 1);
    actionKeys[TDebugManager::MoveLeft].value = 1.0f;
    rawKeys[TDebugManager::KeyShift].value = 1.0f;
    Fly();
    // Left is the first row's direction.
    EXPECT_NEAR(SpectatorPosition().x, 0.4f, 1e-5f);
}

TEST_F(DebugCameraTest, TheFirstRowStaysLevelAfterTurning)
{
    NameSpectator();
    Set(TDebugSwitch::CameraEnable, 1);
    actionKeys[TDebugManager::RotateLeft].value = 1.0f;
    actionKeys[TDebugManager::RotateForward].value = 1.0f;
    for (int i = 0; i < 3; ++i)
        Fly();
    const TMatrix& world = nodes[1].worldMatrix;
    // m[1] is the y part of the first row; at zero the camera has no roll, even after turning
    // about two axes at once.
    EXPECT_NEAR(world.m[1], 0.0f, 1e-5f);
    // Turned: the view is no longer along +z, and the rows stay unit length.
    EXPECT_LT(world.m[10], 0.99f);
    EXPECT_NEAR(std::hypot(world.m[0], world.m[1], world.m[2]), 1.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(world.m[4], world.m[5], world.m[6]), 1.0f, 1e-5f);
}

TEST_F(DebugCameraTest, InputMovesNothingWhileTheSpectatorIsOff)
{
    NameSpectator();
    actionKeys[TDebugManager::MoveUp].value = 1.0f;
    Fly();
    EXPECT_EQ(SpectatorPosition().z, 0.0f);
}

} // namespace
