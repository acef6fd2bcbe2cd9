/*
 * Steps small scenes to check resting, sleep and wake reports, forces, time stepping and the
 * refusal of bad or unavailable creations. The fixture collects sleep and wake events in its
 * notify object and SDK errors in its output, and the tests clear these between phases so that
 * each comparison sees only the latest one. Changes of sleep made through the API reach the notify
 * object with the next simulate, which is why the tests step the scene before they look at the
 * events.
 */
#include "PhysicsFixture.h"

#include "platform/physx/TCookedMesh.h"
#include "platform/physx/TRefusals.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace {

using NxSceneTest = PhysicsFixture;

TEST_F(NxSceneTest, BoxDroppedOnGroundRestsAtItsHalfExtent)
{
    Ground();
    NxActor* box = Box({0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
    // The fall of 1.5 m takes about 0.55 s; the rest of the time is for settling and falling
    // asleep.
    Run(3);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().x, 0, 1e-3f);
    EXPECT_TRUE(box->isSleeping());
}

TEST_F(NxSceneTest, SleepAndWakeAreReportedOnceAtSimulateOrFetch)
{
    Ground();
    NxActor* lower = Box({0, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, true);
    EXPECT_TRUE(notify.events.empty()) << "reported from inside createActor";
    scene->simulate(1.0f / 60.0f);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_EQ(notify.events, (std::vector<SleepEvent>{{"wake", lower}}));

    Run(2);
    // Comparing the whole list also proves that no event came twice.
    EXPECT_EQ(notify.events, (std::vector<SleepEvent>{{"wake", lower}, {"sleep", lower}}));
    EXPECT_TRUE(lower->isSleeping());
    EXPECT_TRUE(lower->isGroupSleeping());

    notify.events.clear();
    // Its underside starts at y = 2, 1 m above the lower box's top, so it lands after about 0.45
    // s, within the second that follows.
    NxActor* upper = Box({0, 2.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(1);
    // The first two events are the upper box's creation and the lower one's waking by the impact;
    // more may follow within the second.
    ASSERT_GE(notify.events.size(), 2u);
    EXPECT_EQ(notify.events[0], (SleepEvent{"wake", upper}));
    EXPECT_EQ(notify.events[1], (SleepEvent{"wake", lower}));
    Run(3);
    EXPECT_TRUE(lower->isSleeping());
    EXPECT_TRUE(upper->isSleeping());
    // The lower box's top is at 1, and half the upper box comes on top of that.
    EXPECT_NEAR(upper->getGlobalPosition().y, 1.5f, 0.02f);
    // The list was cleared while the lower box slept, so this counts only the sleep after the
    // impact.
    EXPECT_EQ(std::count(notify.events.begin(), notify.events.end(), SleepEvent{"sleep", lower}), 1);
}

// A row of boxes made asleep side by side, which never touched while
// awake, wakes to its far end when a box lands on its near end.
TEST_F(NxSceneTest, ABoxLandingOnARowAtRestWakesTheWholeRow)
{
    Ground();
    NxBoxShapeDesc shape;
    shape.dimensions = {0.5f, 0.5f, 0.5f};
    NxBodyDesc asleep;
    // With no time left on its counter, a body is asleep from its creation.
    asleep.wakeUpCounter = 0;
    std::vector<NxActor*> row;
    for (int i = 0; i < 4; ++i)
    {
        NxActorDesc desc;
        // Boxes 1 wide at a spacing of 1.001 leave gaps of 0.001 between them.
        desc.globalPose.t = {float(i) * 1.001f, 0.5f, 0};
        desc.shapes.pushBack(&shape);
        desc.body = &asleep;
        desc.density = 1;
        row.push_back(scene->createActor(desc));
        ASSERT_TRUE(row.back()->isSleeping());
    }
    // Lets any events from the creations arrive first, so that the clear below removes them.
    Run(0.5f);
    notify.events.clear();
    // Falls 0.1 onto the first box alone: it covers x from -0.5 to 0.5 and the second box starts
    // at 0.501. The others can only be woken through their neighbours.
    Box({0, 1.6f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(0.5f);
    const auto woken = [&](NxActor* box) {
        return std::find(notify.events.begin(), notify.events.end(), SleepEvent{"wake", box}) != notify.events.end();
    };
    for (NxActor* box : row)
        EXPECT_TRUE(woken(box)) << "the box at " << box->getGlobalPosition().x;
}

// A force given without waking a sleeping body lapses with the simulate
// it was given for: woken later, the body does not take it.
TEST_F(NxSceneTest, AForceGivenToASleepingBodyWithoutWakingItLapses)
{
    NxActor* box = Box({0, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
    // Without gravity or a ground, only the given force could move the box.
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    box->putToSleep();
    Run(1.0f / 60.0f);
    // The last argument asks that the force leave the body asleep.
    box->addForce({100, 0, 0}, NX_FORCE, false);
    // The simulate the force was given for; it passes while the body sleeps.
    Run(1.0f / 60.0f);
    ASSERT_TRUE(box->isSleeping());
    box->wakeUp(1.0f);
    Run(1.0f / 60.0f);
    // Compared exactly, since even a small remainder of the force would show as a speed along x.
    EXPECT_EQ(box->getLinearVelocity().x, 0.0f);
    // Given awake, it acts.
    box->addForce({100, 0, 0}, NX_FORCE, true);
    Run(1.0f / 60.0f);
    EXPECT_GT(box->getLinearVelocity().x, 0.0f);
}

TEST_F(NxSceneTest, ApiSleepChangesWaitForTheNextSimulate)
{
    NxActor* box = Box({0, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(1.0f / 60.0f);
    notify.events.clear();
    float height = box->getGlobalPosition().y;
    // Three changes before one simulate: the box was awake when last reported and ends asleep, so
    // a single sleep event is due and the steps between leave no trace.
    box->putToSleep();
    box->wakeUp(1.0f);
    box->putToSleep();
    EXPECT_TRUE(notify.events.empty());
    scene->simulate(1.0f / 60.0f);
    // Checked before fetchResults, so it is simulate that delivers the event.
    EXPECT_EQ(notify.events, (std::vector<SleepEvent>{{"sleep", box}}));
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_EQ(box->getGlobalPosition().y, height) << "a sleeping body does not fall";
}

TEST_F(NxSceneTest, AWokenBodySleepsWhenItsCounterRunsOut)
{
    Ground();
    NxActor* box = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(1);
    ASSERT_TRUE(box->isSleeping());
    // The counter gives the resting box one second awake: it is still awake after 0.9 s and asleep
    // after 1.1 s.
    box->wakeUp(1.0f);
    Run(0.9f);
    EXPECT_FALSE(box->isSleeping());
    Run(0.2f);
    EXPECT_TRUE(box->isSleeping());
}

TEST_F(NxSceneTest, WithoutTheEnergyTestVelocitiesDecideSleep)
{
    struct Case
    {
        float speed;
        bool sleeps;
    };
    // Sleep velocity 0.5: a body drifting slower falls asleep after its
    // counter, a faster one stays awake.
    const Case cases[] = {{0.3f, true}, {0.6f, false}};
    for (const Case& c : cases)
    {
        NxBoxShapeDesc shape;
        shape.dimensions = {0.5f, 0.5f, 0.5f};
        NxBodyDesc body;
        // Assigns instead of adding, which drops the default flags and with them the energy test.
        body.flags = NX_BF_DISABLE_GRAVITY;
        body.sleepLinearVelocity = 0.5f;
        body.linearVelocity = {c.speed, 0, 0};
        NxActorDesc desc;
        desc.body = &body;
        desc.shapes.pushBack(&shape);
        NxActor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->getSleepLinearVelocity(), 0.5f);
        Run(0.3f);
        // Even the slow body is awake at 0.3 s, because its counter hasn't run out; at 0.5 s it
        // has, and the speed decides.
        EXPECT_FALSE(actor->isSleeping()) << c.speed;
        Run(0.2f);
        EXPECT_EQ(actor->isSleeping(), c.sleeps) << c.speed;
        // Clears the place for the next case, whose body is created at the same spot.
        scene->releaseActor(*actor);
    }
}

TEST_F(NxSceneTest, ReportsArriveOnTheSimulatingThread)
{
    struct ThreadNotify : RecordingNotify
    {
        std::thread::id thread;
        // Notes the calling thread, then leaves the recording to the base class.
        void onWake(NxActor** actors, NxU32 count) override
        {
            thread = std::this_thread::get_id();
            RecordingNotify::onWake(actors, count);
        }
    } threadNotify;
    scene->setUserNotify(&threadNotify);
    NxActor* box = Box({0, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
    std::thread worker([&] {
        scene->flushStream();
        scene->simulate(1.0f / 60);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    });
    // Has to be read before the join, after which the thread object no longer has an id of its
    // own.
    std::thread::id workerId = worker.get_id();
    // After the join the worker's writes to threadNotify can be read here without a lock.
    worker.join();
    EXPECT_EQ(threadNotify.events, (std::vector<SleepEvent>{{"wake", box}}));
    EXPECT_EQ(threadNotify.thread, workerId);
}

TEST_F(NxSceneTest, SimulateRunsWholeStepsUpToTheMaximum)
{
    struct Case
    {
        float elapsed;
        NxU32 steps;
    };
    // 0.25 s is 30 steps: 8 run and the rest is dropped. Then a part of a
    // step waits until the next call completes it.
    const Case cases[] = {{0.25f, 8}, {0.0f, 0}, {Step * 0.6f, 0}, {Step * 0.6f, 1}, {Step * 3, 3}};
    // High enough to fall freely throughout the test.
    NxActor* box = Box({0, 100, 0}, {0.5f, 0.5f, 0.5f}, true);
    int total = 0;
    for (const Case& c : cases)
    {
        scene->simulate(c.elapsed);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        NxReal step;
        NxU32 maxIter, steps;
        NxTimeStepMethod method;
        scene->getTiming(step, maxIter, method, &steps);
        EXPECT_EQ(steps, c.steps) << "after simulate(" << c.elapsed << ")";
        total += int(steps);
        // Shows that the counted steps were really taken: each adds 9.8 * Step of falling speed.
        // After all 12 steps, 0.1 s, it is 0.98 m/s.
        EXPECT_NEAR(box->getLinearVelocity().y, -9.8f * Step * total, 1e-4f);
    }
}

TEST_F(NxSceneTest, FetchWithoutSimulateHasNoResults)
{
    EXPECT_FALSE(scene->fetchResults(NX_RIGID_BODY_FINISHED, true));
    scene->simulate(Step);
    EXPECT_TRUE(scene->checkResults(NX_RIGID_BODY_FINISHED));
    EXPECT_TRUE(scene->fetchResults(NX_RIGID_BODY_FINISHED, true));
    // Fetching uses up the results, so a second fetch would need another simulate.
    EXPECT_FALSE(scene->checkResults(NX_RIGID_BODY_FINISHED));
}

// Goes without the fixture, since it is the creation of the SDK itself that is tested. The refusal
// has to show in the null result, in the error code and in the output stream.
TEST(NxPhysicsSDKTest, OnlyItsOwnVersionIsCreated)
{
    RecordingOutput output;
    NxSDKCreateError error;
    EXPECT_EQ(NxCreatePhysicsSDK(0x02070000, nullptr, &output, NxPhysicsSDKDesc(), &error), nullptr);
    EXPECT_EQ(error, NXCE_WRONG_VERSION);
    ASSERT_EQ(output.errors.size(), 1u);
    EXPECT_EQ(output.errors[0].code, NXE_INVALID_PARAMETER);
    EXPECT_EQ(output.errors[0].message, "NxCreatePhysicsSDK: version 0x02070000 is not 0x02080100");
    EXPECT_EQ(output.errors[0].file, "TBulletSdk.cpp");
    // Only asks for some line, so that edits to the source file don't break the test.
    EXPECT_GT(output.errors[0].line, 0);
}

TEST_F(NxSceneTest, HardwareScenesAreRefusedWithAWarning)
{
    NxSceneDesc desc;
    desc.simType = NX_SIMULATION_HW;
    EXPECT_EQ(sdk->createScene(desc), nullptr);
    ASSERT_EQ(output.errors.size(), 1u);
    EXPECT_EQ(output.errors[0].code, NXE_DB_WARNING);
    EXPECT_EQ(output.errors[0].message, "hardware scene not available");
    EXPECT_EQ(output.errors[0].file, "TBulletSdk.cpp");
    desc.simType = NX_SIMULATION_SW;
    // The same descriptor passes once the type is changed, so the simulation type alone caused the
    // refusal.
    EXPECT_NE(sdk->createScene(desc), nullptr);
}

TEST_F(NxSceneTest, RefusedCreationsAreReportedOnceEach)
{
    struct Case
    {
        TRefusedCreation kind;
        // Tries one creation and tells whether it gave an object; it is called twice, first
        // refused and then let through.
        std::function<bool()> create;
        const char* message;
        const char* file;
    };
    TMemoryNxStream cooked;
    NxConvexMeshDesc hull;
    const float corners[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    hull.numVertices = 4;
    // Three floats of 4 bytes each per corner.
    hull.pointStrideBytes = 12;
    hull.points = corners;
    // Cooked once; the mesh case wraps the bytes in a new stream for each try, so both read from
    // the start.
    ASSERT_TRUE(NxCookConvexMesh(hull, cooked));
    const Case cases[] = {
        {TRefusedCreation::Sdk,
         [&] {
             NxPhysicsSDK* other = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output);
             // Only whether the SDK was made matters, so it is released at once.
             if (other)
                 other->release();
             return other != nullptr;
         },
         "NxCreatePhysicsSDK: creation refused", "TBulletSdk.cpp"},
        {TRefusedCreation::Scene, [&] { return sdk->createScene(NxSceneDesc()) != nullptr; },
         "createScene: creation refused", "TBulletSdk.cpp"},
        {TRefusedCreation::Actor, [&] { return Box({0, 0, 0}, {1, 1, 1}, true) != nullptr; },
         "createActor: creation refused", "TBulletScene.cpp"},
        {TRefusedCreation::Mesh,
         [&] { return sdk->createConvexMesh(TMemoryNxStream(cooked.Bytes())) != nullptr; },
         "createConvexMesh: creation refused", "TBulletSdk.cpp"},
    };
    for (const Case& c : cases)
    {
        // Drops what the previous case reported, so that exactly one error can be expected.
        output.errors.clear();
        // Arms a single refusal, which the first create uses up; the second one must then succeed.
        RefuseNextCreation(c.kind);
        EXPECT_FALSE(c.create()) << c.message;
        ASSERT_EQ(output.errors.size(), 1u) << c.message;
        EXPECT_EQ(output.errors[0].code, NXE_OUT_OF_MEMORY);
        EXPECT_EQ(output.errors[0].message, c.message);
        EXPECT_EQ(output.errors[0].file, c.file);
        EXPECT_TRUE(c.create()) << "only one creation is refused: " << c.message;
    }
}

TEST_F(NxSceneTest, DescriptionsTheSdkRefusesGiveNullAndAnInvalidParameter)
{
    NxBodyDesc body;
    NxBoxShapeDesc massless;
    massless.dimensions = {1, 1, 1};
    // Without density the shape adds no mass, and the body brings none of its own.
    massless.density = 0;
    NxConvexShapeDesc meshless;
    NxBoxShapeDesc box;
    box.dimensions = {1, 1, 1};
    NxBoxShapeDesc trigger = box;
    // A trigger doesn't count as a massive shape, although it has the same size and density as the
    // box.
    trigger.shapeFlags |= NX_TRIGGER_ENABLE;
    struct Case
    {
        const NxBodyDesc* body;
        std::vector<NxShapeDesc*> shapes;
        const char* message;
    };
    // The fourth case shows that one bad shape refuses the whole actor, even next to a good one.
    const Case cases[] = {
        {&body, {}, "createActor: a body without mass or massive shape"},
        {&body, {&massless}, "createActor: a body without mass or massive shape"},
        {&body, {&trigger}, "createActor: a body without mass or massive shape"},
        {&body, {&box, &meshless}, "createActor: a mesh shape without mesh"},
        {nullptr, {}, "createActor: a static actor without shapes"},
    };
    for (const Case& c : cases)
    {
        output.errors.clear();
        NxActorDesc desc;
        desc.body = c.body;
        for (NxShapeDesc* shape : c.shapes)
            desc.shapes.pushBack(shape);
        EXPECT_EQ(scene->createActor(desc), nullptr) << c.message;
        ASSERT_EQ(output.errors.size(), 1u) << c.message;
        EXPECT_EQ(output.errors[0].code, NXE_INVALID_PARAMETER);
        EXPECT_EQ(output.errors[0].message, c.message);
        EXPECT_EQ(output.errors[0].file, "TBulletScene.cpp");
        EXPECT_GT(output.errors[0].line, 0);
    }
    // No refused description may leave an actor behind in the scene.
    EXPECT_EQ(scene->getNbActors(), 0u);
}

}  // namespace
