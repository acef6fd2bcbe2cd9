/*
 * Follows geometry settings from the shape description into the built shape, and checks how actors
 * are released, rebuilt and moved. Values set before OnClusterLoad land in the description, and
 * the load builds the shapes from it. Later setters and node switches have to reach the live shape
 * too, so several tests read both sides. Shapes and actors are therefore touched only after the
 * load. The tests drive the manager by hand through its load, state and update calls.
 */
#include "ageia/TNxDynamicsGeometry.h"

#include "DynamicsFixture.h"
#include "core/system/TTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST_F(DynamicsTest, DescriptionsByKind)
{
    TNode& node = MakeNode(0, 0, 0);
    TDynamicsBody* body = dynamics->CreateBody(&node);
    struct TCase
    {
        int32_t kind;
        bool described;
    };
    // Kinds 3 and 4 still give a geometry that knows its body, but both its description and its
    // flags are null.
    const TCase cases[] = {{0, true}, {1, true}, {3, false}, {4, false}, {5, true}};
    for (const TCase& c : cases)
    {
        auto* geometry = static_cast<TNxDynamicsGeometry*>(body->__CreateGeometry(&node, c.kind));
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->GetBody(), body);
        EXPECT_EQ(geometry->GetShapeDesc(0) != nullptr, c.described) << c.kind;
        EXPECT_EQ(geometry->GetShapeFlags() != nullptr, c.described) << c.kind;
        if (!c.described)
            continue;
        auto* description = static_cast<NxShapeDesc*>(geometry->GetShapeDesc(1));
        // The trigger constant combines several bits, so the masked value is compared with the
        // whole constant: each bit must be set.
        EXPECT_EQ(description->shapeFlags & NX_TRIGGER_ENABLE, uint32_t(NX_TRIGGER_ENABLE)) << c.kind;
        EXPECT_TRUE(geometry->IsTrigger());
    }
}

TEST_F(DynamicsTest, SizesMassAndFiltersGoToTheDescriptionAndTheShape)
{
    TNode& node = MakeNode(0, 5, 0);
    TDynamicsBody* body = dynamics->CreateBody(&node);
    auto* box = static_cast<TNxDynamicsGeometry*>(body->__CreateGeometry(&node, TDynamicsGeometry::KindBox));
    auto* capsule = static_cast<TNxDynamicsGeometry*>(body->__CreateGeometry(&node, TDynamicsGeometry::KindCapsule));
    auto* sphere = static_cast<TNxDynamicsGeometry*>(body->__CreateGeometry(&node, TDynamicsGeometry::KindSphere));
    box->SetSize(TVector(1, 2, 3, 1));
    // The size is read by kind: a capsule takes its radius from x and its height from y, a sphere
    // its radius from x.
    capsule->SetSize(TVector(0.5f, 2, 0, 1));
    sphere->SetSize(TVector(0.75f, 0, 0, 1));
    box->SetMass(4.0f);
    box->SetGroup(3);
    box->SetGroupsMask(0x12345);
    box->SetMaterial(2);
    EXPECT_EQ(static_cast<NxBoxShapeDesc*>(box->GetShapeDesc(0))->dimensions, NxVec3(1, 2, 3));
    EXPECT_EQ(static_cast<NxCapsuleShapeDesc*>(capsule->GetShapeDesc(0))->height, 2.0f);
    EXPECT_EQ(static_cast<NxSphereShapeDesc*>(sphere->GetShapeDesc(0))->radius, 0.75f);
    // The mask keeps its low 16 bits, so 0x12345 comes back as 0x2345.
    EXPECT_EQ(box->GetGroupsMask(), 0x2345);
    EXPECT_EQ(box->GetGroup(), 3);
    EXPECT_EQ(box->GetMaterial(), 2);

    dynamics->OnClusterLoad();
    ASSERT_NE(box->shape, nullptr);
    ASSERT_NE(sphere->shape, nullptr);
    EXPECT_EQ(box->shape->isBox()->getDimensions(), NxVec3(1, 2, 3));
    EXPECT_EQ(box->shape->getGroup(), 3);
    box->SetMass(9.0f);
    // Once the shape exists a new mass is ignored and 4 stays, unlike the sizes set below, which
    // do reach the shapes.
    EXPECT_EQ(box->GetMass(), 4.0f);
    sphere->SetSize(TVector(0.5f, 0, 0, 1));
    EXPECT_EQ(sphere->shape->isSphere()->getRadius(), 0.5f);
    capsule->SetSize(TVector(0.25f, 1, 0, 1));
    EXPECT_EQ(capsule->shape->isCapsule()->getRadius(), 0.25f);

    node.Enable(TNode::Off, TNode::Own);
    EXPECT_TRUE(box->shape->getFlag(NX_SF_DISABLE_COLLISION));
    EXPECT_TRUE(box->shape->getFlag(NX_SF_DISABLE_RAYCASTING));
    // The flag is kept in the description's flags as well as on the live shape.
    EXPECT_NE(*box->GetShapeFlags() & NX_SF_DISABLE_COLLISION, 0u);
    node.Enable(TNode::On, TNode::Own);
    EXPECT_FALSE(box->shape->getFlag(NX_SF_DISABLE_COLLISION));
}

TEST_F(DynamicsTest, StatePassesReleaseAndRebuildTheActors)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    dynamics->OnClusterLoad();
    ASSERT_NE(box.actor, nullptr);
    for (int pass = 0; pass <= 4; ++pass)
    {
        EXPECT_EQ(dynamics->OnLoadState(pass, nullptr), 0);
        // Passes 0 to 3 leave the scene without actors, and pass 4 builds the box's actor again.
        EXPECT_EQ(box.actor != nullptr, pass == 4) << pass;
        EXPECT_EQ(dynamics->GetScene()->getNbActors(), pass == 4 ? 1u : 0u) << pass;
    }
    EXPECT_EQ(dynamics->OnSaveState(0, nullptr), 0);
    // Saving releases the actor as early as pass 0.
    EXPECT_EQ(box.actor, nullptr);
}

TEST_F(DynamicsTest, InterpolatedBodiesFollowTheirRecord)
{
    TTimer timer;
    // The timer is a local, so the global must be set back before the test returns.
    TTimer* previousTimer = g_Timer;
    g_Timer = &timer;
    TNxDynamicsBody& box = MakeBox(0, 0, 0, 0.5f, false);
    // A fresh timer's game time is 0: halfway between the keys.
    box.interpolation.Set(Translation(0, 0, 0), -1.0f, Translation(10, 0, 0), 1.0f);
    dynamics->OnClusterLoad();
    // The time share is (0 - -1) / (1 - -1) = 0.5, which puts the node at x = 5. This call moves
    // the node, and ThreadUpdateManager then brings the actor after it.
    dynamics->UpdateManager(Frame);
    EXPECT_NEAR(box.pNode->worldMatrix.m[12], 5.0f, 1e-4f);
    // The kinematic actor is on its way to the node.
    dynamics->ThreadUpdateManager(Frame);
    EXPECT_NEAR(box.actor->getGlobalPosition().x, 5.0f, 1e-4f);
    g_Timer = previousTimer;
}

TEST_F(DynamicsTest, AShapeOffOnItsBodysNodeKeepsItsPlaceWhenTheNodeMoves)
{
    // A jaw's plate and, on the same node, its tine at the plate's foot.
    TNxDynamicsBody& jaw = MakeBox(0, 3, 0, 0.5f);
    auto* tine = static_cast<TNxDynamicsGeometry*>(jaw.__CreateGeometry(jaw.pNode, TDynamicsGeometry::KindBox));
    tine->SetSize(TVector(0.5f, 0.05f, 0.2f, 1.0f));
    // The tine shares the body's node, so its offset exists only in the description and must be
    // set before the load builds the shape.
    static_cast<NxShapeDesc*>(tine->GetShapeDesc(0))->localPose.t = NxVec3(0.0f, -0.5f, 0.2f);
    dynamics->OnClusterLoad();
    ASSERT_NE(tine->shape, nullptr);
    // Moved by hand, as the dynamics' own speed limit and a vehicle's
    // reset move a body's node: the tine goes along at its foot.
    const TVector moves[] = {{4, 3, 0, 1}, {4, 6, -2, 1}};
    for (const TVector& to : moves)
    {
        jaw.pNode->SetWorldTransform(Translation(to.x, to.y, to.z), TName());
        const NxVec3 at = tine->shape->getGlobalPose().t;
        EXPECT_NEAR(at.x, to.x, 1e-4f);
        EXPECT_NEAR(at.y, to.y - 0.5f, 1e-4f);
        EXPECT_NEAR(at.z, to.z + 0.2f, 1e-4f);
    }
}

} // namespace
