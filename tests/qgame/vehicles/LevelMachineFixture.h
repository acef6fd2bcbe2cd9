#pragma once
// The levels' machines on wheels as the level builder makes them, driven on
// the physics stand-in: chassis boxes on large, soft, heavy wheels whose
// shapes turn half round (the machine faces its node's -z), over a long
// slab of ground. The ground slopes as gravity leans: up ahead of the
// machine (towards -z) by the given degrees.
#include "VehiclePhysicsFixture.h"

#include "platform/physx/NxWheelShape.h"

// The level builder's numbers for the tractors' and the trucks' wheels.
constexpr float LevelWheelRadius = 0.55f;
constexpr float LevelWheelTravel = 0.3f;
constexpr float LevelWheelSpring = 2000.0f;
constexpr float LevelWheelDamper = 200.0f;
constexpr float LevelInverseWheelMass = 0.02f;
// A tractor's mass, and its chassis' height at rest on its springs over
// the slab's top (0.5).
constexpr float LevelTractorMass = 100.0f;
constexpr float LevelChassisY =
    0.5f + LevelWheelTravel + LevelWheelRadius - LevelTractorMass * 9.8f / 4.0f / LevelWheelSpring;

class LevelMachineTest : public VehiclePhysicsTest
{
protected:
    // Ground for a long drive either way; its top is the fixture's.
    void MakeSlope(float slopeDegrees)
    {
        const float angle = slopeDegrees / 57.29578f;
        dynamics->SetGravity(TVector(0, -9.8f * std::cos(angle), 9.8f * std::sin(angle), 0));
        TNode& slabNode = MakeNode(0.0f, 0.0f, 0.0f);
        auto* slab = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&slabNode));
        TDynamicsGeometry* slabBox = slab->__CreateGeometry(&slabNode, TDynamicsGeometry::KindBox);
        slabBox->SetSize(TVector(60.0f, 0.5f, 120.0f, 1.0f));
        slabBox->SetGroupsMask(1);
        slab->SetDynamic(0);
    }

    TNxDynamicsBody& LevelBody(float y, float z, float mass, float hx, float hy, float hz)
    {
        TNode& node = MakeNode(0.0f, y, z);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        body->SetMass(mass);
        TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        box->SetSize(TVector(hx, hy, hz, 1.0f));
        box->SetGroupsMask(1);
        static_cast<NxShapeDesc*>(box->GetShapeDesc(0))->localPose.t = NxVec3(0, 0.45f, 0);
        return *body;
    }

    // The fixture's wheel made the level's: larger, softer, heavy, its
    // shape turned half round.
    void LevelWheel(TNxDynamicsBody& body, float x, float z, uint32_t flags)
    {
        TNxDynamicsGeometry& wheel = AddWheel(body, x, z, flags);
        wheel.SetSize(TVector(LevelWheelRadius, LevelWheelTravel, 0, 1));
        auto* shape = static_cast<NxWheelShapeDesc*>(wheel.GetShapeDesc(0));
        shape->localPose.M.m[0][0] = shape->localPose.M.m[2][2] = -1.0f;
        shape->suspensionTravel = LevelWheelTravel;
        shape->suspension.spring = LevelWheelSpring;
        shape->suspension.damper = LevelWheelDamper;
        shape->inverseWheelMass = LevelInverseWheelMass;
    }

    // A tractor's four braked wheels, front steered, rear driven, made
    // round it as the level builder makes them.
    void TractorWheels(TNxDynamicsBody& tractor)
    {
        for (int w : {0, 2, 3, 1})
            LevelWheel(tractor, w % 2 == 0 ? 1.05f : -1.05f, w < 2 ? -1.2f : 1.2f,
                       (w < 2 ? TVehicleWheel::Steered : TVehicleWheel::Driven) | TVehicleWheel::Braked);
    }

    // The log truck (the chip truck shares the rig), facing -z: the tractor
    // and, on a ball hitch behind it, a trailer with sides on two braked
    // wheels near its back; the vehicle's bodies.
    void MakeTruckRig()
    {
        const float y = LevelChassisY;
        TNxDynamicsBody& tractor = LevelBody(y, 0.0f, LevelTractorMass, 0.9f, 0.35f, 1.7f);
        TNxDynamicsBody& trailer = LevelBody(y, 5.4f, 60.0f, 1.1f, 0.08f, 3.0f);
        for (float x : {1.05f, -1.05f})
        {
            TDynamicsGeometry* side = trailer.__CreateGeometry(trailer.pNode, TDynamicsGeometry::KindBox);
            side->SetSize(TVector(0.05f, 0.3f, 3.0f, 1.0f));
            side->SetGroupsMask(1);
            static_cast<NxShapeDesc*>(side->GetShapeDesc(0))->localPose.t = NxVec3(x, 0.83f, 0.0f);
        }
        vehicle->pBody = &tractor;
        vehicle->pSecondaryBody = &trailer;
        TractorWheels(tractor);
        for (float x : {1.05f, -1.05f})
            LevelWheel(trailer, x, 2.0f, TVehicleWheel::Braked);
        auto* hitch = static_cast<TNxDynamicsJoint*>(
            dynamics->CreateJoint(&MakeNode(0.0f, y + 0.3f, 2.2f), TDynamicsJoint::KindSpherical));
        hitch->SetBodyA(&trailer);
        hitch->AttachBodyB(&tractor);
    }

    // The tractor's way from its start: along its heading (forward, -z)
    // and across it.
    float Ahead() { return vehicle->startBodyPosition.m[14] - Position(*vehicle->pBody).z; }
    float Across() { return Position(*vehicle->pBody).x - vehicle->startBodyPosition.m[12]; }
    // Degrees between the trailer's heading and the tractor's.
    float Bend() { return std::fabs(Heading(*vehicle->pSecondaryBody) - Heading(*vehicle->pBody)); }
};
