#pragma once
// TPuller (class type 163): the rope-and-jaws tractor that drags lying
// trees, machine 1; its vehicle is "TruckPuller". A level without a puller
// leaves the game logic's default record in place, whose initialized is 0.

#include "game/logic/TTractorGear.h"

#include <cstdint>

class TClassDescription;
class TDynamicsJoint;
class TGameLogicManager;
class TGameSaveContext;
class TNode;

struct TPuller
{
    static constexpr uint16_t TypeId = 163;

    // The rope's drive position winds between these.
    static constexpr float RopeLow = -0.8f;
    static constexpr float RopeHigh = 0.15f;
    // A lying tree this close to the operator, and also this close to the
    // sawmill's entrance, brings the tutorial's next page.
    static constexpr float HintReach = 30.0f;
    static constexpr float EntranceHintReach = 50.0f;

    static TClassDescription& GetDescription();

    bool IsInitialized() const { return initialized != 0; }
    // The frame's step: the input record's edges, its packing while the
    // puller is driven here, and the record applied to the tractor.
    void Input(TGameLogicManager& logic);
    // The driver's controls read from the input record: the rope, the
    // lock's release, the jaws and the tutorial's hints. dt: the timer's
    // frame time.
    void Control(TGameLogicManager& logic, float dt);
    // 1 locks, 0 frees, -1 toggles by the lock node's shown state; the
    // lock sound plays on every change.
    void SetJointLock(TGameLogicManager& logic, int state);
    // 1 on, 0 off, -1 toggles the tractor's steering auto-centre.
    void SetAutoCenter(TGameLogicManager& logic, int state);

    // The "puller" chunk's payload: 0, or 1 after logging the field. A
    // stored rope position outside its range (or not finite) is brought
    // into it, logged.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);

    int32_t initialized = 0;
    // Its drive position winds the arm.
    TDynamicsJoint* pRopeJoint = nullptr;
    // The jaws.
    TDynamicsJoint* joint1 = nullptr;
    TDynamicsJoint* joint2 = nullptr;
    // Rope drive position, -0.8 .. 0.15.
    float driveposition = 0.0f;
    TNode* pSpotLight = nullptr;
    // The operator's place.
    TNode* pPlayer = nullptr;
    // Carries the lock's fixed joint; shown means locked.
    TNode* pLockJointNode = nullptr;
    int32_t jointlocked = 0;
    // Its tool is the jaws.
    TTractorGear gear;

private:
    void _Hints(TGameLogicManager& logic);
};
