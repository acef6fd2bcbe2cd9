// A machine's body pose in a saved game: a chassis on four wheels with an
// arm body below it in a physics scene of the test's own, written, read
// back as a kinematic blend with the wheel values brought into range, and
// refused when a stored value is not finite.
#include "game/logic/BodyDynamics.h"

#include "DynamicsFixture.h"
#include "GameLogicFixture.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using GameLogicTesting::FloatBytes;
using GameLogicTesting::TBoundedStream;

// The bytes of a matrix, row by row.
std::string MatrixBytes(const TMatrix& matrix)
{
    // The tests compare poses byte for byte, so this copies the floats exactly as they lie in
    // memory: 64 bytes for one matrix.
    return std::string(reinterpret_cast<const char*>(matrix.m), sizeof(matrix.m));
}

// The wheel values on the stream: offset, rotation, speed, steering angle.
std::string WheelBytes(float offset, float rotation, float speed, float steering)
{
    return FloatBytes(offset) + FloatBytes(rotation) + FloatBytes(speed) + FloatBytes(steering);
}

// Each test calls MakeMachine first, since the pointers below stay null until then; Load and the
// direct calls then work on the tree under root.
class BodyDynamicsTest : public DynamicsTest
{
protected:
    static constexpr float Blend = 0.5f;

    // The chassis on the root with four wheels; the arm's body on a child.
    void MakeMachine()
    {
        TNode& root = MakeNode(0, 1, 0);
        chassis = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&root));
        chassis->__CreateGeometry(&root, TDynamicsGeometry::KindBox)->SetSize(TVector(1, 0.25f, 2, 1));
        for (int i = 0; i < 4; ++i)
        {
            // Wheels 0 and 1 sit at x = -0.9, wheels 2 and 3 at 0.9; even ones at z = -1.5, odd
            // ones at 1.5.
            TNode& hub = MakeNode(i < 2 ? -0.9f : 0.9f, 0, i % 2 ? 1.5f : -1.5f);
            hub.SetParent(&root);
            wheels[i] = static_cast<TNxDynamicsGeometry*>(chassis->__CreateGeometry(&hub, TDynamicsGeometry::KindWheel));
            wheels[i]->SetSize(TVector(0.4f, 0.3f, 0, 1));
        }
        TNode& armNode = MakeNode(0, 3, 0);
        // The arm hangs in the same tree as the chassis, yet the switching test expects the body
        // on this node to keep its state.
        armNode.name = TName("MainArmBody");
        armNode.SetParent(&root);
        arm = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&armNode));
        arm->__CreateGeometry(&armNode, TDynamicsGeometry::KindBox)->SetSize(TVector(0.2f, 0.2f, 0.2f, 1));
        // Comes after every body and geometry has been described, because the physics scene is
        // made from those descriptions here.
        dynamics->OnClusterLoad();
        // The local reference hides the member of the same name, hence the explicit this.
        this->root = &root;
    }

    // A record for the chassis and its wheels, then the arm.
    std::string Record(const TMatrix& chassisPose, const std::string& wheelBytes, const TMatrix& armPose)
    {
        return MatrixBytes(chassisPose) + wheelBytes + MatrixBytes(armPose);
    }
    std::string StandardWheels() const
    {
        std::string bytes;
        // Offset and steering are in range and must come back unchanged; 370 degrees and a speed
        // of 20000 are out of range on purpose, so that loading has to correct them.
        for (int i = 0; i < 4; ++i)
            bytes += WheelBytes(0.1f, 370.0f, 20000.0f, 12.0f);
        return bytes;
    }

    int Load(const std::string& bytes)
    {
        // The stream holds exactly these bytes, so a shortened record runs out in the middle of a
        // field. The 0 passed to the context selects loading, where the saving tests pass 1.
        TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return _LoadDynamics(root, context, Blend);
    }

    TNode* root = nullptr;
    TNxDynamicsBody* chassis = nullptr;
    TNxDynamicsBody* arm = nullptr;
    TNxDynamicsGeometry* wheels[4] = {};
};

TEST_F(BodyDynamicsTest, SavingWritesAMatrixPerBodyAndFourValuesPerWheel)
{
    MakeMachine();
    TBoundedStream stream(1 << 16);
    TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
    ASSERT_EQ(_SaveDynamics(root, context), 0);
    // Two matrices of 64 bytes and four wheels of 16 make 192 bytes, with no header or count
    // between them.
    ASSERT_EQ(stream.bytes.size(), 2u * 64u + 4u * 16u);
    EXPECT_EQ(stream.bytes.substr(0, 64), MatrixBytes(root->worldMatrix));
    // The arm's matrix starts at byte 128, which places the wheel values directly behind the
    // chassis they belong to.
    EXPECT_EQ(stream.bytes.substr(64 + 4 * 16), MatrixBytes(arm->pNode->worldMatrix));
}

TEST_F(BodyDynamicsTest, SavingReportsTheFieldItCouldNotWrite)
{
    struct TCase
    {
        int capacity;
        const char* text;
    };
    // Each capacity ends inside one field: 64 + 6 takes the chassis matrix and the first wheel's
    // offset, then only two bytes of its rotation. 64 + 64 + 3 gets past all four wheels and fails
    // in the arm's matrix.
    const TCase cases[] = {
        {10, "save context write error (m)"},
        {64 + 2, "save context write error (geo->GetParameter( dgpContactOffset ))"},
        {64 + 6, "save context write error (geo->GetParameter( dgpAxelRotation ))"},
        {64 + 10, "save context write error (geo->GetParameter( dgpAxleSpeed ))"},
        {64 + 14, "save context write error (geo->GetParameter( dgpSteeringAngle ))"},
        {64 + 64 + 3, "save context write error (m)"},
    };
    MakeMachine();
    for (const TCase& item : cases)
    {
        // The log keeps growing and the first and last cases share a text, so only the increase
        // over this count tells whether the case logged its own line.
        const size_t before = LogLinesAt(90, item.text).size();
        TBoundedStream stream(item.capacity);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(_SaveDynamics(root, context), 1) << item.capacity;
        EXPECT_EQ(LogLinesAt(90, item.text).size(), before + 1) << item.capacity;
    }
}

TEST_F(BodyDynamicsTest, LoadingBlendsKinematicBodiesToTheStoredPoseAndBringsWheelValuesIntoRange)
{
    MakeMachine();
    const TMatrix chassisPose = Translation(4, 2, -3);
    const TMatrix armPose = Translation(4, 5, -3);
    const TMatrix chassisBefore = root->worldMatrix;
    ASSERT_EQ(Load(Record(chassisPose, StandardWheels(), armPose)), 0);

    for (TNxDynamicsBody* body : {chassis, arm})
    {
        EXPECT_EQ(body->GetDynamic(), 0u);
        const TTransformLerp& lerp = body->interpolation;
        // The blend runs from the pose at loading to the stored one, and its two keys lie exactly
        // the requested 0.5 apart.
        EXPECT_FLOAT_EQ(lerp.keys[1].time - lerp.keys[0].time, Blend);
    }
    const TTransformLerp& lerp = chassis->interpolation;
    const TMatrix start = lerp.Get(lerp.keys[0].time);
    const TMatrix end = lerp.Get(lerp.keys[1].time);
    // Elements 12 to 14 are the translation, so the chassis must end at (4, 2, -3).
    for (int i = 12; i < 15; ++i)
    {
        EXPECT_NEAR(start.m[i], chassisBefore.m[i], 1e-5f);
        EXPECT_NEAR(end.m[i], chassisPose.m[i], 1e-5f);
        EXPECT_NEAR(arm->interpolation.Get(arm->interpolation.keys[1].time).m[i], armPose.m[i], 1e-5f);
    }
    for (TNxDynamicsGeometry* wheel : wheels)
    {
        EXPECT_FLOAT_EQ(wheel->GetParameter(dgpContactOffset), 0.1f);
        // A full turn is taken off: 370 - 360 = 10.
        EXPECT_FLOAT_EQ(wheel->GetParameter(dgpAxelRotation), 10.0f);
        // The speed is cut to the limit instead of wrapped: 20000 becomes 10999.
        EXPECT_FLOAT_EQ(wheel->GetParameter(dgpAxleSpeed), 10999.0f);
        EXPECT_NEAR(wheel->GetParameter(dgpSteeringAngle), 12.0f, 1e-4f);
    }
}

TEST_F(BodyDynamicsTest, AStoredValueThatIsNotFiniteRefusesTheBodyBeforeAnyOfItIsApplied)
{
    struct TCase
    {
        int wheelField; // -1: the chassis matrix
        const char* text;
    };
    const TCase cases[] = {
        {-1, "load context read error (mtx)"},     {0, "load context read error (offset)"},
        {1, "load context read error (rotation)"}, {2, "load context read error (speed)"},
        {3, "load context read error (steeringangle)"},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MakeMachine();
    // One machine serves all the cases, because a refused load must leave it as it was: still
    // simulating and with its wheels at rest.
    for (const TCase& item : cases)
    {
        TMatrix pose = Translation(4, 2, -3);
        if (item.wheelField < 0)
            pose.m[13] = nan;
        float values[4] = {0.1f, 20.0f, 5.0f, 3.0f};
        if (item.wheelField >= 0)
            values[item.wheelField] = std::numeric_limits<float>::infinity();
        // Three good wheels come first and only the fourth carries the bad value. A loader that
        // applied wheels as it read them would already have changed wheel 0 by the time it failed.
        std::string wheelBytes = StandardWheels().substr(0, 3 * 16);
        wheelBytes += WheelBytes(values[0], values[1], values[2], values[3]);
        const size_t before = LogLinesAt(90, item.text).size();

        EXPECT_EQ(Load(Record(pose, wheelBytes, Translation(0, 5, 0))), 1) << item.text;
        EXPECT_EQ(LogLinesAt(90, item.text).size(), before + 1) << item.text;
        EXPECT_NE(chassis->GetDynamic(), 0u) << item.text;
        // The arm's own record is valid, but loading stops at the chassis and never makes the arm
        // kinematic.
        EXPECT_NE(arm->GetDynamic(), 0u) << item.text;
        EXPECT_FALSE(std::isnan(root->worldMatrix.m[13])) << item.text;
        // The good wheels store a speed of 20000, so a speed still at zero shows that none of
        // their values got through.
        EXPECT_FLOAT_EQ(wheels[0]->GetParameter(dgpAxleSpeed), 0.0f) << item.text;
    }
}

TEST_F(BodyDynamicsTest, AShortRecordReportsTheFieldItStoppedIn)
{
    struct TCase
    {
        size_t length;
        const char* text;
    };
    // The lengths stop one byte short of a field's end, except the last: 64 + 64 + 10 holds the
    // chassis and its wheels whole and breaks off in the arm's matrix. Only the result and the log
    // are checked, not the bodies' state.
    const TCase cases[] = {
        {63, "load context read error (mtx)"},
        {64 + 3, "load context read error (offset)"},
        {64 + 7, "load context read error (rotation)"},
        {64 + 11, "load context read error (speed)"},
        {64 + 15, "load context read error (steeringangle)"},
        {64 + 64 + 10, "load context read error (mtx)"},
    };
    MakeMachine();
    const std::string whole = Record(Translation(1, 2, 3), StandardWheels(), Translation(1, 4, 3));
    for (const TCase& item : cases)
    {
        const size_t before = LogLinesAt(90, item.text).size();
        EXPECT_EQ(Load(whole.substr(0, item.length)), 1) << item.length;
        EXPECT_EQ(LogLinesAt(90, item.text).size(), before + 1) << item.length;
    }
}

TEST_F(BodyDynamicsTest, SwitchingBodiesLeavesTheMainArmAlone)
{
    MakeMachine();
    _SetBodiesDynamic(root, 0);
    EXPECT_EQ(chassis->GetDynamic(), 0u);
    EXPECT_NE(arm->GetDynamic(), 0u);
    // Switched off by hand so that the next call has something to get wrong: were the arm still
    // dynamic, switching the bodies on could not show whether it was skipped.
    arm->SetDynamic(0);
    _SetBodiesDynamic(root, 1);
    EXPECT_NE(chassis->GetDynamic(), 0u);
    EXPECT_EQ(arm->GetDynamic(), 0u);
}

} // namespace
