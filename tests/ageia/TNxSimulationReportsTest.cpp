// The contact, trigger and contact modification callbacks: with made-up
// contact data and end to end on the stand-in.
#include "ageia/TNxSimulationReports.h"

#include "DynamicsFixture.h"
#include "ageia/TNxCollisionMesh.h"
#include "core/math/TPerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One OnContact call as a listener got it. Both bodies of a pair keep their own record, so a test
// can compare the two views of the same contact.
struct TContactCall
{
    TDynamicsBody* body;
    void* other;
    TVector normal;
    TVector friction;
    uint32_t events;
    // Only compared between the two sides of a contact, never followed.
    void* pair;
};

struct TTriggerCall
{
    void* trigger;
    void* other;
    uint32_t status;
};

// Appends calls in the order they arrive, so front() is the earliest and back() the latest.
// Nothing empties the lists between the phases of a test; a test that needs a fresh start clears
// them itself.
class TRecordingListener : public TDynamicsBodyMethods
{
public:
    std::vector<TContactCall> contacts;
    std::vector<TTriggerCall> triggers;

    void OnContact(TDynamicsBody* body, void* other, const TVector& normal, const TVector& friction, uint32_t events,
                   void* pair) override
    {
        contacts.push_back({body, other, normal, friction, events, pair});
    }
    void OnTrigger(void* trigger, void* other, uint32_t status) override { triggers.push_back({trigger, other, status}); }
};

class ReportsTest : public DynamicsTest
{
protected:
    void SetUp() override
    {
        DynamicsTest::SetUp();
        dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
    }

    // The radius travels in x of the size vector; y and z stay 0.
    TNxDynamicsBody& MakeSphere(float x, float y, float z, float radius)
    {
        TNode& node = MakeNode(x, y, z);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        TDynamicsGeometry* sphere = body->__CreateGeometry(&node, TDynamicsGeometry::KindSphere);
        sphere->SetSize(TVector(radius, 0, 0, 1));
        sphere->SetGroupsMask(1);
        return *body;
    }

    // Looks at geometry 0 only. The tests call it after OnClusterLoad and ask again after a
    // further load instead of keeping the pointer.
    NxShape* ShapeOf(TNxDynamicsBody& body) { return static_cast<TNxDynamicsGeometry*>(body.GetGeometry(0))->shape; }

    // Members of the fixture rather than locals of a test, so bodies that point to them through
    // pMethods can still do so during TearDown.
    TRecordingListener groundListener, boxListener;
};

TEST_F(ReportsTest, EverySceneGetsTheCallbackObjects)
{
    for (int load = 0; load < 2; ++load)
    {
        // Fetched anew in each pass: the first pass checks the scene left by SetUp, the second the
        // one made by OnClusterLoad. A pointer kept across the load would check the wrong scene.
        NxScene* scene = dynamics->GetScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getUserContactReport(), &TNxContactReport::Get());
        EXPECT_EQ(scene->getUserTriggerReport(), &TNxTriggerReport::Get());
        EXPECT_EQ(scene->getUserContactModify(), &TNxContactModify::Get());
        // A cluster load makes a fresh scene.
        dynamics->OnClusterLoad();
    }
}

constexpr uint32_t Start = NX_NOTIFY_ON_START_TOUCH, Touch = NX_NOTIFY_ON_TOUCH, End = NX_NOTIFY_ON_END_TOUCH,
                   Forces = NX_NOTIFY_FORCES;

TEST_F(ReportsTest, ContactsReachBothListenersWithTheirArguments)
{
    TNxDynamicsBody& ground = MakeGround();
    TNxDynamicsBody& box = MakeBox(0, 1.0f, 0, 0.5f);
    ground.pMethods = &groundListener;
    box.pMethods = &boxListener;
    box.SetContactReport(Start | Touch | End | Forces, -1.0f);
    dynamics->OnClusterLoad();
    RunFrames(60);
    ASSERT_FALSE(boxListener.contacts.empty());
    ASSERT_EQ(boxListener.contacts.size(), groundListener.contacts.size());
    // The first call carries start and touch together; once the box rests, the latest call has
    // touch without start.
    EXPECT_EQ(boxListener.contacts.front().events, Start | Touch | Forces);
    const TContactCall& onBox = boxListener.contacts.back();
    const TContactCall& onGround = groundListener.contacts.back();
    EXPECT_EQ(onBox.body, &box);
    EXPECT_EQ(onBox.other, &ground);
    EXPECT_EQ(onGround.body, &ground);
    EXPECT_EQ(onGround.other, &box);
    EXPECT_EQ(onBox.events, Touch | Forces);
    EXPECT_EQ(onBox.pair, onGround.pair);
    // The pair's summed normal force carries the box's weight (1 kg).
    EXPECT_NEAR(std::fabs(onBox.normal.y), 9.8f, 0.5f);
    // Both sides get the same normal force, sign included; it is not turned round for the second
    // body.
    EXPECT_EQ(onBox.normal.y, onGround.normal.y);
    EXPECT_NEAR(onBox.friction.x, 0.0f, 0.1f);

    // Emptied so that front() below is the event of the single frame after the move.
    boxListener.contacts.clear();
    groundListener.contacts.clear();
    // Moving the node lifts the box off the ground at once, which must show up as the end of the
    // touch one frame later.
    box.pNode->SetLocalTransform(Translation(0, 5, 0), TName());
    RunFrames(1);
    ASSERT_FALSE(boxListener.contacts.empty());
    EXPECT_EQ(boxListener.contacts.front().events, End);
    EXPECT_EQ(groundListener.contacts.front().events, End);
}

TEST_F(ReportsTest, NothingComesForADeletedActor)
{
    TNxDynamicsBody& ground = MakeGround();
    TNxDynamicsBody& box = MakeBox(0, 1.0f, 0, 0.5f);
    ground.pMethods = &groundListener;
    // End is the only event asked for, so falling and resting on the ground must record nothing. A
    // call after the release could then only be an end event for the released actor.
    box.SetContactReport(End, -1.0f);
    dynamics->OnClusterLoad();
    RunFrames(30);
    EXPECT_TRUE(groundListener.contacts.empty());
    box._ReleaseActor(dynamics);
    RunFrames(2);
    EXPECT_TRUE(groundListener.contacts.empty());
}

TEST_F(ReportsTest, TriggerBoxReportsEnterStayAndLeaveWithBothGeometries)
{
    // The size is half an edge: the zone spans y 4 to 6. The small box starts at 7 with its
    // underside at 6.75, outside the zone, and has left it once its centre is below 3.75.
    TNxDynamicsBody& zone = MakeBox(0, 5, 0, 1.0f, false);
    zone.SetMass(1.0f);
    auto* zoneGeometry = static_cast<TNxDynamicsGeometry*>(zone.GetGeometry(0));
    zoneGeometry->GetShapeDesc(1);
    TNxDynamicsBody& box = MakeBox(0, 7, 0, 0.25f);
    zone.pMethods = &groundListener;
    box.pMethods = &boxListener;
    dynamics->OnClusterLoad();
    RunFrames(120);
    // Enter, stay and leave need at least three calls; this also guards the access to triggers[1].
    ASSERT_GE(boxListener.triggers.size(), 3u);
    ASSERT_EQ(boxListener.triggers.size(), groundListener.triggers.size());
    const TTriggerCall& first = boxListener.triggers.front();
    // Trigger calls name geometries, where contact calls name bodies.
    EXPECT_EQ(first.trigger, zoneGeometry);
    EXPECT_EQ(first.other, box.GetGeometry(0));
    EXPECT_EQ(first.status, uint32_t(NX_TRIGGER_ON_ENTER));
    EXPECT_EQ(boxListener.triggers[1].status, uint32_t(NX_TRIGGER_ON_STAY));
    EXPECT_EQ(boxListener.triggers.back().status, uint32_t(NX_TRIGGER_ON_LEAVE));
    // The zone's own listener gets the same argument order: the trigger comes first for both, not
    // the listener's own side.
    EXPECT_EQ(groundListener.triggers.back().trigger, zoneGeometry);
    EXPECT_LT(box.pNode->worldMatrix.GetRow(3).y, 3.0f);
}

class ConveyorTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Replaces the gravity set by ReportsTest::SetUp, so that the velocity measured comes from
        // the belt's push alone.
        dynamics->SetGravity(TVector(0, 0, 0, 0));
    }

    // A belt (kinematic box named "ConveyerBelt", its Z axis along world X)
    // and a 2 kg box beside it.
    void MakeBelt()
    {
        // Belt and box stand 10 apart and never touch by themselves; the tests call the contact
        // modification by hand with their shapes.
        belt = &MakeBox(-5, 0, 0, 1.0f, false);
        // The key word sits inside a longer name, so the belt must be recognised by part of its
        // name.
        belt->pNode->name = TName("HallConveyerBelt01");
        TMatrix turned(1.0f);
        turned.SetRotationY(90.0f);
        // SetLocalTransform replaces the whole matrix, so the position given to MakeBox has to be
        // written again.
        turned.SetRow(3, TVector(-5, 0, 0, 1));
        belt->pNode->SetLocalTransform(turned, TName());
        box = &MakeBox(5, 0, 0, 0.5f);
        box->SetMass(2.0f);
        dynamics->OnClusterLoad();
        along = belt->pNode->worldMatrix.GetRow(2);
    }

    TVector Velocity() { return box->GetLinearVelocity(); }

    // Null until MakeBelt runs. BoxOnABeltRidesAlongIt makes its own bodies and must not use
    // these.
    TNxDynamicsBody* belt = nullptr;
    TNxDynamicsBody* box = nullptr;
    TVector along;
};

TEST_F(ConveyorTest, BeltPushesABoxAtRestAndGivesItsGrip)
{
    MakeBelt();
    NxU32 flags = 0;
    NxContactCallbackData data;
    data.localpos0 = NxVec3(0, 0, 1.0f);
    EXPECT_TRUE(TNxContactModify::Get().onContactConstraint(flags, ShapeOf(*box), ShapeOf(*belt), 0, 0, data));
    EXPECT_EQ(flags, 0x1f00u);
    // Grip acts in one of the two friction directions only: none for index 0, static 2 and dynamic
    // 3 for index 1.
    EXPECT_EQ(data.staticFriction0, 0.0f);
    EXPECT_EQ(data.staticFriction1, 2.0f);
    EXPECT_EQ(data.dynamicFriction0, 0.0f);
    EXPECT_EQ(data.dynamicFriction1, 3.0f);
    EXPECT_EQ(data.restitution, 0.0f);
    RunFrames(1);
    // mass / step^2 x 0.000002 as a smooth impulse on 2 kg.
    const float step = dynamics->GetFixedStep();
    // The mass cancels out: an impulse of mass x 0.000002 / step^2 divided by the mass. With a
    // step of 1/60 the speed would be 0.000002 x 3600 = 0.0072.
    const float expected = 0.000002f / (step * step);
    const TVector v = Velocity();
    EXPECT_NEAR(v.x * along.x + v.y * along.y + v.z * along.z, expected, expected * 1e-3f);
    // Pushed at shape 0's point, one unit off the centre: it turns.
    EXPECT_GT(std::fabs(box->GetAngularVelocity().y), 0.0f);
}

// A box whose mass comes from its shape's density stores no mass; the belt
// pushes it with the mass its actor has, as it pushes one of stored mass.
TEST_F(ConveyorTest, BeltPushesABoxWhoseMassComesFromItsDensity)
{
    MakeBelt();
    // Takes effect on the actor through the second OnClusterLoad; the shapes are looked up after
    // it.
    box->SetMass(0.0f);
    dynamics->OnClusterLoad();
    NxU32 flags = 0;
    NxContactCallbackData data;
    data.localpos0 = NxVec3(0, 0, 0);
    TNxContactModify::Get().onContactConstraint(flags, ShapeOf(*box), ShapeOf(*belt), 0, 0, data);
    RunFrames(1);
    const float step = dynamics->GetFixedStep();
    // The same speed as for a stored mass, as the mass cancels out. A push worked out from the
    // stored 0 would leave the box at rest.
    const float expected = 0.000002f / (step * step);
    const TVector v = Velocity();
    EXPECT_NEAR(v.x * along.x + v.y * along.y + v.z * along.z, expected, expected * 1e-3f);
}

TEST_F(ConveyorTest, BeltAsShapeZeroReadsTheSecondPointAndSparesAFastBox)
{
    MakeBelt();
    NxU32 flags = 0;
    NxContactCallbackData data;
    // Now the belt's point, as the belt is shape 0. Using it for the box would make the box spin;
    // the box's own point keeps its default.
    data.localpos0 = NxVec3(0, 0, 1.0f);
    TNxContactModify::Get().onContactConstraint(flags, ShapeOf(*belt), ShapeOf(*box), 0, 0, data);
    RunFrames(1);
    EXPECT_GT(Velocity().x, 0.0f);
    EXPECT_EQ(box->GetAngularVelocity().y, 0.0f);

    box->SetLinearVelocity(TVector(along.x * 1.0f, along.y * 1.0f, along.z * 1.0f, 0));
    // Read back from the body instead of taken from the argument, so that the exact comparison
    // below sees only what the callback changed.
    const TVector before = Velocity();
    flags = 0;
    TNxContactModify::Get().onContactConstraint(flags, ShapeOf(*belt), ShapeOf(*box), 0, 0, data);
    // A box already moving fast along the belt still gets the modified friction; only the push is
    // left out.
    EXPECT_EQ(flags, 0x1f00u);
    RunFrames(1);
    EXPECT_EQ(Velocity().x, before.x);
}

TEST_F(ReportsTest, SpheresAndGround)
{
    TNxDynamicsBody& a = MakeSphere(0, 3, 0, 0.5f);
    TNxDynamicsBody& b = MakeSphere(3, 3, 0, 0.5f);
    TNxDynamicsBody& box = MakeBox(-3, 3, 0, 0.5f);
    TNxCollisionMesh grass, rock;
    grass.materialName = TName("Grass");
    rock.materialName = TName("Rock");
    TNxDynamicsBody& ground = MakeGround();
    dynamics->OnClusterLoad();
    NxShape* groundShape = ShapeOf(ground);
    TNxContactModify& modify = TNxContactModify::Get();

    NxU32 flags = 0;
    NxContactCallbackData data;
    // Two spheres get an impulse limit of 0, which lets them pass through each other.
    modify.onContactConstraint(flags, ShapeOf(a), ShapeOf(b), 0, 0, data);
    EXPECT_EQ(flags, uint32_t(NX_CCC_MAXIMPULSE));
    EXPECT_EQ(data.maxImpulse, 0.0f);

    // A sphere against a body's box, or a box against anything: unchanged.
    for (auto [s0, s1] : {std::pair(ShapeOf(box), ShapeOf(a)), std::pair(ShapeOf(a), ShapeOf(box)),
                          std::pair(ShapeOf(box), groundShape)})
    {
        // Both are reset for each pair, or a result from an earlier call could pass for this
        // one's.
        flags = 0;
        data = NxContactCallbackData();
        EXPECT_TRUE(modify.onContactConstraint(flags, s0, s1, 0, 0, data));
        EXPECT_EQ(flags, 0u);
    }

    // Soft ground: the ground shape stands in for a collision mesh's.
    ASSERT_EQ(TPerlinNoise::Fractal2D(0, 0, 2.0f, 2.0f, 3), 0.0f);
    TNxUserTag tag;
    tag.kind = TNxUserTag::KindCollisionMesh;
    void* saved = groundShape->userData;
    // Makes the callback take the ground for a collision mesh. The tag lives on the stack, so the
    // old pointer is put back before the test ends.
    groundShape->userData = &tag;
    struct TCase
    {
        TNxCollisionMesh* mesh;
        float error;
        float maxImpulse;
    };
    // The limit is not proportional to the depth: halving the error on grass from 0.1 to 0.05
    // lowers it from 3.5 to 0.525, to less than a sixth.
    for (const TCase& c : {TCase{&grass, 0.1f, 3.5f}, {&grass, 0.05f, 0.525f}, {&rock, 0.5f, 40.0f}})
    {
        tag.object = c.mesh;
        flags = 0;
        data = NxContactCallbackData();
        data.error = NxVec3(0, c.error, 0);
        EXPECT_TRUE(modify.onContactConstraint(flags, groundShape, ShapeOf(a), 0, 0, data));
        EXPECT_EQ(flags, uint32_t(NX_CCC_MAXIMPULSE));
        EXPECT_NEAR(data.maxImpulse, c.maxImpulse, 1e-5f) << c.error;
    }
    groundShape->userData = saved;
}

TEST_F(ReportsTest, TouchingSpheresPassThroughEachOther)
{
    dynamics->SetGravity(TVector(0, 0, 0, 0));
    TNxDynamicsBody& a = MakeSphere(-2, 3, 0, 0.5f);
    TNxDynamicsBody& b = MakeSphere(2, 3, 0, 0.5f);
    // Set on one sphere only, and before the load; that is enough for the pair.
    a.SetFlags(0x400000);
    dynamics->OnClusterLoad();
    a.SetLinearVelocity(TVector(2, 0, 0, 0));
    b.SetLinearVelocity(TVector(-2, 0, 0, 0));
    RunFrames(120);
    // Each sphere crosses 4 units at speed 2 and ends where the other began. Spheres that collided
    // would not have changed sides.
    EXPECT_NEAR(a.pNode->worldMatrix.GetRow(3).x, 2.0f, 0.1f);
    EXPECT_NEAR(b.pNode->worldMatrix.GetRow(3).x, -2.0f, 0.1f);
}

// Here the simulation itself makes the contacts and calls the modification. The belt is not
// turned, so the ride goes along world Z.
TEST_F(ConveyorTest, BoxOnABeltRidesAlongIt)
{
    // Light, so that the belt's grip (friction 1.5 combined) lets the pushes
    // of its four contact points through.
    dynamics->SetGravity(TVector(0, -1.0f, 0, 0));
    TNxDynamicsBody& beltBody = MakeBox(0, 0, 0, 2.0f, false);
    beltBody.pNode->name = TName("ConveyerBelt");
    // Contact modification, kinematic.
    beltBody.SetFlags(0x400000 | 0x400);
    // The belt's top is at y = 2, so a box of half size 0.5 starts resting on it at 2.5.
    TNxDynamicsBody& load = MakeBox(0, 2.5f, 0, 0.5f);
    load.SetMass(1.0f);
    dynamics->OnClusterLoad();
    RunFrames(120);
    const TVector at = load.pNode->worldMatrix.GetRow(3);
    EXPECT_NEAR(at.y, 2.5f, 0.1f);
    EXPECT_GT(at.z, 0.1f);
    EXPECT_NEAR(at.x, 0.0f, 0.05f);
}

}  // namespace
