#include "PhysicsFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

class NxFilterTest : public PhysicsFixture
{
protected:
    // The engine's filter: masks sharing a bit collide, a mask of 0 collides
    // with nothing.
    void UseSharedBitFilter()
    {
        scene->setFilterOps(NX_FILTEROP_OR, NX_FILTEROP_OR, NX_FILTEROP_AND);
        scene->setFilterBool(true);
        scene->setFilterConstant0(NxGroupsMask());
        scene->setFilterConstant1(NxGroupsMask());
    }

    static NxGroupsMask Mask(NxU32 bits) { return {bits, 0, 0, 0}; }
};

TEST_F(NxFilterTest, FilteringDecidesWhetherABoxLandsOnTheGround)
{
    struct Case
    {
        const char* name;
        std::function<void(NxScene&, NxActor& ground, NxActor& box)> setup;
        bool lands;
    };
    auto shape = [](NxActor& actor) { return actor.getShapes()[0]; };
    const Case cases[] = {
        {"default", [](NxScene&, NxActor&, NxActor&) {}, true},
        {"group flag off",
         [&](NxScene& s, NxActor& ground, NxActor& box) {
             shape(ground)->setGroup(3);
             shape(box)->setGroup(7);
             s.setGroupCollisionFlag(7, 3, false);
         },
         false},
        {"group flag of other groups off",
         [&](NxScene& s, NxActor& ground, NxActor& box) {
             shape(ground)->setGroup(3);
             shape(box)->setGroup(7);
             s.setGroupCollisionFlag(7, 4, false);
         },
         true},
        {"masks share a bit",
         [&](NxScene&, NxActor& ground, NxActor& box) {
             UseSharedBitFilter();
             shape(ground)->setGroupsMask(Mask(0b011));
             shape(box)->setGroupsMask(Mask(0b110));
         },
         true},
        {"masks share no bit",
         [&](NxScene&, NxActor& ground, NxActor& box) {
             UseSharedBitFilter();
             shape(ground)->setGroupsMask(Mask(0b001));
             shape(box)->setGroupsMask(Mask(0b110));
         },
         false},
        {"mask 0",
         [&](NxScene&, NxActor& ground, NxActor& box) {
             UseSharedBitFilter();
             shape(ground)->setGroupsMask(Mask(~0u));
             shape(box)->setGroupsMask(Mask(0));
         },
         false},
        {"actor pair ignored",
         [](NxScene& s, NxActor& ground, NxActor& box) { s.setActorPairFlags(box, ground, NX_IGNORE_PAIR); },
         false},
        {"shape pair ignored",
         [&](NxScene& s, NxActor& ground, NxActor& box) {
             s.setShapePairFlags(*shape(ground), *shape(box), NX_IGNORE_PAIR);
         },
         false},
        {"actor collision disabled",
         [](NxScene&, NxActor&, NxActor& box) { box.raiseActorFlag(NX_AF_DISABLE_COLLISION); }, false},
        {"shape collision disabled",
         [&](NxScene&, NxActor& ground, NxActor&) { shape(ground)->setFlag(NX_SF_DISABLE_COLLISION, true); }, false},
        {"trigger shape",
         [&](NxScene&, NxActor& ground, NxActor&) { shape(ground)->setFlag(NX_TRIGGER_ON_ENTER, true); }, false},
    };
    for (const Case& c : cases)
    {
        NxActor* ground = Ground();
        NxActor* box = Box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
        c.setup(*scene, *ground, *box);
        Run(1);
        EXPECT_EQ(box->getGlobalPosition().y > 0.4f, c.lands) << c.name;
        scene->releaseActor(*box);
        scene->releaseActor(*ground);
        TearDown();
        SetUp();
    }
}

TEST_F(NxFilterTest, ShapesOfOneActorAreFilteredOneByOne)
{
    // A bar of two boxes whose left box may not touch group 0: it sinks on
    // the left, on a ground of one shape and on one of two shapes.
    for (int groundShapes : {1, 2})
    {
        NxBoxShapeDesc slabs[2];
        NxActorDesc groundDesc;
        for (int i = 0; i < groundShapes; ++i)
        {
            slabs[i].dimensions = {10.0f / float(groundShapes), 0.5f, 10};
            slabs[i].localPose.t = {groundShapes == 1 ? 0 : (i ? 10.0f : -10.0f) / 2, -0.5f, 0};
            groundDesc.shapes.pushBack(&slabs[i]);
        }
        ASSERT_NE(scene->createActor(groundDesc), nullptr);
        NxBoxShapeDesc left, right;
        left.dimensions = right.dimensions = {0.5f, 0.5f, 0.5f};
        left.localPose.t = {-0.5f, 0, 0};
        right.localPose.t = {0.5f, 0, 0};
        left.group = 1;
        left.density = 3;  // the bar's centre of mass lies over the left box
        NxBodyDesc body;
        NxActorDesc barDesc;
        barDesc.globalPose.t = {0.25f, 0.6f, 0};
        barDesc.body = &body;
        barDesc.shapes.pushBack(&left);
        barDesc.shapes.pushBack(&right);
        NxActor* bar = scene->createActor(barDesc);
        ASSERT_NE(bar, nullptr);
        scene->setGroupCollisionFlag(1, 0, false);
        Run(1);
        EXPECT_LT(bar->getShapes()[0]->getGlobalPose().t.y, bar->getShapes()[1]->getGlobalPose().t.y - 0.3f)
            << groundShapes << " ground shapes";
        TearDown();
        SetUp();
    }
}

TEST_F(NxFilterTest, FilterChangesApplyToBodiesAlreadyTouching)
{
    NxActor* ground = Ground();
    NxActor* box = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(0.25f);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.01f);
    scene->setActorPairFlags(*ground, *box, NX_IGNORE_PAIR);
    EXPECT_EQ(scene->getActorPairFlags(*box, *ground), NxU32(NX_IGNORE_PAIR));
    box->wakeUp();
    Run(0.5f);
    EXPECT_LT(box->getGlobalPosition().y, 0);
}

TEST_F(NxFilterTest, DisabledResponseLetsBodiesPass)
{
    Ground();
    NxActor* box = Box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
    box->raiseActorFlag(NX_AF_DISABLE_RESPONSE);
    Run(1);
    EXPECT_LT(box->getGlobalPosition().y, 0);
}

TEST_F(NxFilterTest, ADominatingBodyIsNotMovedByTheOther)
{
    struct Case
    {
        NxDominanceGroup movingGroup, restingGroup;
        float movingLow, movingHigh;    // x velocity of the moving box after the impact
        float restingLow, restingHigh;  // and of the box it hits
    };
    // Equal masses, no gravity; dominance 0 of a group means that its
    // actors are not moved by the other group's.
    const Case cases[] = {
        {0, 0, 0.5f, 1.5f, 0.5f, 1.5f},    // no dominance: both give way
        {1, 2, 1.95f, 2.05f, 1.9f, 2.5f},  // the moving box keeps its speed and pushes
        {2, 1, -0.5f, 0.1f, -0.01f, 0.01f},  // the resting box does not budge
    };
    for (const Case& c : cases)
    {
        scene->setGravity({0, 0, 0});
        scene->setDominanceGroupPair(1, 2, {0, 1});
        NxActor* moving = Box({-2, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
        NxActor* resting = Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
        moving->setDominanceGroup(c.movingGroup);
        resting->setDominanceGroup(c.restingGroup);
        moving->setLinearVelocity({2, 0, 0});
        Run(1);
        float movingAfter = moving->getLinearVelocity().x, restingAfter = resting->getLinearVelocity().x;
        EXPECT_TRUE(movingAfter >= c.movingLow && movingAfter <= c.movingHigh)
            << c.movingGroup << "/" << c.restingGroup << ": " << movingAfter;
        EXPECT_TRUE(restingAfter >= c.restingLow && restingAfter <= c.restingHigh)
            << c.movingGroup << "/" << c.restingGroup << ": " << restingAfter;
        TearDown();
        SetUp();
    }
}

// Bodies whose filtering changed are taken out of their world and put back
// before the next step, which decides the order the solver visits them in:
// by the order the bodies were created, whatever order the changes came in
// (or the bodies' addresses), so that like scenes step bit for bit alike.
TEST_F(NxFilterTest, FilterChangesInAnyOrderLeaveLikeScenesSteppingAlike)
{
    NxScene* first = scene;
    NxSceneDesc desc;
    desc.gravity = {0, -9.8f, 0};
    NxScene* second = sdk->createScene(desc);
    ASSERT_NE(second, nullptr);
    second->setTiming(Step, 8, NX_TIMESTEP_FIXED);
    const NxVec3 top(0.15f * 7, 0.5f + 1.01f * 7, 0.05f * 7);
    std::vector<NxActor*> boxes[2];
    for (int s = 0; s < 2; ++s)
    {
        scene = s == 0 ? first : second;
        NxActor* ground = Ground();
        // A leaning stack, which topples.
        for (int i = 0; i < 8; ++i)
            boxes[s].push_back(Box({0.15f * i, 0.5f + 1.01f * i, 0.05f * i}, {0.5f, 0.5f, 0.5f}, true));
        // Every box's pair flags with the ground set again, the first
        // scene's from the bottom up, the second's from the top down.
        std::vector<NxActor*> changed = boxes[s];
        if (s == 1)
            std::reverse(changed.begin(), changed.end());
        for (NxActor* box : changed)
            scene->setActorPairFlags(*box, *ground, scene->getActorPairFlags(*box, *ground));
        Run(2);
    }
    scene = first;
    EXPECT_GT((boxes[0].back()->getGlobalPosition() - top).magnitude(), 0.5f) << "the stack stood";
    for (size_t i = 0; i < boxes[0].size(); ++i)
    {
        const NxMat34 a = boxes[0][i]->getGlobalPose(), b = boxes[1][i]->getGlobalPose();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(NxMat34)), 0)
            << "box " << i << " at " << b.t.x << ", " << b.t.y << ", " << b.t.z << " and " << a.t.x << ", " << a.t.y
            << ", " << a.t.z;
    }
}

}  // namespace
