/*
 * Checks the physics manager as a whole: how it is registered, how it cuts frame time into
 * simulation calls, where the scene's timing comes from and how a falling body reaches its node.
 * Variables set through Run are tested by finalizing the manager and initializing it again, since
 * that creates a new scene. OnClusterLoad then applies the settings block, which overrides the
 * timing from the variable.
 */
#include "ageia/TNxDynamicsManager.h"

#include "DynamicsFixture.h"
#include "ageia/TNxCallbacks.h"
#include "ageia/TSceneSettings.h"
#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST_F(DynamicsTest, TheProgramsManagerIsRegisteredAsDynamicsNx)
{
    TManager* registered = previousSystem->FindManager(TName("Dynamics"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("Nx"));
    EXPECT_EQ(registered->tier, TManager::TierEveryFrame);
    EXPECT_EQ(registered->workerPreference, 2);
    EXPECT_EQ(LogLines("TNxDynamicsManager::InitializeManager(): AGEIA physics SDK version 2.8.1").size(), 1u);

    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    for (uint32_t other : {16u, 77u, 83u})
    {
        EXPECT_EQ(dynamics->GetArray(other, &base, &count, &description), 1) << other;
        // An answer of 1 is a refusal; SetArray answers 0 for a type it takes.
        EXPECT_EQ(dynamics->SetArray(other, nullptr, 0), 1) << other;
    }
}

TEST_F(DynamicsTest, ABoxFallsOntoTheGroundRestsAndSleeps)
{
    dynamics->SetGravity(TVector(0.0f, -9.8f, 0.0f, 0.0f));
    MakeGround();
    TNxDynamicsBody& box = MakeBox(0.0f, 3.0f, 0.0f, 0.5f);
    dynamics->OnClusterLoad();
    ASSERT_NE(box.actor, nullptr);

    RunFrames(1);
    EXPECT_TRUE(InAwakeList(box));
    EXPECT_FALSE(box.IsSleeping());

    RunFrames(20);
    const TNode& node = *box.pNode;
    EXPECT_LT(node.worldMatrix.m[13], 3.0f);
    EXPECT_LT(node.velocity.y, -1.0f);
    // The update copies the body's velocity to its node, so both agree after a frame.
    EXPECT_FLOAT_EQ(node.velocity.y, box.GetLinearVelocity().y);

    RunFrames(600);
    EXPECT_TRUE(box.IsSleeping());
    // Falling asleep takes the body off the awake list that it joined in the first frame.
    EXPECT_FALSE(InAwakeList(box));
    EXPECT_NEAR(node.worldMatrix.m[13], 1.0f, 0.05f);
    EXPECT_NEAR(node.worldMatrix.m[12], 0.0f, 0.01f);
}

TEST_F(DynamicsTest, FrameTimesAreSimulatedInSlicesOfATenthAtMost)
{
    struct TCase
    {
        float dt;
        std::vector<float> calls;
    };
    // 0.25 is cut into 0.1, 0.1 and the remaining 0.05. A frame time of 0 still makes one call.
    const TCase cases[] = {{0.25f, {0.1f, 0.1f, 0.05f}}, {0.1f, {0.1f}}, {0.0f, {0.0f}}};
    for (const TCase& c : cases)
    {
        dynamics->simulated.clear();
        dynamics->ThreadUpdateManager(c.dt);
        ASSERT_EQ(dynamics->simulated.size(), c.calls.size()) << c.dt;
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_NEAR(dynamics->simulated[i], c.calls[i], 1e-6f) << c.dt;
    }
}

// The variable gives a step of 1 / framerate and a fifth of the framerate as step maximum, so 120
// gives 24 steps and 60 gives 12, each 0.2 seconds. The block's defaults, rate 120 and 8 steps,
// replace both at the load.
TEST_F(DynamicsTest, FramerateGivesTheStepUntilALoadAppliesTheBlock)
{
    const auto timing = [this] {
        NxReal step = 0;
        NxU32 steps = 0;
        NxTimeStepMethod method = NX_TIMESTEP_VARIABLE;
        dynamics->GetScene()->getTiming(step, steps, method);
        EXPECT_EQ(method, NX_TIMESTEP_FIXED);
        return std::pair<float, NxU32>(step, steps);
    };
    EXPECT_EQ(timing(), std::make_pair(1.0f / 120.0f, NxU32(24)));

    EXPECT_EQ(Run("set physics.framerate 60"), std::vector<std::string>{});
    dynamics->FinalizeManager();
    ASSERT_EQ(dynamics->InitializeManager(), 0);
    EXPECT_EQ(timing(), std::make_pair(1.0f / 60.0f, NxU32(12)));

    dynamics->OnClusterLoad();
    EXPECT_EQ(timing(), std::make_pair(1.0f / 120.0f, NxU32(8)));
}

TEST_F(DynamicsTest, AHardwareSceneIsTriedFirstOnlyWhenAsked)
{
    const std::string Refused = "TNxErrorStream::reportError(): warning: ";
    EXPECT_TRUE(LogLines("hardware scene not available").empty());
    Run("set physics.hardware 1");
    dynamics->FinalizeManager();
    ASSERT_EQ(dynamics->InitializeManager(), 0);
    // A refused hardware scene is no failure: initialization still answers 0 and leaves a usable
    // scene, with one warning in the log.
    EXPECT_NE(dynamics->GetScene(), nullptr);
    const std::vector<std::string> lines = LogLines("hardware scene not available");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(Refused), std::string::npos);
    Run("set physics.hardware 0");
}

} // namespace
