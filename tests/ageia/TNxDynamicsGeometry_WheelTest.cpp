// Wheel geometries (kind 7): a box car on the stand-in's raycast wheels,
// the wheel parameters, the wheel contact report and the wheel's pose in
// its skeleton.
#include "ageia/TNxDynamicsGeometry.h"
#include "ageia/TNxSimulationReports.h"

#include "DynamicsFixture.h"
#include "engine/dynamics/TDynamicsSkeletonAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Sets up a car and the calls to drive it. MakeCar must come first, as it fills the wheel
// pointers, then OnClusterLoad, and only then Suspend and Each, because a wheel without a shape
// ignores SetParameter.
class WheelGeometryTest : public DynamicsTest
{
protected:
    static constexpr float Radius = 0.4f;
    static constexpr float Travel = 0.3f;

    // A box chassis above four wheels on nodes of their own (front at +z).
    TNxDynamicsBody& MakeCar(float height)
    {
        TNode& node = MakeNode(0, height, 0);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        body->SetMass(100.0f);
        TDynamicsGeometry* chassis = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        chassis->SetSize(TVector(1.0f, 0.25f, 2.0f, 1.0f));
        chassis->SetGroupsMask(1);
        // The box has a half height of 0.25 and is raised by 0.5, so it spans 0.25 to 0.75 above
        // the node. The wheels, with a radius of 0.4 around the node's height, reach the ground
        // well before it does.
        static_cast<NxShapeDesc*>(chassis->GetShapeDesc(0))->localPose.t = NxVec3(0, 0.5f, 0);
        // Wheels 0 and 1 are the front pair and 2 and 3 the rear one. Each() relies on this order.
        const float x[4] = {-0.9f, 0.9f, -0.9f, 0.9f}, z[4] = {1.5f, 1.5f, -1.5f, -1.5f};
        for (int i = 0; i < 4; ++i)
        {
            TNode& hub = MakeNode(x[i], 0, z[i]);
            hub.SetParent(&node);
            wheels[i] = static_cast<TNxDynamicsGeometry*>(body->__CreateGeometry(&hub, TDynamicsGeometry::KindWheel));
            wheels[i]->SetSize(TVector(Radius, Travel, 0, 1));
            wheels[i]->SetGroupsMask(1);
            // The description's pose is relative to the actor, so the hub's offset is given here
            // as well as on the hub's node.
            static_cast<NxShapeDesc*>(wheels[i]->GetShapeDesc(0))->localPose.t = NxVec3(x[i], 0, z[i]);
        }
        return *body;
    }

    // Travel and spring go to the wheel shapes once they exist.
    void Suspend()
    {
        dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
        for (TNxDynamicsGeometry* wheel : wheels)
        {
            // An argument of -1 leaves its value unchanged, so only the travel is set here, and
            // below only spring, damper and target.
            wheel->SetParameter(5, Travel, -1, -1, -1, -1);
            wheel->SetParameter(6, 1600.0f, 300.0f, 0.0f, -1, -1);
        }
    }

    // Passes one value to the front pair, the rear pair or both. The other four arguments are -1
    // and change nothing.
    void Each(int id, float value, bool front, bool rear)
    {
        for (int i = 0; i < 4; ++i)
            if (i < 2 ? front : rear)
                wheels[i]->SetParameter(id, value, -1, -1, -1, -1);
    }

    // Null until MakeCar has run, and Suspend and Each use the pointers without a check.
    TNxDynamicsGeometry* wheels[4] = {};
};

TEST_F(WheelGeometryTest, CarRestsDrivesTurnsAndStops)
{
    MakeGround();
    TNxDynamicsBody& car = MakeCar(1.5f);
    dynamics->OnClusterLoad();
    Suspend();
    RunFrames(180);
    for (TNxDynamicsGeometry* wheel : wheels)
    {
        const float suspension = wheel->GetParameter(16);
        // A value strictly between 0 and the full travel shows the wheel carrying load: a wheel
        // hanging in the air would answer the whole travel.
        EXPECT_GT(suspension, 0.0f);
        EXPECT_LT(suspension, Travel);
    }

    // Parameter 0 drives the wheels, here the rear pair only.
    Each(0, 60.0f, false, true);
    RunFrames(120);
    EXPECT_GT(car.pNode->worldMatrix.GetRow(3).z, 1.0f);
    EXPECT_NEAR(car.pNode->worldMatrix.GetRow(3).x, 0.0f, 0.15f);
    // 1 / 0.4 = 2.5 radians per second is the axle speed at which the rim runs at one unit per
    // second.
    EXPECT_GT(wheels[2]->GetParameter(3), 1.0f / Radius);

    Each(2, 30.0f, true, false);
    // The straight run may drift sideways by up to 0.15, so the turn is measured from where it
    // begins.
    const float x = car.pNode->worldMatrix.GetRow(3).x;
    RunFrames(90);
    EXPECT_GT(car.pNode->worldMatrix.GetRow(3).x, x + 0.3f);

    // Drive and steering are taken off before parameter 1 brakes, so that nothing works against
    // the stop.
    Each(2, 0.0f, true, false);
    Each(0, 0.0f, true, true);
    Each(1, 500.0f, true, true);
    RunFrames(180);
    const TVector velocity = car.GetLinearVelocity();
    EXPECT_LT(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z), 0.05f);
    EXPECT_EQ(wheels[0]->GetParameter(1), 500.0f);
}

TEST_F(WheelGeometryTest, ParameterEdgeCases)
{
    MakeCar(5.0f);
    TNxDynamicsBody& box = MakeBox(0, 20, 0, 0.5f);
    // A box geometry, kept to show below that wheel parameters answer -1 on other kinds too.
    auto* notWheel = static_cast<TNxDynamicsGeometry*>(box.GetGeometry(0));
    // Without a shape a wheel answers -1.0 and takes nothing.
    wheels[0]->SetParameter(0, 5.0f, -1, -1, -1, -1);
    EXPECT_EQ(wheels[0]->GetParameter(0), -1.0f);
    dynamics->OnClusterLoad();
    TNxDynamicsGeometry& wheel = *wheels[0];
    NxWheelShape* shape = wheel.shape->isWheel();
    ASSERT_NE(shape, nullptr);
    // The 5.0 given before the load was dropped, not kept for later, so the new shape starts at 0.
    EXPECT_EQ(wheel.GetParameter(0), 0.0f);

    wheel.SetParameter(2, 30.0f, -1, -1, -1, -1);
    // Parameter 2 is in degrees and the shape holds radians: 30 * pi / 180 = 0.5235988. The value
    // is converted back when read, hence the tolerance in the next check.
    EXPECT_FLOAT_EQ(shape->getSteerAngle(), 0.5235988f);
    EXPECT_NEAR(wheel.GetParameter(2), 30.0f, 1e-4f);

    wheel.SetParameter(6, 700.0f, 200.0f, 0.5f, -1, -1);
    // Only the damper changes, from 200 to 500. The spring stays at 700 and the target at 0.5,
    // because -1 means keep.
    wheel.SetParameter(6, -1, 500.0f, -1, -1, -1);
    EXPECT_EQ(shape->getSuspension().spring, 700.0f);
    EXPECT_EQ(shape->getSuspension().damper, 500.0f);
    EXPECT_EQ(shape->getSuspension().targetValue, 0.5f);

    // The values go to asymptote slip, asymptote value, extremum slip, extremum value and
    // stiffness, in that order. The two given as -1 keep what the shape had, 0.01 and 0.02.
    wheel.SetParameter(7, 3.0f, -1, 0.5f, -1, 99.0f);
    const NxTireFunctionDesc longitudal = shape->getLongitudalTireForceFunction();
    EXPECT_EQ(longitudal.asymptoteSlip, 3.0f);
    EXPECT_EQ(longitudal.asymptoteValue, 0.01f);
    EXPECT_EQ(longitudal.extremumSlip, 0.5f);
    EXPECT_EQ(longitudal.extremumValue, 0.02f);
    EXPECT_EQ(longitudal.stiffnessFactor, 99.0f);
    // The lateral function is separate and keeps its slip of 2.0 when the longitudal one is set to
    // 3.0.
    EXPECT_EQ(shape->getLateralTireForceFunction().asymptoteSlip, 2.0f);

    struct TFlagCase
    {
        int id;
        float answer;
    };
    // A flag that is on answers its bit and not 1. Ids 10 to 14 give 1, 2, 4, 8 and 16, but 15
    // gives 64, so the answer can't be worked out from the id by one shift.
    for (const TFlagCase& c : {TFlagCase{10, 1}, {11, 2}, {12, 4}, {13, 8}, {14, 16}, {15, 64}})
    {
        wheel.SetParameter(c.id, 1.0f, -1, -1, -1, -1);
        EXPECT_EQ(wheel.GetParameter(c.id), c.answer) << c.id;
        // Switched off again, so that no flag is left set for the next case or for the checks
        // after the loop.
        wheel.SetParameter(c.id, 0.0f, -1, -1, -1, -1);
        EXPECT_EQ(wheel.GetParameter(c.id), 0.0f) << c.id;
    }

    struct TValueCase
    {
        int id;
        float value;
    };
    for (const TValueCase& c : {TValueCase{0, 12.0f}, {1, 7.0f}, {4, 0.6f}, {5, 0.25f}, {9, 0.5f}, {17, 45.0f}})
    {
        wheel.SetParameter(c.id, c.value, -1, -1, -1, -1);
        // These values are stored as given, with no change of unit, so exact equality holds.
        EXPECT_EQ(wheel.GetParameter(c.id), c.value) << c.id;
    }
    // Parameter 4 is the radius: the 0.6 from the loop has reached the shape.
    EXPECT_EQ(shape->getRadius(), 0.6f);
    // The size gives a shaped wheel its radius and travel.
    wheel.SetSize(TVector(0.45f, 0.35f, 0, 1));
    EXPECT_EQ(shape->getRadius(), 0.45f);
    EXPECT_EQ(shape->getSuspensionTravel(), 0.35f);
    // The description gets the new radius as well, not just the live shape, so the two stay in
    // step.
    EXPECT_EQ(static_cast<NxWheelShapeDesc*>(wheel.GetShapeDesc(0))->radius, 0.45f);
    // 6 and 7 can be set, as above, but reading them answers -1, just like the ids 18 and -1.
    for (int id : {6, 7, 8, 18, -1})
        EXPECT_EQ(wheel.GetParameter(id), -1.0f) << id;
    EXPECT_EQ(notWheel->GetParameter(0), -1.0f);

    // In the air a dynamic body's wheel hangs at full travel.
    EXPECT_EQ(wheel.GetParameter(16), 0.35f);

    // A kinematic body's wheel keeps its axle speed and suspension in the
    // record.
    wheel.pBody->SetDynamic(0);
    wheel.SetParameter(3, 4.0f, -1, -1, -1, -1);
    wheel.SetParameter(16, 0.1f, -1, -1, -1, -1);
    EXPECT_EQ(wheel.GetParameter(3), 4.0f);
    EXPECT_EQ(wheel.GetParameter(16), 0.1f);
    // The shape's own axle speed stays 0: for a kinematic body the 4.0 is kept on the geometry, in
    // storedAxleSpeed.
    EXPECT_EQ(shape->getAxleSpeed(), 0.0f);
    EXPECT_EQ(wheel.storedAxleSpeed, 4.0f);
}

TEST_F(WheelGeometryTest, StoredContactModificationBecomesTheWheelContactReport)
{
    MakeCar(5.0f);
    // Only the address matters, as a pointer that is not null. The load replaces it with the
    // shared report, so nothing is called through it.
    static int wanted;
    static_cast<NxWheelShapeDesc*>(wheels[0]->GetShapeDesc(0))->wheelContactModify =
        reinterpret_cast<NxUserWheelContactModify*>(&wanted);
    dynamics->OnClusterLoad();
    EXPECT_EQ(wheels[0]->shape->isWheel()->getUserWheelContactModify(), &TNxWheelContactReport::Get());
    // This wheel's description had no contact modification, so its shape gets no report.
    EXPECT_EQ(wheels[1]->shape->isWheel()->getUserWheelContactModify(), nullptr);
}

TEST_F(WheelGeometryTest, WheelContactReportKeepsTheRimAboveTheGround)
{
    TNode& node = MakeNode(0, 2, 0);
    TDynamicsBody* body = dynamics->CreateBody(&node);
    body->SetMass(1.0f);
    auto* wheel = static_cast<TNxDynamicsGeometry*>(body->__CreateGeometry(&node, TDynamicsGeometry::KindWheel));
    wheel->SetSize(TVector(0.5f, 0.3f, 0, 1));
    dynamics->OnClusterLoad();
    ASSERT_NE(wheel->shape, nullptr);
    NxWheelShape* shape = wheel->shape->isWheel();
    TNxWheelContactReport& report = TNxWheelContactReport::Get();
    // The point starts away from the wheel on every axis, so that each coordinate the report
    // rewrites shows.
    NxVec3 point(1, 1, 1), normal(0, 1, 0);
    NxReal force = 10.0f;
    NxMaterialIndex material = 0;

    NxReal position = 0.3f;
    EXPECT_TRUE(report.onWheelContact(shape, point, normal, position, force, nullptr, material, 0));
    // With a radius of 0.5 the contact at 0.3 lies too close and is moved out to 0.48. The point
    // then lies straight below the wheel's centre at y = 2 - 0.48 = 1.52.
    EXPECT_FLOAT_EQ(position, 0.48f);
    EXPECT_FLOAT_EQ(point.x, 0.0f);
    EXPECT_FLOAT_EQ(point.y, 2.0f - 0.48f);
    EXPECT_FLOAT_EQ(point.z, 0.0f);
    EXPECT_EQ(force, 10.0f);

    // 0.6 lies beyond the radius of 0.5, so neither the position nor the point is changed.
    position = 0.6f;
    point = NxVec3(1, 1, 1);
    EXPECT_TRUE(report.onWheelContact(shape, point, normal, position, force, nullptr, material, 0));
    EXPECT_EQ(position, 0.6f);
    EXPECT_EQ(point.x, 1.0f);

    // A shape without user data keeps its contact.
    void* saved = shape->userData;
    // The earlier 0.3 was corrected to 0.48, so the same input staying at 0.3 shows that the
    // correction needs the user data.
    shape->userData = nullptr;
    position = 0.3f;
    EXPECT_TRUE(report.onWheelContact(shape, point, normal, position, force, nullptr, material, 0));
    EXPECT_EQ(position, 0.3f);
    // Put back so that the teardown meets the shape as it was built.
    shape->userData = saved;
}

// Records the poses written per joint of a skeleton of two joints whose
// node stands at the origin.
class TRecordingSkeletonAccess : public TDynamicsSkeletonAccess
{
public:
    bool RequestData(TSkeleton*) override { return true; }
    int GetJointCount(TSkeleton*) override { return 2; }
    // The wheel tests write joint indices straight into the geometry, so no lookup has to succeed.
    int FindJoint(TSkeleton*, TSkeletonBone*) override { return -1; }
    TMatrix GetJointMatrix(TSkeleton*, int) override { return TMatrix(1.0f); }
    const char* GetJointName(TSkeletonBone*) override { return ""; }
    const char* GetDataName(TSkeleton*) override { return ""; }
    TMatrix GetNodeWorldMatrix(TSkeleton*) override { return TMatrix(1.0f); }
    // Whole matrices are kept, since the tests check rotation as well as place.
    void WriteJointPose(TSkeleton*, int index, const TMatrix& pose) override { writes.push_back({index, pose}); }
    int GetAttachmentCount(TSkeleton*) override { return 0; }
    int FindAttachment(TSkeleton*, TName) override { return -1; }
    void WriteAttachment(TSkeleton*, int, const TMatrix&) override {}

    struct TWrite
    {
        int joint;
        TMatrix pose;
    };
    std::vector<TWrite> writes;
};

// Adds the recording access to the car fixture. It is installed after the base set-up and taken
// out before the base teardown, so the global doesn't outlive the member it points to.
class WheelPoseTest : public WheelGeometryTest
{
protected:
    void SetUp() override
    {
        WheelGeometryTest::SetUp();
        previous = g_DynamicsSkeletonAccess;
        g_DynamicsSkeletonAccess = &access;
    }
    void TearDown() override
    {
        g_DynamicsSkeletonAccess = previous;
        WheelGeometryTest::TearDown();
    }

    // A kinematic body at (0, 3, 0) driven by its interpolation record, with
    // one wheel shown by joints `rotating` and `hub`.
    TNxDynamicsGeometry& MakeShownWheel(int rotating, int hub)
    {
        TNode& node = MakeNode(0, 3, 0);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        body->SetMass(1.0f);
        auto* wheel = static_cast<TNxDynamicsGeometry*>(body->__CreateGeometry(&node, TDynamicsGeometry::KindWheel));
        wheel->SetSize(TVector(0.5f, 0.3f, 0, 1));
        // The fake ignores the pointer it is given, so any address that is not null will do as a
        // skeleton.
        wheel->pSkeleton = reinterpret_cast<TSkeleton*>(&access);
        wheel->rotatingJoint = rotating;
        wheel->hubJoint = hub;
        body->SetDynamic(0);
        // Both keys hold the same place, so the body stands still between them and the wheel's
        // movement comes from its stored values alone.
        body->interpolation.Set(Translation(0, 3, 0), -1.0f, Translation(0, 3, 0), 100.0f);
        dynamics->OnClusterLoad();
        return *wheel;
    }

    TRecordingSkeletonAccess access;
    TDynamicsSkeletonAccess* previous = nullptr;
};

TEST_F(WheelPoseTest, InterpolatedWheelRollsByTheStoredAxleSpeed)
{
    TNxDynamicsGeometry& wheel = MakeShownWheel(0, 1);
    wheel.SetParameter(3, 2.0f, -1, -1, -1, -1);
    wheel.SetParameter(16, 0.1f, -1, -1, -1, -1);
    // Dropped so that the list holds just the writes of the one update below.
    access.writes.clear();
    dynamics->UpdateManager(0.5f);
    // 2 rad/s for half a second.
    EXPECT_NEAR(wheel.GetParameter(17), 57.29578f, 1e-3f);
    ASSERT_EQ(access.writes.size(), 2u);
    EXPECT_EQ(access.writes[0].joint, 0);
    EXPECT_EQ(access.writes[1].joint, 1);
    // The hub sits the suspension value below the node, unrotated.
    const TMatrix& hub = access.writes[1].pose;
    EXPECT_NEAR(hub.m[13], 2.9f, 1e-5f);
    EXPECT_NEAR(hub.m[5], 1.0f, 1e-6f);
    // The rotating joint is turned one radian about X at the same place.
    const TMatrix& rim = access.writes[0].pose;
    EXPECT_NEAR(rim.m[13], 2.9f, 1e-5f);
    EXPECT_NEAR(rim.m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(rim.m[5], std::cos(1.0f), 1e-5f);
    // The sine's sign depends on the turning direction, which this check leaves open by taking the
    // absolute value.
    EXPECT_NEAR(std::fabs(rim.m[6]), std::sin(1.0f), 1e-5f);
}

TEST_F(WheelPoseTest, JointIndicesOutsideTheSkeletonAreSkipped)
{
    MakeShownWheel(7, 1);
    access.writes.clear();
    dynamics->UpdateManager(0.1f);
    // Joint 7 is past the skeleton's two joints and is dropped on its own. The hub is still
    // written.
    ASSERT_EQ(access.writes.size(), 1u);
    EXPECT_EQ(access.writes[0].joint, 1);
}

TEST_F(WheelPoseTest, SimulatedWheelFollowsItsShape)
{
    MakeGround();
    MakeCar(1.5f);
    // All four wheels share joints 0 and 1, which is fine for a fake that appends each write
    // instead of overwriting a pose.
    for (TNxDynamicsGeometry* wheel : wheels)
    {
        wheel->pSkeleton = reinterpret_cast<TSkeleton*>(&access);
        wheel->rotatingJoint = 0;
        wheel->hubJoint = 1;
    }
    dynamics->OnClusterLoad();
    Suspend();
    // Driven, so that the car stays awake.
    Each(0, 60.0f, false, true);
    RunFrames(60);
    access.writes.clear();
    RunFrames(1);
    // Four wheels write two poses each. The rotating joint comes before the hub, so entry 1 is the
    // first wheel's hub.
    ASSERT_EQ(access.writes.size(), 8u);
    // The hub of the first wheel: the contact's suspension value below the
    // wheel shape's origin.
    const NxVec3 origin = wheels[0]->shape->getGlobalPose().t;
    EXPECT_NEAR(access.writes[1].pose.m[13], origin.y - wheels[0]->GetParameter(16), 2e-3f);
    EXPECT_NEAR(access.writes[1].pose.m[12], origin.x, 2e-3f);
}

}  // namespace
