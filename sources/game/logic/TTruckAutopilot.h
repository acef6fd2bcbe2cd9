#pragma once
// TTruckAutopilot (class type 161): the log truck, machine 5, which drives
// itself along the level's two paths ("Path1" to the loading place, "Path2"
// to the delivery point); its vehicle is "Truck". A level without a truck
// leaves the game logic's default record in place, whose initialized is 0.

#include "game/logic/TMachineControls.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TNode;
class TVehicle;

struct TTruckAutopilot
{
    static constexpr uint16_t TypeId = 161;

    static TClassDescription& GetDescription();

    int32_t initialized = 0;
    // Kept in the saved game only.
    float distance = 0.0f;
    float rotation = 0.0f;
    // The paths' nodes carry their curves as user data.
    TNode* curve1 = nullptr;
    TNode* curve2 = nullptr;
    TNode* activecurve = nullptr;
    float curveposition = 0.0f;
    // The vehicle's main and secondary bodies.
    TDynamicsBody* pBody = nullptr;
    TDynamicsBody* pTrailerBody = nullptr;
    TVehicle* pVehicle = nullptr;
    TNode* pPlayer = nullptr;
    TNode* pExhaustParticle1 = nullptr;
    TNode* pExhaustParticle2 = nullptr;
    // The delivery marker.
    TNode* pArrow = nullptr;
    // Just (re)started and being set up.
    int32_t working = 0;
    int32_t stopping = 0;
    TMachineControls controls;
};
