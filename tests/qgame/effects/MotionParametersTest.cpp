/*
 * Checks how a motion-blur object turns its source of motion into the shared rotation matrix and
 * the two vector rows of g_MotionBlurParameters. The source is a fixed angle, a body, a wheel or
 * the object's own deltas. A test fills in one object, calls ComputeMotionParameters and reads the
 * globals, which SetUp zeroes so that an unwritten value shows. Body and wheel also depend on the
 * frame time, so SetFrameTime has to run before them.
 */
#include "qgame/effects/TMotionBlurObject.h"

#include "PropTestDynamics.h"
#include "core/cluster/ClassNames.h"
#include "core/math/TBox.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/AtmosphereFixture.h"
#include "qgame/effects/EffectsParameters.h"

#include <gtest/gtest.h>

namespace {

// A body whose velocities the test sets.
class TMovingBody : public TPropTestBody
{
public:
    TMovingBody(std::vector<std::string>& events) : TPropTestBody(events, "Body") {}
    TVector GetLinearVelocity() override { return linearVelocity; }
    TVector GetAngularVelocity() override { return angularVelocity; }
    TVector linearVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    TVector angularVelocity{0.0f, 0.0f, 0.0f, 0.0f};
};

// A wheel whose value 3 the test sets.
class TTurningWheel : public TDynamicsGeometry
{
public:
    TTurningWheel() : TDynamicsGeometry(ClassNames::TDynamicsGeometry) {}
    void* GetShapeDesc(int) override { return nullptr; }
    uint32_t* GetShapeFlags() override { return nullptr; }
    uint32_t* GetShapeFlags2() override { return nullptr; }
    int32_t GetKind() override { return KindWheel; }
    TVector GetSize() override { return TVector(0.0f, 0.0f, 0.0f, 0.0f); }
    void SetSize(const TVector&) override {}
    bool IsTrigger() override { return false; }
    TDynamicsBody* GetBody() override { return nullptr; }
    void SetParameter(int, float, float, float, float, float) override {}
    // Only id 3 answers with the value, so a turn read from another id would come out as zero.
    float GetParameter(int id) override { return id == 3 ? value : 0.0f; }
    void SetMass(float) override {}
    float GetMass() override { return 0.0f; }
    void SetGroup(uint16_t) override {}
    uint16_t GetGroup() override { return 0; }
    void SetGroupsMask(uint32_t) override {}
    uint16_t GetGroupsMask() override { return 0; }
    void SetSkinWidth(float) override {}
    float GetSkinWidth() override { return 0.0f; }
    void SetMaterial(uint16_t) override {}
    uint16_t GetMaterial() override { return 0; }
    void SetSkeletonPose(int, const TMatrix&) override {}
    float value = 0.0f;
};

// Nanoseconds. The count runs on from test to test, which does no harm because the timer works
// with differences.
int64_t s_MotionClock = 0;

int64_t MotionClock()
{
    return s_MotionClock;
}

class MotionParametersTest : public AtmosphereTest
{
protected:
    // The timer's frame time: ten frames of that length.
    void SetFrameTime(float seconds)
    {
        // Only the first call saves the global timer; a second one would save the test's own timer
        // as the previous one.
        if (!timerInstalled)
            previousTimer = g_Timer;
        timerInstalled = true;
        g_Timer = &timer;
        // Fills the whole smoothing history, so that the averaged frame time equals the given
        // length and holds no older frames.
        for (int i = 0; i < TTimer::SmoothingFrames; ++i)
        {
            s_MotionClock += static_cast<int64_t>(seconds * 1e9);
            timer.Update();
        }
    }
    void TearDown() override
    {
        // Without the check, a test that never set a frame time would overwrite the global timer
        // with null.
        if (timerInstalled)
            g_Timer = previousTimer;
        AtmosphereTest::TearDown();
    }

    void SetUp() override
    {
        AtmosphereTest::SetUp();
        g_MotionBlurParameters.rotation = TMatrix(0.0f);
        g_MotionBlurParameters.vectors = TMatrix(0.0f);
        bodyNode.worldMatrix = TMatrix(1.0f);
        body.pNode = &bodyNode;
    }

    static TMatrix TurnedY(float degrees)
    {
        TMatrix turned(1.0f);
        turned.SetRotationY(degrees);
        return turned;
    }
    static TMatrix TurnedX(float degrees)
    {
        TMatrix turned(1.0f);
        turned.SetRotationX(degrees);
        return turned;
    }
    // Compares with a tolerance, because the rotations pass through sine and cosine and a smoothed
    // frame time. The vector rows are plain products and are compared more tightly.
    static void ExpectMatrix(const TMatrix& actual, const TMatrix& expected)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << i;
    }
    static void ExpectRow(int row, const TVector& expected)
    {
        const TVector actual = g_MotionBlurParameters.vectors.GetRow(row);
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
        EXPECT_FLOAT_EQ(actual.w, expected.w);
    }

    // Must stay declared before the body, which takes a reference to it when constructed.
    std::vector<std::string> events;
    TMovingBody body{events};
    TNode bodyNode;
    TTurningWheel wheel;
    TTimer timer{MotionClock};
    TTimer* previousTimer = nullptr;
    bool timerInstalled = false;
};

TEST_F(MotionParametersTest, AFixedAngleTurnsAboutYAndKeepsTheVectors)
{
    // A marker in the row: the body's velocities are zero, so a body that was used after all would
    // wipe it out.
    g_MotionBlurParameters.vectors.SetRow(0, TVector(1.0f, 2.0f, 3.0f, 4.0f));
    TMotionBlurObject object;
    object.fixedAngle = 30.0f;
    // Both sources are set, to show that the fixed angle goes before the body.
    object.pBody = &body;
    object.ComputeMotionParameters();
    ExpectMatrix(g_MotionBlurParameters.rotation, TurnedY(30.0f));
    ExpectRow(0, TVector(1.0f, 2.0f, 3.0f, 4.0f));
}

TEST_F(MotionParametersTest, ABodyTurnsAboutXByItsSpinOverTheFrameAndPassesItsScaledVelocities)
{
    SetFrameTime(0.1f);
    // The expected angles below are worked out for 0.1 s, so the test stops here if the timer
    // gives anything else.
    ASSERT_NEAR(g_Timer->GetFrameTime(), 0.1f, 1e-6f);
    body.angularVelocity = TVector(2.0f, 0.0f, 0.0f, 1.0f);
    body.linearVelocity = TVector(1.0f, 2.0f, 3.0f, 5.0f);
    TMotionBlurObject object;
    object.pBody = &body;
    object.linearScale = 2.0f;
    object.angularScale = 3.0f;
    object.ComputeMotionParameters();
    // The spin of 2 over 0.1 s gives 0.2, turned backwards. The angular scale of 3 does not enter,
    // or the angle would be -0.6.
    ExpectMatrix(g_MotionBlurParameters.rotation, TurnedX(-0.2f));
    // The scales multiply x, y and z only: (1, 2, 3) by 2 is (2, 4, 6), while w stays 5. The
    // spin's x of 2 by 3 is 6, and its w stays 1.
    ExpectRow(0, TVector(2.0f, 4.0f, 6.0f, 5.0f));
    ExpectRow(1, TVector(6.0f, 0.0f, 0.0f, 1.0f));

    // A wheel drawn next passes the body's vectors on.
    wheel.value = 5.0f;
    TMotionBlurObject wheelObject;
    wheelObject.pWheel = &wheel;
    wheelObject.ComputeMotionParameters();
    // The wheel's 5 over 0.1 s gives -0.5, now about Y. It writes the rotation only, so both rows
    // still hold the body's values.
    ExpectMatrix(g_MotionBlurParameters.rotation, TurnedY(-0.5f));
    ExpectRow(0, TVector(2.0f, 4.0f, 6.0f, 5.0f));
    ExpectRow(1, TVector(6.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(MotionParametersTest, TheMotionRecordTurnsAboutYByTheScaledAngleDelta)
{
    // With no fixed angle, body or wheel set, the object falls back on its own deltas.
    TMotionBlurObject object;
    object.angleDelta = TVector(0.25f, 0.5f, 0.75f, 1.0f);
    object.positionDelta = TVector(1.0f, 0.0f, -1.0f, 1.0f);
    object.angularScale = 2.0f;
    object.linearScale = 3.0f;
    object.ComputeMotionParameters();
    ExpectMatrix(g_MotionBlurParameters.rotation, TurnedY(-0.5f));
    // Position (1, 0, -1) by 3 and angle (0.25, 0.5, 0.75) by 2, again with w left unscaled.
    ExpectRow(0, TVector(3.0f, 0.0f, -3.0f, 1.0f));
    ExpectRow(1, TVector(0.5f, 1.0f, 1.5f, 1.0f));
}

TEST_F(MotionParametersTest, AnObjectWithoutMeshDrawsNothingAndHasAnEmptyBox)
{
    TMotionBlurObject object;
    // This angle would write a rotation that is not zero, so the zero matrix below shows that both
    // render calls returned before computing any parameters.
    object.fixedAngle = 30.0f;
    object.Render(nullptr);
    object.RenderInstanced();
    // Nothing was drawn, so no parameters were written.
    ExpectMatrix(g_MotionBlurParameters.rotation, TMatrix(0.0f));
    // Even without a mesh a box is returned, so callers get an empty box and not null.
    ASSERT_NE(object.GetBoundingBox(), nullptr);
    EXPECT_TRUE(object.GetBoundingBox()->IsEmpty());
}

} // namespace
