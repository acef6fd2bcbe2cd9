/*
 * Drives an orbit camera through OnInput and Update and checks the fields and node matrices they
 * leave behind. OnInput turns held keys into a preset index, a free offset, yaw and pitch; Update
 * eases the arm towards the chosen preset, casts a ray for the ground and writes the pivot and arm
 * transforms. The two are called separately, so a test can set fields by hand and run one half
 * alone. The lock is a named variable reached through static functions, not a camera field, so the
 * tests of toggling and following set it to a known value first.
 */
#include "OrbitCameraFixture.h"

#include <gtest/gtest.h>

#include <cmath>

// A key that stays held moves the target again on the next OnInput; no new press is needed. The
// index is clamped at both ends instead of wrapping: from 1 outward it goes 2, 2, then inward 1,
// 0, 0.
TEST_F(OrbitCameraTest, HeldZoomKeyStepsOnePresetPerUpdateAndStopsAtTheEnds)
{
    SetPresets({TVector(0, 2, -5), TVector(0, 4, -10), TVector(0, 6, -15)});
    camera.currenttarget = 1;
    Hold(KeyZoomOut);
    camera.OnInput(0.1f);
    EXPECT_EQ(camera.currenttarget, 2);
    camera.OnInput(0.1f);
    EXPECT_EQ(camera.currenttarget, 2);
    Release(KeyZoomOut);
    Hold(KeyZoomIn);
    const int expected[] = {1, 0, 0};
    for (int target : expected)
    {
        camera.OnInput(0.1f);
        EXPECT_EQ(camera.currenttarget, target);
    }
}

// In free mode the zoom keys move freeoffset towards the neighbouring preset and leave
// currenttarget alone. A step is cut short when less than freestep remains: -10 goes to -11 and
// -12, then just 0.5 further to -12.5, where it stays.
TEST_F(OrbitCameraTest, FreeModeSlidesTheOffsetByAtMostTheFreeStep)
{
    SetPresets({TVector(0, 0, -10), TVector(0, 0, -12.5f)});
    camera.flags = TOrbitCamera::FlagFreeMode;
    camera.freestep = 1.0f;
    camera.freeoffset = camera.aPreset[0];
    Hold(KeyZoomOut);
    const float outward[] = {-11.0f, -12.0f, -12.5f, -12.5f};
    for (float z : outward)
    {
        camera.OnInput(0.1f);
        EXPECT_FLOAT_EQ(camera.freeoffset.z, z);
    }
    EXPECT_EQ(camera.currenttarget, 0);
    Release(KeyZoomOut);
    Hold(KeyZoomIn);
    camera.OnInput(0.1f);
    // Inward the goal is the preset at -10, so a full step of 1 fits: -12.5 becomes -11.5.
    EXPECT_FLOAT_EQ(camera.freeoffset.z, -11.5f);
    EXPECT_FLOAT_EQ(camera.freeoffset.x, 0.0f);
}

// The missing node must stop both halves early. Zoom, turn and mouse keys are held together so
// that a branch which still ran would show up in the target, the yaw or the distance, and the ray
// count shows that Update does not query the ground either.
TEST_F(OrbitCameraTest, CameraWithoutArmNodeIgnoresInputAndUpdate)
{
    SetPresets({TVector(0, 0, -10), TVector(0, 0, -20)});
    camera.pNodeX = nullptr;
    Hold(KeyZoomOut);
    Hold(KeyMouseRight);
    Hold(KeyLeft);
    camera.OnInput(0.1f);
    camera.Update();
    EXPECT_EQ(camera.currenttarget, 0);
    EXPECT_FLOAT_EQ(camera.yaw, 0.0f);
    EXPECT_FLOAT_EQ(camera.distance, 0.0f);
    EXPECT_EQ(ground->rays, 0);
}

TEST_F(OrbitCameraTest, CameraWithoutPresetsOnlyTurnsItsPivot)
{
    // The arm gets a place of its own, different from identity, so that an Update which wrote a
    // zero offset to it would be noticed.
    TMatrix armPlace(1.0f);
    armPlace.SetRow(3, TVector(0, 2, -5));
    arm->SetLocalTransform(armPlace, TName());
    camera.yaw = 30.0f;
    ground->height = 0.0f;
    camera.Update();

    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(arm->localMatrix.m[i], armPlace.m[i]) << i;
    TMatrix turned;
    turned.SetRotationY(30.0f);
    // Elements 0 to 11 are the three axis rows. The position row is left out, because the expected
    // matrix is a pure rotation.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(pivot->localMatrix.m[i], turned.m[i], 1e-5f) << i;
    // No arm length: the ground gives no angle and the minimum holds.
    EXPECT_FLOAT_EQ(camera.groundpitch, camera.pitchmin);
    EXPECT_FALSE(std::isnan(camera.pitch));
}

// The ray starts 50 above the arm and is 60 long: with the arm at y 7 it runs from 57 down to -3,
// so it still finds ground up to 10 below the arm. Starting high lets it meet ground that has
// already risen above the arm.
TEST_F(OrbitCameraTest, GroundRayLooksDownFromAboveTheArm)
{
    SetPresets({TVector(0, 0, -10)});
    TMatrix armPlace(1.0f);
    armPlace.SetRow(3, TVector(3, 7, -10));
    arm->SetLocalTransform(armPlace, TName());
    camera.Update();
    ASSERT_EQ(ground->rays, 1);
    EXPECT_EQ(ground->lastMask, 2048u);
    EXPECT_FLOAT_EQ(ground->lastRay.origin[0], 3.0f);
    EXPECT_FLOAT_EQ(ground->lastRay.origin[1], 57.0f);
    EXPECT_FLOAT_EQ(ground->lastRay.origin[2], -10.0f);
    EXPECT_FLOAT_EQ(ground->lastRay.direction[0], 0.0f);
    EXPECT_FLOAT_EQ(ground->lastRay.direction[1], -1.0f);
    EXPECT_FLOAT_EQ(ground->lastRay.direction[2], 0.0f);
    EXPECT_FLOAT_EQ(ground->lastRay.distance, 60.0f);
    // No hit: the ground pitch is the minimum.
    EXPECT_FLOAT_EQ(camera.groundpitch, -5.0f);
}

// Distance and direction are eased separately, by a factor of 0.2 here. The preset (0, 6, -8) has
// length 10 and direction (0, 0.6, -0.8); from a distance of 0 the first Update gives 2, the
// second 2 + 0.2 * (10 - 2) = 3.6.
TEST_F(OrbitCameraTest, ArmEasesTowardsThePresetBySmoothing)
{
    SetPresets({TVector(0, 0, -10), TVector(0, 6, -8)});
    camera.currenttarget = 1;
    camera.Update();
    EXPECT_FLOAT_EQ(camera.distance, 2.0f);
    EXPECT_FLOAT_EQ(camera.smootheddirection.y, 0.2f * 0.6f);
    EXPECT_FLOAT_EQ(camera.smootheddirection.z, 0.2f * -0.8f);
    // The arm's place is the eased direction times the eased distance. The direction is not
    // brought back to unit length, so y is 0.12 * 2 = 0.24 after one Update.
    EXPECT_FLOAT_EQ(arm->localMatrix.m[13], 0.12f * 2.0f);
    EXPECT_FLOAT_EQ(arm->localMatrix.m[14], -0.16f * 2.0f);
    camera.Update();
    EXPECT_FLOAT_EQ(camera.distance, 3.6f);
}

TEST_F(OrbitCameraTest, SteepGroundRaisesThePitchToKeepTheCameraAboveIt)
{
    SetPresets({TVector(0, 0, -10)});
    // Smoothing 1 takes the arm to its full length of 10 in a single Update, so the angle can be
    // worked out from the preset alone.
    camera.smoothing = 1.0f;
    ground->height = 3.0f;
    camera.Update();
    // The camera is to stay 0.5 above the hit: (3 + 0.5) / 10 is the sine of the pitch, about 20.5
    // degrees.
    const float expected = std::asin(3.5f / 10.0f) * 180.0f / 3.14159265358979f;
    EXPECT_NEAR(camera.groundpitch, expected, 1e-4f);
    EXPECT_NEAR(camera.pitch, expected, 1e-4f);
    // The arm's end at this pitch and distance is 0.5 above the hit point.
    EXPECT_NEAR(Position(pivot).y + camera.distance * Sine(camera.pitch), 3.5f, 1e-4f);
}

// The sine is height over arm length and must be held within -1 and 1, since asin gives NaN
// outside that range. Height 40 gives 4.05, so 90 degrees; height -40 gives -3.95, so -90.
TEST_F(OrbitCameraTest, GroundBeyondTheArmsReachGivesAnAngleNotNaN)
{
    SetPresets({TVector(0, 0, -10)});
    camera.smoothing = 1.0f;
    camera.pitchmax = 80.0f;
    const struct
    {
        float height;
        float groundPitch;
        float pitch;
    } cases[] = {{40.0f, 90.0f, 80.0f}, {-40.0f, -90.0f, 0.0f}};
    // The pitch is limited after the ground angle: 90 is cut to the maximum of 80. Low ground does
    // not pull the camera down, so with -90 the pitch stays at 0.
    for (const auto& c : cases)
    {
        camera.pitch = 0.0f;
        ground->height = c.height;
        camera.Update();
        EXPECT_FLOAT_EQ(camera.groundpitch, c.groundPitch) << c.height;
        EXPECT_FLOAT_EQ(camera.pitch, c.pitch) << c.height;
        for (int i = 0; i < 16; ++i)
            EXPECT_FALSE(std::isnan(pivot->worldMatrix.m[i]) || std::isnan(arm->worldMatrix.m[i])) << i;
    }
}

// Equal or reversed limits mean no limit. With the pitch limits off in this way the ground does
// not raise the pitch either: it stays at -80 although the ground angle is about 20.5. The last
// row has both limits on, so yaw 150 is cut to 10 and the pitch rises to the ground angle.
TEST_F(OrbitCameraTest, LimitsApplyOnlyWhereTheMaximumExceedsTheMinimum)
{
    SetPresets({TVector(0, 0, -10)});
    camera.smoothing = 1.0f;
    ground->height = 3.0f;
    const struct
    {
        float yawMin, yawMax, pitchMin, pitchMax;
        float yaw, pitch;
    } cases[] = {
        {0.0f, 0.0f, 10.0f, 10.0f, 150.0f, -80.0f},
        {20.0f, 5.0f, 30.0f, -30.0f, 150.0f, -80.0f},
        {-10.0f, 10.0f, -5.0f, 60.0f, 10.0f, std::asin(0.35f) * 180.0f / 3.14159265358979f},
    };
    for (const auto& c : cases)
    {
        camera.yawmin = c.yawMin;
        camera.yawmax = c.yawMax;
        camera.pitchmin = c.pitchMin;
        camera.pitchmax = c.pitchMax;
        camera.yaw = 150.0f;
        camera.pitch = -80.0f;
        camera.Update();
        EXPECT_FLOAT_EQ(camera.yaw, c.yaw) << c.yawMin << " " << c.yawMax;
        EXPECT_NEAR(camera.pitch, c.pitch, 1e-4f) << c.pitchMin << " " << c.pitchMax;
    }
}

// A value equal to 1 becomes 0 and the others become 1, so 2 counts as unlocked. A float 1 is read
// as 1, a four-part value is not, and the result is stored as an integer whatever type was there
// before.
TEST_F(OrbitCameraTest, ToggleLockTable)
{
    const struct
    {
        TVariableValue before;
        int after;
    } cases[] = {
        {TVariableValue::Int(1), 0},
        {TVariableValue::Int(0), 1},
        {TVariableValue::Int(2), 1},
        {TVariableValue::Float(1.0f), 0},
        {TVariableValue::Float4(1, 1, 1, 1), 1},
    };
    TVariable* lock = Variable("orbitcamera_lock");
    ASSERT_NE(lock, nullptr);
    for (const auto& c : cases)
    {
        lock->SetValue(c.before);
        TOrbitCamera::ToggleLock();
        EXPECT_EQ(lock->GetValue().type, TVariableValue::TypeInt);
        EXPECT_EQ(lock->GetValue().ToInt(), c.after) << c.before.ToString();
    }
}

TEST_F(OrbitCameraTest, LockVariableIsAnUnsavedInteger)
{
    const TVariable* lock = Variable("orbitcamera_lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_STREQ(lock->helpText, "Lock the orbit cam to the vehicle");
    EXPECT_NE(lock->flags & TVariable::FlagNeverSaved, 0);
    EXPECT_EQ(lock->GetValue().type, TVariableValue::TypeInt);
}

TEST_F(OrbitCameraTest, CamModePressOnEitherInputTogglesTheLock)
{
    TOrbitCamera::SetLock(0);
    TTestKey second;
    action[KeyCamMode].pSecondary = &second;
    input[KeyCamMode].flags = TInput::FlagPressed;
    camera.OnInput(0.1f);
    EXPECT_EQ(TOrbitCamera::GetLock(), 1);
    // Without the pressed flag the lock must hold its value; a toggle on every update would flip
    // it back to 0 here.
    input[KeyCamMode].flags = 0;
    camera.OnInput(0.1f);
    EXPECT_EQ(TOrbitCamera::GetLock(), 1);
    second.flags = TInput::FlagPressed;
    camera.OnInput(0.1f);
    EXPECT_EQ(TOrbitCamera::GetLock(), 0);
}

// Locked, the pivot's forward axis is the same in the machine's frame for headings 0 and 75.
// Unlocked, it is the same in the world instead, and its x is the sine of the yaw of 20 degrees.
TEST_F(OrbitCameraTest, LockMakesTheYawFollowTheMachinesHeading)
{
    camera.yaw = 20.0f;
    // The pivot's forward axis in the machine's frame, for two headings.
    auto relativeForward = [&](float heading) {
        TMatrix turn;
        turn.SetRotationY(heading);
        machine->SetLocalTransform(turn, TName());
        camera.Update();
        return machine->worldMatrix.TransformVector(pivot->worldMatrix.GetRow(2));
    };
    auto worldForward = [&](float heading) {
        // Called for its effect: it turns the machine and runs Update, so the world matrix read
        // next belongs to this heading.
        relativeForward(heading);
        return pivot->worldMatrix.GetRow(2);
    };

    TOrbitCamera::SetLock(1);
    const TVector first = relativeForward(0.0f);
    const TVector second = relativeForward(75.0f);
    EXPECT_NEAR(first.x, second.x, 1e-5f);
    EXPECT_NEAR(first.z, second.z, 1e-5f);

    TOrbitCamera::SetLock(0);
    const TVector unlockedFirst = worldForward(0.0f);
    const TVector unlockedSecond = worldForward(75.0f);
    EXPECT_NEAR(unlockedFirst.x, unlockedSecond.x, 1e-5f);
    EXPECT_NEAR(unlockedFirst.z, unlockedSecond.z, 1e-5f);
    EXPECT_NEAR(unlockedFirst.x, Sine(20.0f), 1e-5f);
}

TEST_F(OrbitCameraTest, MouseTurnsOnlyWhileTheRightButtonIsDown)
{
    Variable("device_mouse_sensitivity")->SetInt(5);
    Hold(KeyLeft, 3.0f);
    Hold(KeyRight, 1.0f);
    Hold(KeyUp, 4.0f);
    // The right button is still up, so the motion already set on the three keys must have no
    // effect.
    camera.OnInput(0.1f);
    EXPECT_FLOAT_EQ(camera.yaw, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitch, 0.0f);

    const struct
    {
        int invert;
        float dt;
        float pitch;
    } cases[] = {{0, 0.1f, 4.0f}, {1, 0.1f, -4.0f}, {0, 0.02f, 4.0f}};
    Hold(KeyMouseRight);
    for (const auto& c : cases)
    {
        Variable("device_invert_axis")->SetInt(c.invert);
        // The angles start from zero in each row, so the checks see one call's turn. Left 3 less
        // right 1 gives a yaw of 2; up 4 gives a pitch of 4, or -4 when inverted.
        camera.yaw = 0.0f;
        camera.pitch = 0.0f;
        camera.OnInput(c.dt);
        // Sensitivity 5: a degree per unit of the mouse's motion, whatever
        // the frame's time.
        EXPECT_NEAR(camera.yaw, 2.0f, 1e-5f) << c.invert << " " << c.dt;
        EXPECT_NEAR(camera.pitch, c.pitch, 1e-5f) << c.invert << " " << c.dt;
    }
}
