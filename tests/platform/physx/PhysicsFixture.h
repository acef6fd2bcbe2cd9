/*
 * Gives each test a fresh SDK and scene and tears them down afterwards. SetUp hands the SDK the
 * recording stream and the scene the recording notify, so whatever they report during a test
 * collects in output.errors and notify.events, where the test reads it. Tests create actors with
 * Box and Ground or directly on the scene, then advance time with Run. Nothing clears the two
 * lists within a test, so one that checks several cases must do so itself.
 */
#pragma once
// A scene with gravity and a recording output stream and notify, and
// helpers that make boxes.

#include "platform/physx/NxPhysicsSDK.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Holds copies of the message and file name, so an entry does not depend on the caller's character
// buffers after the report returns.
struct ReportedError
{
    NxErrorCode code;
    std::string message;
    std::string file;
    int line;
};

class RecordingOutput : public NxUserOutputStream
{
public:
    std::vector<ReportedError> errors;

    void reportError(NxErrorCode code, const char* message, const char* file, int line) override
    {
        errors.push_back({code, message, file, line});
    }
    // Assertions do not stop the run and leave no entry in errors.
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
};

// One entry per actor and report: "wake" or "sleep".
struct SleepEvent
{
    std::string kind;
    NxActor* actor;
    bool operator==(const SleepEvent&) const = default;
    friend void PrintTo(const SleepEvent& event, std::ostream* out) { *out << event.kind << " " << event.actor; }
};

class RecordingNotify : public NxUserNotify
{
public:
    std::vector<SleepEvent> events;

    bool onJointBreak(NxReal, NxJoint&) override { return true; }
    void onWake(NxActor** actors, NxU32 count) override
    {
        for (NxU32 i = 0; i < count; ++i)
            events.push_back({"wake", actors[i]});
    }
    void onSleep(NxActor** actors, NxU32 count) override
    {
        for (NxU32 i = 0; i < count; ++i)
            events.push_back({"sleep", actors[i]});
    }
};

class PhysicsFixture : public ::testing::Test
{
protected:
    static constexpr float Step = 1.0f / 120.0f;

    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output);
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs,
        // which is why it checks sdk for null.
        ASSERT_NE(sdk, nullptr);
        sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
        NxSceneDesc desc;
        desc.gravity = {0, -9.8f, 0};
        desc.userNotify = &notify;
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
        // Fixed steps of 1/120 s, at most 8 per simulate call: a frame of 1/60 s takes two.
        scene->setTiming(Step, 8, NX_TIMESTEP_FIXED);
    }

    void TearDown() override
    {
        if (sdk)
            sdk->release();
    }

    NxActor* Box(const NxVec3& position, const NxVec3& halfExtents, bool dynamic, NxReal density = 1)
    {
        NxBoxShapeDesc shape;
        shape.dimensions = halfExtents;
        NxBodyDesc body;
        NxActorDesc desc;
        desc.globalPose.t = position;
        desc.shapes.pushBack(&shape);
        // A null body makes the actor static. The descriptors are locals, so these pointers are
        // good only until createActor returns.
        desc.body = dynamic ? &body : nullptr;
        desc.density = dynamic ? density : 0;
        return scene->createActor(desc);
    }

    // The centre at -0.5 and the half height of 0.5 put the top face at y 0, so a resting height
    // equals the distance from an actor's origin to its underside.
    NxActor* Ground() { return Box({0, -0.5f, 0}, {50, 0.5f, 50}, false); }

    // Runs simulate and fetch for the given time in frames of 1/60 s.
    void Run(float seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame, so a product just under 120 still gives
        // 120. Times shorter than half a frame run nothing.
        for (int frame = 0; frame < int(seconds * 60 + 0.5f); ++frame)
        {
            scene->simulate(1.0f / 60.0f);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    RecordingOutput output;
    RecordingNotify notify;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
