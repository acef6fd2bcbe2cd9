// The parts every vehicle of a level is made of: its wheel shapes on the
// body, and its head, stop and reversing lamps on the chassis.
#include "tools/level-builder/LevelMachine.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "platform/physx/NxWheelShape.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/scene/TLight.h"

using namespace LevelMachine;

TDynamicsGeometry* TLevelBuilder::_AddWheel(TVehicleSource& source, int hub, float x, float z,
                                            const TWheelSuspension& suspension, uint32_t flags, TDynamicsBody* body)
{
    TDynamicsGeometry* wheel = (body ? body : source.body)->__CreateGeometry(&nodes[hub], TDynamicsGeometry::KindWheel);
    wheel->SetSize(TVector(suspension.radius, suspension.travel, 0.0f, 1.0f));
    wheel->SetGroupsMask(1);
    // The shape turns half round so that its forward (its +z) is the
    // vehicle's, which faces its node's -z.
    auto* shape = static_cast<NxWheelShapeDesc*>(wheel->GetShapeDesc(0));
    shape->localPose.t = NxVec3(x, 0.0f, z);
    shape->localPose.M.m[0][0] = shape->localPose.M.m[2][2] = -1.0f;
    shape->suspensionTravel = suspension.travel;
    shape->suspension.spring = suspension.spring;
    shape->suspension.damper = suspension.damper;
    shape->inverseWheelMass = suspension.inverseWheelMass;
    // Parked: held by the handbrake until the driver lets it go.
    shape->brakeTorque = source.drive.handbrakeTorque;
    source.wheels.push_back({wheel, flags, 1.0f, 1.0f, 1.0f});
    return wheel;
}

bool TLevelBuilder::_AddLamps(TVehicleSource& source, int chassis, const std::string& prefix,
                              const TLampLayout& layout, bool headLampsOnly)
{
    const TVector headColour(1.0f, 0.95f, 0.8f, 1.0f), stopColour(1.0f, 0.1f, 0.05f, 1.0f);
    const TVector reverseColour(1.0f, 1.0f, 1.0f, 1.0f);
    const float front = -layout.halfLength, rear = layout.halfLength;
    const struct
    {
        const char* name;
        float x, y, z;
        bool head;
        std::vector<TLight*>* list;
        TVector colour;
    } lamps[] = {
        {"_FrontLight1", layout.headX, layout.headY, front, true, &source.frontLights, headColour},
        {"_FrontLight2", -layout.headX, layout.headY, front, true, &source.frontLights, headColour},
        {"_StopLight1", layout.stopX, layout.rearY, rear, false, &source.stopLights, stopColour},
        {"_StopLight2", -layout.stopX, layout.rearY, rear, false, &source.stopLights, stopColour},
        {"_ReverseLight", 0.0f, layout.rearY, rear, false, &source.reverseLights, reverseColour},
    };
    for (const auto& lamp : lamps)
    {
        if (headLampsOnly && !lamp.head)
            continue;
        const int node =
            _AddChild(prefix + lamp.name, chassis, lamp.head ? TurnedAt(lamp.x, lamp.y, lamp.z) : At(lamp.x, lamp.y, lamp.z));
        // Off before the light joins: a light counts in its set while its
        // node is enabled.
        nodes[node].Enable(TNode::Off, TNode::Own);
        TLight* light = _AddLight(node);
        if (!light)
            return false;
        light->kind = lamp.head ? TLight::KindSpot : TLight::KindPoint;
        light->colors[0] = lamp.colour;
        light->cone[0] = 20.0f;
        light->cone[1] = 35.0f;
        lamp.list->push_back(light);
    }
    return true;
}
