#pragma once
// TTruckAutopilot (class type 161): the log truck, machine 5, which drives
// itself along the level's two paths ("Path1" to the loading place, "Path2"
// to the delivery point); its vehicle is "Truck". A level without a truck
// leaves the game logic's default record in place, whose initialized is 0.

#include "core/math/TVector.h"
#include "game/logic/TMachineControls.h"

#include <cstdint>

class TClassDescription;
class TCurve;
class TDynamicsBody;
class TGameLogicManager;
class TGameSaveContext;
class TNode;
class TVehicle;

struct TTruckAutopilot
{
    static constexpr uint16_t TypeId = 161;

    // The truck's body this close to the delivery point arrives.
    static constexpr float ArrivalReach = 15.0f;
    // What lies this close to the trailer is delivered.
    static constexpr float LoadReach = 30.0f;
    // The arrow floats this high over the delivery point.
    static constexpr float ArrowHeight = 5.0f;
    // The machine's input record holds this many actions.
    static constexpr int RecordActionCount = 40;

    static TClassDescription& GetDescription();

    bool IsInitialized() const { return initialized != 0; }
    // A delivery cycle begins: lights on, the vehicle left to the
    // autopilot, the engine started.
    void Start();
    // The frame's step while the autopilot is not running: the input
    // record's edges, its packing while the truck is driven here, and the
    // record applied to the vehicle.
    void Input(TGameLogicManager& logic);
    // The cycle: hands the truck to its driver after a start, and unloads
    // it at the delivery point.
    void Update(TGameLogicManager& logic, float dt);
    // Counts and removes the logs and lying trees near the trailer.
    void Unload(TGameLogicManager& logic);

    // The delivery point: the end of "Path2"'s curve. False, logged once,
    // when the path carries no curve with points.
    bool DeliveryPoint(TVector& point) const;
    // The curve a path node carries as its user data, or null.
    static const TCurve* PathCurve(const TNode* path);

    // The "truck" chunk's payload: 0, or 1 after logging the field.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);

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

private:
    void _Switch(TGameLogicManager& logic);
    void _PlaceArrow();
};
