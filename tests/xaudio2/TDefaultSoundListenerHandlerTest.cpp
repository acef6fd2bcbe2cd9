/*
 * Checks how the default handler fills the listener from the active camera's node matrix, and how
 * the manager chooses and calls a handler. The fixture puts its own camera manager in the global,
 * with two cameras on separate nodes. Velocity depends on earlier calls, so the tests make a first
 * update to set the starting point and then move the node.
 */
#include "SoundFixture.h"
#include "core/system/TTimer.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/nodes/TNode.h"
#include "xaudio2/TDefaultSoundListenerHandler.h"

namespace {

class ListenerTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        for (int i = 0; i < 2; ++i)
        {
            nodes[i].worldMatrix = TMatrix(1.0f);
            camera[i].pNode = &nodes[i];
        }
        cameras.pActiveCamera = &camera[0];
    }
    void TearDown() override
    {
        g_CameraManager = previousCameras;
        SoundTest::TearDown();
    }

    void MoveTo(int index, float x, float y, float z)
    {
        // Elements 12 to 14 hold the matrix's translation, so the rotation stays as it was.
        nodes[index].worldMatrix.m[12] = x, nodes[index].worldMatrix.m[13] = y, nodes[index].worldMatrix.m[14] = z;
    }

    TDefaultSoundListenerHandler handler;
    TSoundListener listener;
    TCameraManager cameras;
    TCamera camera[2];
    TNode nodes[2];
    TCameraManager* previousCameras = nullptr;
};

void ExpectVector(const TVector& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

} // namespace

TEST_F(ListenerTest, TheListenerFollowsTheActiveCamerasRows)
{
    nodes[0].worldMatrix.SetRotationY(90.0f);
    MoveTo(0, 1.0f, 2.0f, 3.0f);
    handler.UpdateListener(0.05f, &listener);
    ExpectVector(listener.position, 1.0f, 2.0f, 3.0f);
    const TVector front = nodes[0].worldMatrix.GetRow(2);
    ExpectVector(listener.front, front.x, front.y, front.z);
    // A turn about Y leaves the Y axis alone, so the expected top is the opposite of that axis.
    ExpectVector(listener.top, 0.0f, -1.0f, 0.0f);
    // A new camera: no velocity yet.
    ExpectVector(listener.velocity, 0.0f, 0.0f, 0.0f);
}

TEST_F(ListenerTest, VelocityIsMeasuredOverTheIntervalAndHeldToFourUnits)
{
    handler.UpdateListener(0.05f, &listener);
    MoveTo(0, 0.1f, 0.0f, 0.0f);
    handler.UpdateListener(0.1f, &listener);
    // 0.1 units in 0.1 s gives 1 unit per second.
    ExpectVector(listener.velocity, 1.0f, 0.0f, 0.0f);

    // Shorter than sound_updateinterval: the velocity stays.
    MoveTo(0, 5.0f, 0.0f, 0.0f);
    handler.UpdateListener(0.02f, &listener);
    ExpectVector(listener.velocity, 1.0f, 0.0f, 0.0f);
    // 10 units in 0.06 s is about 167 units per second, held to 4.
    MoveTo(0, 10.1f, 0.0f, 0.0f);
    // The 0.06 s joins the 0.02 s of the skipped update to this 0.04 s, and the 10 units run from
    // x = 0.1, where the velocity was last measured, not from 5.0.
    handler.UpdateListener(0.04f, &listener);
    EXPECT_FLOAT_EQ(TVector::Length(listener.velocity), 4.0f);
    // The whole length lies on x, so the limit shortens the vector and keeps its direction.
    EXPECT_FLOAT_EQ(listener.velocity.x, 4.0f);
}

TEST_F(ListenerTest, ACameraChangeOrNoCameraGivesZeroVelocity)
{
    handler.UpdateListener(0.05f, &listener);
    MoveTo(0, 0.1f, 0.0f, 0.0f);
    handler.UpdateListener(0.1f, &listener);
    ASSERT_FLOAT_EQ(listener.velocity.x, 1.0f);

    cameras.pActiveCamera = &camera[1];
    MoveTo(1, 50.0f, 0.0f, 0.0f);
    // The jump from 0.1 to 50 lies between two cameras and must not count as movement, though the
    // position is taken over at once.
    handler.UpdateListener(0.1f, &listener);
    ExpectVector(listener.velocity, 0.0f, 0.0f, 0.0f);
    ExpectVector(listener.position, 50.0f, 0.0f, 0.0f);

    cameras.pActiveCamera = nullptr;
    handler.UpdateListener(0.1f, &listener);
    ExpectVector(listener.velocity, 0.0f, 0.0f, 0.0f);
    // Without a camera the last position is kept and only the velocity is cleared.
    ExpectVector(listener.position, 50.0f, 0.0f, 0.0f);
    EXPECT_EQ(handler.lastCamera, nullptr);
}

TEST_F(ListenerTest, TheManagerInstallsTheDefaultHandlerAndAsksTheCurrentOne)
{
    class TMovedListener : public TSoundListenerMethods
    {
    public:
        void UpdateListener(float dt, TSoundListener* record) override
        {
            seen = dt;
            record->position = TVector(7.0f, 8.0f, 9.0f);
        }
        float seen = 0.0f;
    };
    TSoundListenerMethods* previous = manager->GetListenerHandler();
    // BeginManager installs the default handler, so the test's own handler has to be set after it.
    manager->BeginManager();
    EXPECT_EQ(manager->GetListenerHandler(), &g_DefaultSoundListenerHandler);
    TMovedListener moved;
    manager->SetListenerHandler(&moved);
    // Each reading moves the counter on by 100,000,000 ns, which makes every frame 0.1 s long.
    TTimer timer([] { static int64_t now = 0; return now += 100000000; });
    TTimer* previousTimer = g_Timer;
    g_Timer = &timer;
    // Enough updates to fill the smoothing window, so the averaged frame time is 0.1 s as well.
    for (int i = 0; i < TTimer::SmoothingFrames; ++i)
        timer.Update();
    manager->_Start();
    manager->UpdateManager(0.0f);
    g_Timer = previousTimer;
    // UpdateManager was passed 0.0, so the 0.1 shows that the interval comes from the global
    // timer.
    EXPECT_FLOAT_EQ(moved.seen, 0.1f);
    ExpectVector(manager->Listener().position, 7.0f, 8.0f, 9.0f);
    // The handler is a local object and the manager outlives it until TearDown, so the earlier
    // handler goes back first.
    manager->SetListenerHandler(previous);
}
