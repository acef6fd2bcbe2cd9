#pragma once
// TLifter (class type 162): the front-loader tractor, machine 3; its vehicle
// is "TractorLifter". A level without a lifter leaves the game logic's
// default record in place, whose initialized is 0.

#include "game/logic/TTractorGear.h"

#include <cstdint>

class TClassDescription;
class TDynamicsJoint;
class TGameLogicManager;
class TGameSaveContext;
class TNode;
class TSkeleton;

struct TLifter
{
    static constexpr uint16_t TypeId = 162;

    // The arm's angle in degrees moves by this much per control step,
    // between these.
    static constexpr float ArmStep = 0.5f;
    static constexpr float ArmLow = -80.0f;
    static constexpr float ArmHigh = 10.0f;
    // In the lifter's tutorial a log this close to the operator, or to the
    // truck's trailer, brings the next page.
    static constexpr float OperatorHintReach = 15.0f;
    static constexpr float TrailerHintReach = 20.0f;
    // A log whose axis passes this close to the middle between the grab's
    // jaws is in the grab.
    static constexpr float GrabReach = 0.8f;

    static TClassDescription& GetDescription();

    bool IsInitialized() const { return initialized != 0; }
    // The frame's step: the input record's edges, its packing while the
    // lifter is driven here, and the record applied to the tractor.
    void Input(TGameLogicManager& logic);
    // The driver's controls read from the input record: the arm, the grab
    // and the tutorial's hints. Each call moves the arm by one step,
    // whatever the frame time.
    void Control(TGameLogicManager& logic);
    // 1 on, 0 off, -1 toggles the tractor's steering auto-centre.
    void SetAutoCenter(TGameLogicManager& logic, int state);

    // The "lifter" chunk's payload: 0, or 1 after logging the field. A
    // stored arm angle outside its range (or not finite) is brought into
    // it, logged.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);

    int32_t initialized = 0;
    TSkeleton* pLifterSkeleton = nullptr;
    // The grab.
    TDynamicsJoint* joint1 = nullptr;
    TDynamicsJoint* joint2 = nullptr;
    // The arm.
    TDynamicsJoint* pHand = nullptr;
    // Arm angle in degrees, -80 .. 10.
    float rotation = 0.0f;
    TNode* pSpotLight = nullptr;
    // The operator's place.
    TNode* pPlayer = nullptr;
    // Its tool is the grab.
    TTractorGear gear;

private:
    void _Hints(TGameLogicManager& logic);
    // Whether a log lies between the grab's jaws.
    bool _LogInGrab(TGameLogicManager& logic);
};
