#pragma once
// Machines on the physics stand-in: a ground box, chassis boxes on wheel
// shapes, and a vehicle driven as the program drives it: per frame the
// player's input record, the physics step, then the vehicle's step.
//
// The physics world is right-handed: a machine facing +z with +y up has its
// left at +x, and a left turn raises the heading atan2(forward.x, forward.z).
#include "ageia/DynamicsFixture.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "ageia/TNxDynamicsJoint.h"
#include "qgame/vehicles/TVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class VehiclePhysicsTest : public DynamicsTest
{
protected:
    static constexpr float WheelRadius = 0.4f;
    static constexpr float Travel = 0.3f;

    void SetUp() override
    {
        DynamicsTest::SetUp();
        dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
        MakeGround();
        vehicle = std::make_unique<TVehicle>();
    }
    void TearDown() override
    {
        vehicle.reset();
        DynamicsTest::TearDown();
    }

    // A chassis box of the half extents (its centre 0.5 above the node) on a
    // node at the point.
    TNxDynamicsBody& MakeChassis(float x, float y, float z, float halfX, float halfZ, float mass)
    {
        TNode& node = MakeNode(x, y, z);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        body->SetMass(mass);
        TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        box->SetSize(TVector(halfX, 0.25f, halfZ, 1.0f));
        box->SetGroupsMask(1);
        static_cast<NxShapeDesc*>(box->GetShapeDesc(0))->localPose.t = NxVec3(0, 0.5f, 0);
        return *body;
    }

    // A wheel shape of the body at the offset from its node, added as the
    // vehicle's next wheel.
    TNxDynamicsGeometry& AddWheel(TNxDynamicsBody& body, float x, float z, uint32_t flags)
    {
        TNode& hub = MakeNode(0, 0, 0);
        hub.SetParent(body.pNode);
        hub.SetLocalTransform(Translation(x, 0, z), TName());
        auto* wheel = static_cast<TNxDynamicsGeometry*>(body.__CreateGeometry(&hub, TDynamicsGeometry::KindWheel));
        wheel->SetSize(TVector(WheelRadius, Travel, 0, 1));
        wheel->SetGroupsMask(1);
        static_cast<NxShapeDesc*>(wheel->GetShapeDesc(0))->localPose.t = NxVec3(x, 0, z);
        const int index = vehicle->wheelCount++;
        vehicle->aWheelGeometry[index] = wheel;
        vehicle->aWheel[index] = {flags, 1.0f, 1.0f, 1.0f};
        return *wheel;
    }

    // Makes the physics objects; suspension once the wheel shapes exist;
    // then lets the machines settle on the ground.
    void Start()
    {
        dynamics->OnClusterLoad();
        for (int i = 0; i < vehicle->WheelCount(); ++i)
        {
            vehicle->aWheelGeometry[i]->SetParameter(5, Travel, -1, -1, -1, -1);
            vehicle->aWheelGeometry[i]->SetParameter(6, 4000.0f, 600.0f, 0.0f, -1, -1);
        }
        Drive(60, 0);
        vehicle->StoreStartPosition();
    }

    // Frames with the input record (held set, pressed set) given each frame.
    void Drive(int frames, uint16_t held, uint16_t pressed = 0)
    {
        for (int i = 0; i < frames; ++i)
        {
            const uint16_t record[2] = {held, pressed};
            vehicle->ApplyInput(record);
            RunFrames(1);
            vehicle->Update(Frame, vehicle->enabled);
        }
    }

    static TVector Position(TDynamicsBody& body) { return body.pNode->worldMatrix.GetRow(3); }
    // Degrees towards the left (+x) from +z.
    static float Heading(TDynamicsBody& body)
    {
        const TVector forward = body.pNode->worldMatrix.GetRow(2);
        return std::atan2(forward.x, forward.z) * 57.29578f;
    }
    static float Length(const TVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    std::unique_ptr<TVehicle> vehicle;
};
