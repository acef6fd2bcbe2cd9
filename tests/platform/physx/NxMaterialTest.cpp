/*
 * Checks how a scene numbers its materials and how the friction and restitution of two touching
 * shapes combine. The physical tests place a body on a ground with known coefficients, step the
 * scene and compare the measured speed or displacement with a value worked out by hand. Each case
 * that loops calls TearDown and SetUp at its end, so that the ground, bodies and materials of one
 * case don't reach the next.
 */
#include "PhysicsFixture.h"

#include <algorithm>
#include <cmath>

namespace {

class NxMaterialTest : public PhysicsFixture
{
protected:
    // Static and dynamic friction get the same value, so a test has one coefficient to reason
    // about. A failed creation gives 0, which is the default material's index and so still a
    // usable one.
    NxMaterialIndex Material(NxReal friction, NxReal restitution, NxCombineMode frictionMode,
                             NxCombineMode restitutionMode)
    {
        NxMaterialDesc desc;
        desc.dynamicFriction = friction;
        desc.staticFriction = friction;
        desc.restitution = restitution;
        desc.frictionCombineMode = frictionMode;
        desc.restitutionCombineMode = restitutionMode;
        NxMaterial* material = scene->createMaterial(desc);
        return material ? material->getMaterialIndex() : 0;
    }

    // Changes only the first shape and hands the actor back, so creation and material fit in one
    // expression. The actor must not be null.
    NxActor* Made(NxActor* actor, NxMaterialIndex material)
    {
        actor->getShapes()[0]->setMaterial(material);
        return actor;
    }
};

TEST_F(NxMaterialTest, IndicesFollowTheHighestAndZeroIsTheDefault)
{
    EXPECT_EQ(scene->getHighestMaterialIndex(), 0);
    EXPECT_EQ(scene->getMaterialFromIndex(0)->getDynamicFriction(), 0.5f);
    NxMaterialIndex first = Material(0.1f, 0, NX_CM_AVERAGE, NX_CM_AVERAGE);
    NxMaterialIndex second = Material(0.2f, 0, NX_CM_AVERAGE, NX_CM_AVERAGE);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(scene->getHighestMaterialIndex(), 2);
    EXPECT_EQ(scene->getMaterialFromIndex(2)->getDynamicFriction(), 0.2f);
    scene->releaseMaterial(*scene->getMaterialFromIndex(1));
    EXPECT_EQ(scene->getMaterialFromIndex(1), nullptr);
    // Index 1 is free by now but isn't filled again: the highest is 2, so the new material gets 3.
    EXPECT_EQ(Material(0.3f, 0, NX_CM_AVERAGE, NX_CM_AVERAGE), 3) << "the next index after the highest";
    scene->releaseMaterial(*scene->getMaterialFromIndex(3));
    EXPECT_EQ(scene->getHighestMaterialIndex(), 2);
    // Materials 0 and 2 are left; the gap at 1 doesn't count.
    EXPECT_EQ(scene->getNbMaterials(), 2u);
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    ASSERT_EQ(output.errors.size(), 1u);
    EXPECT_EQ(output.errors[0].message, "releaseMaterial: the default material stays");
}

TEST_F(NxMaterialTest, FrictionCombinesByTheStrongerMode)
{
    struct Case
    {
        NxCombineMode ground, box;
        // The expected coefficient: average (0.2 + 0.6) / 2 = 0.4, minimum 0.2, product 0.2 * 0.6
        // = 0.12, maximum 0.6.
        float friction;
    };
    // Ground 0.2, box 0.6; average < minimum < multiply < maximum.
    const Case cases[] = {
        {NX_CM_AVERAGE, NX_CM_AVERAGE, 0.4f},
        {NX_CM_MIN, NX_CM_AVERAGE, 0.2f},
        {NX_CM_MULTIPLY, NX_CM_MIN, 0.12f},
        {NX_CM_MULTIPLY, NX_CM_MAX, 0.6f},
    };
    for (const Case& c : cases)
    {
        Made(Ground(), Material(0.2f, 0, c.ground, NX_CM_AVERAGE));
        NxActor* box = Made(Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true), Material(0.6f, 0, c.box, NX_CM_AVERAGE));
        Run(0.25f);
        box->setLinearVelocity({3, 0, 0});
        // Short enough that the box still slides at the end, even with the strongest friction: 3 -
        // 0.6 * 9.8 * 0.25 = 1.53. Once stopped, it would no longer follow the formula below.
        Run(0.25f);
        // Sliding slows down by friction times g.
        EXPECT_NEAR(box->getLinearVelocity().x, 3 - c.friction * 9.8f * 0.25f, 0.08f) << c.friction;
        TearDown();
        SetUp();
    }
}

TEST_F(NxMaterialTest, StaticFrictionHoldsAndDynamicFrictionSlows)
{
    struct Case
    {
        float staticFriction;
        bool holds;
    };
    // A 20 degree slope needs a friction above tan 20 = 0.36 to hold a box;
    // the dynamic friction (0.1) would not.
    const Case cases[] = {{0.6f, true}, {0.25f, false}};
    for (const Case& c : cases)
    {
        NxMaterialDesc desc;
        desc.staticFriction = c.staticFriction;
        desc.dynamicFriction = 0.1f;
        // Changes material 0 in place, which serves both the slope and the box, as neither is
        // given another here.
        scene->getMaterialFromIndex(0)->loadFromDesc(desc);
        NxActor* slope = Ground();
        NxMat34 tilted;
        float angle = 20 * 3.14159265f / 180;
        tilted.M(1, 1) = tilted.M(2, 2) = std::cos(angle);
        tilted.M(1, 2) = -std::sin(angle);
        tilted.M(2, 1) = std::sin(angle);
        slope->setGlobalPose(tilted);
        NxMat34 start = tilted;
        // The offset goes through the rotation to lie along the slope's normal: (0, cos 20, sin
        // 20) = (0, 0.94, 0.34).
        start.t = tilted.M * NxVec3(0, 1.0f, 0);
        NxActor* box = Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
        box->setGlobalPose(start);
        Run(1);
        // Sliding with friction 0.1 gives 9.8 * (0.342 - 0.094) = 2.4 m/s², about 1.2 m in the
        // second, well over the 0.5 asked for.
        float moved = (box->getGlobalPosition() - start.t).magnitude();
        if (c.holds)
            EXPECT_LT(moved, 0.02f) << c.staticFriction;
        else
            EXPECT_GT(moved, 0.5f) << c.staticFriction;
        TearDown();
        SetUp();
    }
}

TEST_F(NxMaterialTest, RestitutionCombinesByTheStrongerMode)
{
    struct Case
    {
        NxCombineMode ground, ball;
        // Average (0.25 + 0.8) / 2 = 0.525, minimum 0.25, product 0.25 * 0.8 = 0.2, maximum 0.8.
        float restitution;
    };
    // Ground 0.25, ball 0.8.
    const Case cases[] = {
        {NX_CM_AVERAGE, NX_CM_AVERAGE, 0.525f},
        {NX_CM_AVERAGE, NX_CM_MIN, 0.25f},
        {NX_CM_MULTIPLY, NX_CM_AVERAGE, 0.2f},
        {NX_CM_MAX, NX_CM_MULTIPLY, 0.8f},
    };
    for (const Case& c : cases)
    {
        Made(Ground(), Material(0.5f, 0.25f, NX_CM_AVERAGE, c.ground));
        NxSphereShapeDesc shape;
        shape.radius = 0.25f;
        shape.materialIndex = Material(0.5f, 0.8f, NX_CM_AVERAGE, c.ball);
        NxBodyDesc body;
        NxActorDesc desc;
        desc.globalPose.t = {0, 1.25f, 0};
        desc.body = &body;
        desc.shapes.pushBack(&shape);
        NxActor* ball = scene->createActor(desc);
        // Falling 1 m: about 4.43 m/s at the ground.
        float fastestUp = 0, fastestDown = 0;
        // The fall takes about 0.45 s and the 40 frames last 0.67 s, so the first bounce lies
        // inside. Keeping the extremes of both directions avoids having to know the frame of the
        // contact.
        for (int frame = 0; frame < 40; ++frame)
        {
            Run(1.0f / 60);
            fastestUp = std::max(fastestUp, ball->getLinearVelocity().y);
            fastestDown = std::min(fastestDown, ball->getLinearVelocity().y);
        }
        EXPECT_NEAR(fastestUp / -fastestDown, c.restitution, 0.06f) << c.restitution;
        TearDown();
        SetUp();
    }
}

}  // namespace
