// Contact reports, trigger reports and contact modification of a scene.
#include "PhysicsFixture.h"

#include "platform/physx/NxContactReport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// One callback's arguments, copied out so that a test can look at them after the step. The actor
// pointers are kept for comparing; an entry marked deleted names an actor that must not be called
// through them.
struct ContactEvent
{
    NxActor* actors[2];
    bool deleted[2];
    NxU32 events;
    NxVec3 normal;
};

class RecordingContacts : public NxUserContactReport
{
public:
    std::vector<ContactEvent> events;
    // Appends one entry per call, so the size of the list is the number of reports. Nothing here
    // empties it: a test that wants the reports of a later phase clears the list itself first.
    void onContactNotify(NxContactPair& pair, NxU32 flags) override
    {
        events.push_back({{pair.actors[0], pair.actors[1]},
                          {pair.isDeletedActor[0], pair.isDeletedActor[1]},
                          flags,
                          pair.sumNormalForce});
    }
    // The events of each report, in order.
    std::vector<NxU32> Flags() const
    {
        std::vector<NxU32> flags;
        for (const ContactEvent& event : events)
            flags.push_back(event.events);
        return flags;
    }
};

// Shapes are kept by address, so a test compares them with what getShapes() of its actors returns.
struct TriggerEvent
{
    NxShape* trigger;
    NxShape* other;
    NxTriggerFlag status;
};

class RecordingTriggers : public NxUserTriggerReport
{
public:
    std::vector<TriggerEvent> events;
    void onTrigger(NxShape& trigger, NxShape& other, NxTriggerFlag status) override
    {
        events.push_back({&trigger, &other, status});
    }
};

class ReportTest : public PhysicsFixture
{
protected:
    // The fixture's own set-up comes first, as the lines after it need its scene. The scene is
    // given the addresses of the recorders, which are members and so last as long as the test's
    // fixture object.
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        scene->setUserContactReport(&contacts);
        scene->setUserTriggerReport(&triggers);
    }

    // Advances exactly one fixed step and blocks until its results are fetched, so that the
    // reports of that step are in the recorders on return. Tests that count reports use it where
    // Run would cover several steps.
    void Step()
    {
        scene->simulate(Step_);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }

    // A static trigger box of half size 1 at the point.
    NxActor* Zone(const NxVec3& at)
    {
        NxBoxShapeDesc zone;
        zone.dimensions = {1, 1, 1};
        zone.shapeFlags |= NX_TRIGGER_ENABLE;
        // With no body set the actor is static. The descriptor holds the address of the shape's
        // descriptor, which therefore has to live until createActor has run.
        NxActorDesc desc;
        desc.globalPose.t = at;
        desc.shapes.pushBack(&zone);
        return scene->createActor(desc);
    }

    // A kinematic block 2 x 4 x 2 at the point, asleep when the counter is
    // zero.
    NxActor* KinematicBlock(const NxVec3& at, float wakeCounter)
    {
        NxBoxShapeDesc shape;
        // These are half sizes: placed at a height of 2, the block reaches from the ground at 0 up
        // to 4.
        shape.dimensions = {1, 2, 1};
        NxBodyDesc body;
        body.flags |= NX_BF_KINEMATIC;
        body.wakeUpCounter = wakeCounter;
        NxActorDesc desc;
        desc.globalPose.t = at;
        desc.body = &body;
        desc.density = 1;
        desc.shapes.pushBack(&shape);
        return scene->createActor(desc);
    }

    // The method Step hides the fixture's constant of the same name inside this class, so the
    // constant is reached under this second name.
    static constexpr float Step_ = PhysicsFixture::Step;
    RecordingContacts contacts;
    RecordingTriggers triggers;
};

// Held as NxU32 and not as the enumeration, so that their combinations have the type of the
// recorded events they are compared with.
constexpr NxU32 Start = NX_NOTIFY_ON_START_TOUCH, Touch = NX_NOTIFY_ON_TOUCH, End = NX_NOTIFY_ON_END_TOUCH;

TEST_F(ReportTest, TouchesReportStartTouchAndEndWithForces)
{
    NxActor* ground = Ground();
    // The box's centre lies at its half height, so it touches the ground from the first step and
    // nothing has to fall first.
    NxActor* box = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    box->setContactReportFlags(Start | Touch | End | NX_NOTIFY_FORCES);
    Step();
    ASSERT_EQ(contacts.events.size(), 1u);
    // The step in which a touch begins carries both the start and the touch bit; later steps carry
    // the touch alone. The forces bit comes back in the events as well.
    EXPECT_EQ(contacts.events[0].events, Start | Touch | NX_NOTIFY_FORCES);
    Run(1.0f);
    const ContactEvent& resting = contacts.events.back();
    EXPECT_EQ(resting.events, Touch | NX_NOTIFY_FORCES);
    // The ground carries the box's weight: 1 kg at 9.8.
    NxActor* onBox = resting.actors[0];
    // The pair may come in either order, and the force is the one on the first actor: about +9.8
    // in y if that is the box, about -9.8 if it is the ground. The sign brings both to the same
    // check.
    float sign = onBox == box ? 1.0f : -1.0f;
    EXPECT_TRUE((resting.actors[0] == box && resting.actors[1] == ground) ||
                (resting.actors[0] == ground && resting.actors[1] == box));
    EXPECT_NEAR(resting.normal.y * sign, 9.8f, 0.5f);
    // One report per pair and step.
    EXPECT_EQ(contacts.events.size(), 1u + 120u);

    contacts.events.clear();
    // The box's underside is now 2.5 above the ground, too far to fall back in the two steps that
    // follow. The end is thus reported once, with neither the touch nor the forces bit.
    box->setGlobalPosition({0, 3, 0});
    Step();
    ASSERT_EQ(contacts.events.size(), 1u);
    EXPECT_EQ(contacts.events[0].events, End);
    Step();
    EXPECT_EQ(contacts.events.size(), 1u);
}

TEST_F(ReportTest, PairsReportOnlyWhatSomeoneAsks)
{
    NxActor* ground = Ground();
    // Nobody asks for this one's reports.
    Box({-3, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Box({3, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true)->setGroup(4);
    // This box begins touching in the same step as the one in group 4, but its pair flags ask for
    // no start, so its start must be missing from the reports.
    NxActor* paired = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    scene->setActorGroupPairFlags(0, 4, Start);
    scene->setActorPairFlags(*paired, *ground, End);
    Step();
    // The group pair's start; the actor pair asks only for the end.
    ASSERT_EQ(contacts.events.size(), 1u);
    EXPECT_EQ(contacts.events[0].events, Start);
    contacts.events.clear();
    // Lifting this box ends its touch. The box in group 4 stays down, and since its touch merely
    // goes on, it adds no second start.
    paired->setGlobalPosition({0, 5, 0});
    Step();
    ASSERT_EQ(contacts.events.size(), 1u);
    EXPECT_EQ(contacts.events[0].events, End);
}

TEST_F(ReportTest, ForceThresholdEvents)
{
    Ground();
    NxActor* box = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    // Just the threshold events are asked for, so the plain start and touch bits must not turn up
    // in the reports.
    box->setContactReportFlags(NX_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD | NX_NOTIFY_ON_TOUCH_FORCE_THRESHOLD |
                               NX_NOTIFY_ON_END_TOUCH_FORCE_THRESHOLD);
    // The resting box presses with about 9.8, so a threshold of 5 is exceeded and one of 50, set
    // further down, is not.
    box->setContactReportThreshold(5.0f);
    Run(0.5f);
    ASSERT_FALSE(contacts.events.empty());
    EXPECT_EQ(contacts.events[0].events,
              NxU32(NX_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD | NX_NOTIFY_ON_TOUCH_FORCE_THRESHOLD));
    EXPECT_EQ(contacts.events.back().events, NxU32(NX_NOTIFY_ON_TOUCH_FORCE_THRESHOLD));
    // Above the weight, the touch goes on below the threshold.
    contacts.events.clear();
    // The contact itself is not broken here: raising the threshold above the force is enough to
    // produce the end event, once, and the following 0.2 seconds stay silent.
    box->setContactReportThreshold(50.0f);
    Step();
    ASSERT_EQ(contacts.events.size(), 1u);
    EXPECT_EQ(contacts.events[0].events, NxU32(NX_NOTIFY_ON_END_TOUCH_FORCE_THRESHOLD));
    Run(0.2f);
    EXPECT_EQ(contacts.events.size(), 1u);
}

TEST_F(ReportTest, ReleasedActorEndsItsTouchAtTheNextFetch)
{
    NxActor* ground = Ground();
    NxActor* box = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    // With the end alone asked for, the 0.2 seconds of resting contact report nothing, and the one
    // report later can come from nothing but the release.
    box->setContactReportFlags(End);
    Run(0.2f);
    EXPECT_TRUE(contacts.events.empty());
    scene->releaseActor(*box);
    Step();
    ASSERT_EQ(contacts.events.size(), 1u);
    const ContactEvent& event = contacts.events[0];
    EXPECT_EQ(event.events, End);
    // The index of the released box: if the ground is first, the box is second. The check goes by
    // the ground's address, as the box's pointer must not be followed any more.
    int deleted = event.actors[0] == ground ? 1 : 0;
    EXPECT_TRUE(event.deleted[deleted]);
    EXPECT_FALSE(event.deleted[1 - deleted]);
}

TEST_F(ReportTest, TriggerReportsEnterStayAndLeaveAndPushesNothing)
{
    NxBoxShapeDesc zone;
    zone.dimensions = {1, 1, 1};
    zone.shapeFlags |= NX_TRIGGER_ENABLE;
    NxActorDesc desc;
    desc.globalPose.t = {0, 5, 0};
    desc.shapes.pushBack(&zone);
    NxActor* trigger = scene->createActor(desc);
    ASSERT_NE(trigger, nullptr);
    // A second trigger overlapping the first reports nothing.
    NxBoxShapeDesc otherZone = zone;
    NxBodyDesc floating;
    floating.flags |= NX_BF_DISABLE_GRAVITY;
    floating.mass = 1;
    floating.massSpaceInertia = {1, 1, 1};
    NxActorDesc otherDesc;
    // Both zones have half size 1, so at x = 1.9 the second overlaps the first from 0.9 to 1. The
    // falling box reaches to x = 0.25 and never meets it, so every report must be about the first
    // zone.
    otherDesc.globalPose.t = {1.9f, 5, 0};
    otherDesc.shapes.pushBack(&otherZone);
    otherDesc.body = &floating;
    otherDesc.density = 1;
    ASSERT_NE(scene->createActor(otherDesc), nullptr);

    // The zone spans y from 4 to 6 and the box starts with its underside at 6.75. It has left once
    // its centre is below 3.75, after a fall of 3.25 that takes about 0.8 seconds, well within the
    // two that are run.
    NxActor* box = Box({0, 7, 0}, {0.25f, 0.25f, 0.25f}, true);
    NxShape* triggerShape = trigger->getShapes()[0];
    NxShape* boxShape = box->getShapes()[0];
    Run(2.0f);
    ASSERT_GE(triggers.events.size(), 3u);
    EXPECT_EQ(triggers.events.front().status, NX_TRIGGER_ON_ENTER);
    EXPECT_EQ(triggers.events.front().trigger, triggerShape);
    EXPECT_EQ(triggers.events.front().other, boxShape);
    EXPECT_EQ(triggers.events.back().status, NX_TRIGGER_ON_LEAVE);
    // The first and last entries were checked above; everything between them must be a stay, so a
    // repeated enter or an early leave fails here.
    for (size_t i = 1; i + 1 < triggers.events.size(); ++i)
        EXPECT_EQ(triggers.events[i].status, NX_TRIGGER_ON_STAY);
    // It fell straight through.
    EXPECT_LT(box->getGlobalPosition().y, 3.0f);
    // A push from the zone's sides would show as a drift in x, even if the box still got through.
    EXPECT_NEAR(box->getGlobalPosition().x, 0.0f, 1e-4f);
}

// A trigger meets the bodies near it: a body at rest when the trigger
// comes to it, and a fast one at the very step it enters.
TEST_F(ReportTest, ATriggerMovedOverABodyAtRestReportsIt)
{
    Ground();
    NxActor* resting = Box({10, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(2);
    // The box has to be asleep, or the test would show no more than a moving body meeting a
    // trigger.
    ASSERT_TRUE(resting->isSleeping());
    NxActor* trigger = Zone({0, 5, 0});
    ASSERT_NE(trigger, nullptr);
    Step();
    ASSERT_TRUE(triggers.events.empty());
    trigger->setGlobalPosition({10, 0.5f, 0});
    Step();
    // The moved zone spans y from -0.5 to 1.5 and so overlaps the ground too, but both of those
    // are static and the box's is the single report.
    ASSERT_EQ(triggers.events.size(), 1u);
    EXPECT_EQ(triggers.events[0].status, NX_TRIGGER_ON_ENTER);
    EXPECT_EQ(triggers.events[0].other, resting->getShapes()[0]);
}

TEST_F(ReportTest, AFastBodyIsReportedAtTheStepItEntersATrigger)
{
    ASSERT_NE(Zone({0, 5, 0}), nullptr);
    // 30 m/s: a quarter of a metre a step.
    NxActor* box = Box({-5.1f, 5, 0}, {0.25f, 0.25f, 0.25f}, true);
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    box->setLinearVelocity({30, 0, 0});
    for (int step = 0; step < 60 && triggers.events.empty(); ++step)
        Step();
    ASSERT_FALSE(triggers.events.empty());
    EXPECT_EQ(triggers.events[0].status, NX_TRIGGER_ON_ENTER);
    const float front = box->getGlobalPosition().x + 0.25f;
    EXPECT_GT(front, -1.0f);
    // Takes one step's travel off again: the front must have been outside a step before, so a
    // report that came a step late fails.
    EXPECT_LT(front - 30 * Step_, -1.0f) << "it was inside a step earlier";
}

// A shape becomes a trigger, and stops being one, by its flags after its
// actor was made.
TEST_F(ReportTest, AShapeFlaggedATriggerLaterReportsUntilTheFlagGoes)
{
    NxActor* zone = Box({0, 5, 0}, {1, 1, 1}, false);
    NxShape& shape = *zone->getShapes()[0];
    // The actor was made as a solid static box, so without this flag taking effect the falling box
    // would land on top at y = 6 and no report would come.
    shape.setFlag(NX_TRIGGER_ENABLE, true);
    Box({0, 7, 0}, {0.25f, 0.25f, 0.25f}, true);
    for (int step = 0; step < 120 && triggers.events.empty(); ++step)
        Step();
    ASSERT_FALSE(triggers.events.empty()) << "the box fell through without a report";
    EXPECT_EQ(triggers.events[0].status, NX_TRIGGER_ON_ENTER);
    // The loop stopped at the first report, so the box is still inside the zone when the flag
    // goes. Neither a stay nor a leave may follow.
    shape.setFlag(NX_TRIGGER_ENABLE, false);
    triggers.events.clear();
    Run(0.5f);
    EXPECT_TRUE(triggers.events.empty());
}

// Node updates and loaded games set every shape to the pose it has: a box
// at rest, turned so that the pose comes back rounded, keeps its touch
// with the ground (its pairs are not dropped and found again).
TEST_F(ReportTest, AShapeSetToItsOwnPoseKeepsItsTouches)
{
    NxActor* ground = Ground();
    NxBoxShapeDesc shape;
    shape.dimensions = {0.5f, 0.5f, 0.5f};
    NxBodyDesc body;
    NxActorDesc desc;
    // A turn of 0.7 radians about y. The sine and cosine are not exact in a float, so reading the
    // pose and setting it again can differ in the last bits. The matrix entries not set here keep
    // their defaults.
    const float c = std::cos(0.7f), sn = std::sin(0.7f);
    desc.globalPose.M.m[0][0] = c;
    desc.globalPose.M.m[0][2] = sn;
    desc.globalPose.M.m[2][0] = -sn;
    desc.globalPose.M.m[2][2] = c;
    desc.globalPose.t = {0, 0.5f, 0};
    desc.shapes.pushBack(&shape);
    desc.body = &body;
    desc.density = 1;
    // A pair dropped and found again would show up as an end followed by a start, so both are
    // asked for.
    desc.contactReportFlags = NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH;
    NxActor* box = scene->createActor(desc);
    ASSERT_NE(box, nullptr);
    Run(0.5f);
    // The first touch must have been reported, or an empty list at the end would prove nothing.
    ASSERT_FALSE(contacts.events.empty());
    contacts.events.clear();
    for (int frame = 0; frame < 30; ++frame)
    {
        // Both shapes are set, as either side of the pair could lose the touch.
        for (NxActor* actor : {box, ground})
            actor->getShapes()[0]->setGlobalPose(actor->getShapes()[0]->getGlobalPose());
        Run(1.0f / 60.0f);
    }
    EXPECT_TRUE(contacts.events.empty()) << contacts.events.size() << " touch reports";
}

TEST_F(ReportTest, TriggerBitsChooseTheStatuses)
{
    NxBoxShapeDesc zone;
    zone.dimensions = {1, 1, 1};
    // One status bit in place of NX_TRIGGER_ENABLE. The box falls through the zone, entering and
    // staying as well, yet just the leave may be reported.
    zone.shapeFlags |= NX_TRIGGER_ON_LEAVE;
    NxActorDesc desc;
    desc.globalPose.t = {0, 5, 0};
    desc.shapes.pushBack(&zone);
    ASSERT_NE(scene->createActor(desc), nullptr);
    Box({0, 7, 0}, {0.25f, 0.25f, 0.25f}, true);
    Run(2.0f);
    ASSERT_EQ(triggers.events.size(), 1u);
    EXPECT_EQ(triggers.events[0].status, NX_TRIGGER_ON_LEAVE);
}

// A contact modification callback steered by its fields: a test picks the change bits, the new
// values and whether the contact is kept, and afterwards reads the number of calls and the data of
// the last one.
class RecordingModify : public NxUserContactModify
{
public:
    int calls = 0;
    bool keep = true;
    NxU32 changes = 0;
    NxContactCallbackData values;
    NxContactCallbackData seen;
    const NxShape* shapes[2] = {};

    bool onContactConstraint(NxU32& changeFlags, const NxShape* shape0, const NxShape* shape1, NxU32, NxU32,
                             NxContactCallbackData& data) override
    {
        ++calls;
        // Copied before the lines below write to the data, so this holds what the scene passed in
        // and not the test's own values.
        seen = data;
        shapes[0] = shape0;
        shapes[1] = shape1;
        changeFlags = changes;
        if (changes & NX_CCC_MAXIMPULSE)
            data.maxImpulse = values.maxImpulse;
        // Both frictions are written under the first one's bit; the test that uses them sets both
        // bits, which go to the scene through changeFlags.
        if (changes & NX_CCC_DYNAMICFRICTION0)
        {
            data.dynamicFriction0 = values.dynamicFriction0;
            data.dynamicFriction1 = values.dynamicFriction1;
        }
        // Returning false drops the contact.
        return keep;
    }
};

class ModifyTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        scene->setUserContactModify(&modify);
    }

    // A sphere without gravity, so it holds its height and moves in a straight line until it meets
    // something. Its actor asks for contact modification from the start.
    NxActor* Sphere(const NxVec3& position, const NxVec3& velocity)
    {
        NxSphereShapeDesc shape;
        shape.radius = 0.5f;
        NxBodyDesc body;
        body.linearVelocity = velocity;
        body.flags |= NX_BF_DISABLE_GRAVITY;
        NxActorDesc desc;
        desc.globalPose.t = position;
        desc.shapes.pushBack(&shape);
        desc.body = &body;
        desc.density = 1;
        desc.flags = NX_AF_CONTACT_MODIFICATION;
        return scene->createActor(desc);
    }

    RecordingModify modify;
};

TEST_F(ModifyTest, OnlyPairsThatAskAreModified)
{
    Ground();
    NxActor* plain = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(0.2f);
    // The plain box has been in contact all this time; the callback must stay silent until an
    // actor with the flag is there.
    EXPECT_EQ(modify.calls, 0);
    // Kept unchanged, a modified pair's contact holds like any other.
    NxActor* asking = Box({3, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    asking->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    Run(1.0f);
    EXPECT_GT(modify.calls, 0);
    EXPECT_NEAR(asking->getGlobalPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(plain->getGlobalPosition().y, 0.5f, 0.02f);
}

// The spheres start 4 apart and close at 4 a second, so they touch after 0.75 seconds with their
// centres 1 apart. Passing freely, each covers 4 in two seconds and ends where the other began.
TEST_F(ModifyTest, ZeroMaximumImpulseLetsSpheresPassThrough)
{
    NxActor* left = Sphere({-2, 5, 0}, {2, 0, 0});
    NxActor* right = Sphere({2, 5, 0}, {-2, 0, 0});
    modify.changes = NX_CCC_MAXIMPULSE;
    modify.values.maxImpulse = 0;
    Run(2.0f);
    // Without this, spheres whose contact was never found would pass through just as well and
    // satisfy the checks below.
    EXPECT_GT(modify.calls, 0);
    EXPECT_NEAR(left->getGlobalPosition().x, 2.0f, 0.05f);
    EXPECT_NEAR(right->getGlobalPosition().x, -2.0f, 0.05f);
    EXPECT_NEAR(left->getLinearVelocity().x, 2.0f, 1e-3f);
    // The data came with the penetration and each shape's local point.
    EXPECT_GT(modify.seen.error.magnitude(), 0.0f);
    // A point on the surface, seen from the sphere's centre, lies one radius away.
    EXPECT_NEAR(modify.seen.localpos0.magnitude(), 0.5f, 0.05f);
}

// The counterpart of the test above: the same spheres with the callback changing nothing must not
// get past each other.
TEST_F(ModifyTest, WithoutChangesSpheresBounceOff)
{
    NxActor* left = Sphere({-2, 5, 0}, {2, 0, 0});
    Sphere({2, 5, 0}, {-2, 0, 0});
    Run(2.0f);
    EXPECT_GT(modify.calls, 0);
    EXPECT_LT(left->getGlobalPosition().x, 0.0f);
}

TEST_F(ModifyTest, RefusedContactsAreDropped)
{
    Ground();
    NxActor* box = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    box->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    modify.keep = false;
    Run(0.5f);
    // Half a second of free fall is about 1.2, which takes the centre from 0.5 to about -0.7.
    EXPECT_LT(box->getGlobalPosition().y, -0.5f);
}

TEST_F(ModifyTest, ChangedFrictionReplacesTheMaterials)
{
    Ground();
    NxActor* box = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    box->raiseActorFlag(NX_AF_CONTACT_MODIFICATION);
    // The box settles with its ordinary friction first, so the new values reach a contact that
    // already exists.
    Run(0.3f);
    modify.changes = NX_CCC_DYNAMICFRICTION0 | NX_CCC_DYNAMICFRICTION1;
    modify.values.dynamicFriction0 = 0;
    modify.values.dynamicFriction1 = 0;
    box->setLinearVelocity({3, 0, 0});
    // A friction of 0.5 takes 4.9 a second off the speed, about 2.45 in this half second, which is
    // far outside the tolerance of 0.1.
    Run(0.5f);
    // Without friction it slides on; the default materials' 0.5 would stop it.
    EXPECT_NEAR(box->getLinearVelocity().x, 3.0f, 0.1f);
    // The friction alone is replaced: the contact still carries the box.
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.02f);
    EXPECT_EQ(modify.seen.dynamicFriction0, 0.5f);
}

// Pushes shape 0's actor along +z from inside the solver, once per step.
class PushingModify : public NxUserContactModify
{
public:
    bool onContactConstraint(NxU32&, const NxShape* shape0, const NxShape*, NxU32, NxU32,
                             NxContactCallbackData&) override
    {
        // The callback hands over const shapes, while adding a force needs an actor that can be
        // changed.
        NxActor& actor = const_cast<NxShape*>(shape0)->getActor();
        // Read before the push, so it shows what earlier calls have done to the velocity and not
        // this one.
        velocityDuringStep = actor.getLinearVelocity().z;
        actor.addForceAtPos({0, 0, 1.0f}, actor.getGlobalPosition(), NX_SMOOTH_IMPULSE, true);
        // The contact is refused so that the overlapping spheres are not driven apart by it; the
        // push is then the one thing that moves them.
        return false;
    }
    // The start value of -1 tells a callback that never ran from one that saw a velocity of 0.
    float velocityDuringStep = -1;
};

TEST_F(ModifyTest, ForcesAddedInsideTheStepActFromTheNextStep)
{
    PushingModify pushing;
    scene->setUserContactModify(&pushing);
    // The centres are 0.9 apart with radii of 0.5, so the spheres overlap by 0.1 and the callback
    // runs in the very first step. The checks count on this sphere being shape 0's.
    NxActor* left = Sphere({-0.45f, 5, 0}, {0, 0, 0});
    Sphere({0.45f, 5, 0}, {0, 0, 0});
    float mass = left->getMass();
    Step();
    // The push waits for the next step.
    EXPECT_EQ(pushing.velocityDuringStep, 0.0f);
    Step();
    // An impulse of 1 gives a speed of 1 / mass; half of that is enough to show that the first
    // push has arrived.
    EXPECT_GT(left->getLinearVelocity().z, 0.5f / mass);
}

// Bodies at rest are left out of a step's work; they are still met by what
// falls on them, triggers and rays, however they came to rest.
TEST_F(ReportTest, ABodyAtRestIsLandedOnSeenByTriggersAndHitByRays)
{
    // A block of height 4 standing on the ground at x = 0.
    const NxVec3 place = {0, 2, 0};
    struct Case
    {
        const char* name;
        // A function and not a finished actor, so that each block is made when its turn comes and
        // the place is free.
        std::function<NxActor*()> make;
    };
    const Case cases[] = {
        {"static", [&] { return Box(place, {1, 2, 1}, false); }},
        {"kinematic made asleep", [&] { return KinematicBlock(place, 0); }},
        {"kinematic asleep after a move",
         [&] {
             NxActor* block = KinematicBlock({0, 2, -6}, 0.4f);
             for (int frame = 1; frame <= 30; ++frame)
             {
                 // The target is worked out from the frame number, so rounding does not add up:
                 // frame 30 gives -6 + 0.2 * 30 = 0, the place the other cases use.
                 block->moveGlobalPosition({0, 2, -6 + 0.2f * frame});
                 Run(1.0f / 60);
             }
             return block;
         }},
        {"kinematic asleep, its pose set",
         [&] {
             // Falls asleep far from the place and is then set there by its pose, so that what
             // meets it must find it at the new place and not at x = 20.
             NxActor* block = KinematicBlock({20, 2, 0}, 0);
             Run(0.5f);
             block->setGlobalPosition(place);
             return block;
         }},
    };
    Ground();
    for (const Case& c : cases)
    {
        NxActor* block = c.make();
        ASSERT_NE(block, nullptr) << c.name;
        Run(2);
        // A static actor is not dynamic and passes by that alone; the others must be asleep, or
        // the case would not test a body at rest.
        ASSERT_TRUE(!block->isDynamic() || block->isSleeping()) << c.name;
        EXPECT_NEAR(block->getGlobalPosition().z, 0, 1e-4f) << c.name;

        NxRaycastHit hit;
        EXPECT_EQ(scene->raycastClosestShape({{0, 10, 0}, {0, -1, 0}}, NX_ALL_SHAPES, hit),
                  block->getShapes()[0])
            << c.name;
        // From y = 10 down to the block's top at 4.
        EXPECT_NEAR(hit.distance, 6, 1e-3f) << c.name;

        // A moving trigger (triggers meet moving bodies, as two bodies at
        // rest never meet).
        triggers.events.clear();
        NxBoxShapeDesc zoneShape;
        zoneShape.dimensions = {1, 1, 1};
        zoneShape.shapeFlags |= NX_TRIGGER_ENABLE;
        NxBodyDesc zoneBody;
        zoneBody.flags |= NX_BF_DISABLE_GRAVITY;
        zoneBody.mass = 1;
        zoneBody.massSpaceInertia = {1, 1, 1};
        NxActorDesc zoneDesc;
        // The zone spans y from 3.5 to 5.5: it overlaps the top 0.5 of the block and stays clear
        // of the ground, so one report is expected.
        zoneDesc.globalPose.t = {0, 4.5f, 0};
        zoneDesc.body = &zoneBody;
        zoneDesc.shapes.pushBack(&zoneShape);
        NxActor* zone = scene->createActor(zoneDesc);
        ASSERT_NE(zone, nullptr);
        Step();
        ASSERT_EQ(triggers.events.size(), 1u) << c.name;
        EXPECT_EQ(triggers.events[0].status, NX_TRIGGER_ON_ENTER) << c.name;
        EXPECT_EQ(triggers.events[0].other, block->getShapes()[0]) << c.name;
        // The zone stands in the path of the box that is dropped next, so it goes first.
        scene->releaseActor(*zone);

        // It covers x and z from 0.25 to 0.75, wholly over the block, whose top reaches to 1. Its
        // underside falls 2.75, which takes about 0.75 seconds, and it comes to rest with its
        // centre at 4 + 0.25.
        NxActor* falling = Box({0.5f, 7, 0.5f}, {0.25f, 0.25f, 0.25f}, true);
        Run(1.5f);
        EXPECT_NEAR(falling->getGlobalPosition().y, 4.25f, 0.02f) << c.name;
        EXPECT_NEAR(block->getGlobalPosition().y, 2, 1e-4f) << c.name;
        scene->releaseActor(*falling);
        // The next case puts its own block in the same place.
        scene->releaseActor(*block);
    }
}

// A kinematic body at rest moves again when moved, and once it is no longer
// kinematic it wakes when hit or pushed.
TEST_F(ReportTest, AKinematicBodyAtRestWakesByAMoveAHitOrAForce)
{
    Ground();
    NxActor* block = KinematicBlock({0, 2, 0}, 0);
    ASSERT_NE(block, nullptr);
    // The block's side is at x = 1 and the box's near side at 1.5. When the block has moved by 1
    // its side is at 2, so the box's centre must be at about 2.5 or beyond.
    NxActor* box = Box({2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(2);
    ASSERT_TRUE(block->isSleeping());
    ASSERT_TRUE(box->isSleeping());

    // Moved a metre into the box, which it pushes aside.
    for (int frame = 1; frame <= 60; ++frame)
    {
        block->moveGlobalPosition({frame / 60.0f, 2, 0});
        Run(1.0f / 60);
    }
    EXPECT_NEAR(block->getGlobalPosition().x, 1, 1e-4f);
    EXPECT_GT(box->getGlobalPosition().x, 2.4f);
    Run(2);
    ASSERT_TRUE(block->isSleeping());

    // No longer kinematic: a body asleep that a falling box wakes.
    block->clearBodyFlag(NX_BF_KINEMATIC);
    // Put to sleep explicitly, and the half second after it shows that standing on the ground as
    // an ordinary body does not wake it by itself.
    block->putToSleep();
    Run(0.5f);
    ASSERT_TRUE(block->isSleeping());
    // Earlier wake events of the same block would satisfy the search below, so they are cleared
    // before the hit.
    notify.events.clear();
    // The block now covers x from 0 to 2, so the box falls onto its top, off centre. The drop of
    // 1.75 takes about 0.6 seconds and the loop allows two.
    Box({1.5f, 6, 0}, {0.25f, 0.25f, 0.25f}, true);
    for (int frame = 0; frame < 120 && block->isSleeping(); ++frame)
        Run(1.0f / 60);
    EXPECT_FALSE(block->isSleeping());
    EXPECT_NE(std::find(notify.events.begin(), notify.events.end(), SleepEvent{"wake", block}),
              notify.events.end());

    Run(3);
    ASSERT_TRUE(block->isSleeping());
    // A change of velocity does not depend on the mass: 400 upwards for 1/60 of a second lifts the
    // block by more than 6, from a centre height of about 2.
    block->addForce({0, 400, 0}, NX_VELOCITY_CHANGE);
    Run(1.0f / 60);
    EXPECT_FALSE(block->isSleeping());
    EXPECT_GT(block->getGlobalPosition().y, 3);
}

}  // namespace
