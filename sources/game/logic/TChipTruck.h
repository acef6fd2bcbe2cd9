#pragma once
// TChipTruck (class type 169): the chip truck and the chip factory, machine
// 8; its vehicle is "ChipTruck". Logs fed to the chip machine fill the
// parked truck, which empties at the factory. A level without a chip truck
// leaves the game logic's default record in place, whose initialized is 0.

#include "core/math/TMatrix.h"
#include "game/logic/TMachineControls.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TGameLogicManager;
class TGameSaveContext;
class TNode;
class TSkeleton;
struct TAnimation;

struct TChipTruck
{
    static constexpr uint16_t TypeId = 169;

    // The factory's states: idle, then door opening, container opening,
    // emptying, closing and the door closing again.
    enum TFactoryState : int32_t
    {
        fsIdle = 0,
        fsEnter = 1,
        fsDoorOpening = 2,
        fsContainerOpening = 3,
        fsEmptying = 4,
        fsEmptied = 5,
        fsContainerClosing = 6,
        fsDoorClosing = 7,
        fsLeave = 8,
    };
    // The chip machine's states: idle, the container opening, open,
    // chipping, and closing once full.
    enum TMachineState : int32_t
    {
        cmsIdle = 0,
        cmsOpen = 1,
        cmsOpening = 2,
        cmsChipping = 3,
        cmsFull = 4,
    };

    // The truck's locator this close to a target locator stands there, its
    // z axis within the angle (degrees) of the factory's or the machine's.
    static constexpr float ParkReach = 0.5f;
    static constexpr float FactoryAngle = 45.0f;
    static constexpr float MachineAngle = 20.0f;
    // A log whose body comes this close to the trunk locator is chipped.
    static constexpr float TrunkReach = 1.0f;
    static constexpr int32_t ContentPerLog = 25;
    static constexpr int32_t FullLoad = 100;
    // Seconds a load takes to empty at the factory, and of work per unit
    // of fill at the machine.
    static constexpr float EmptyingTime = 10.0f;
    static constexpr float SecondsPerUnit = 1.0f;

    static TClassDescription& GetDescription();

    bool IsInitialized() const { return initialized != 0; }
    int GetFill() const { return fill; }
    // The "action" key does nothing for the chip truck.
    void OnAction(TGameLogicManager& logic) { (void)logic; }
    // The frame's step: the input record's edges, its packing while the
    // truck is driven here, and the record applied to the vehicle.
    void Input(TGameLogicManager& logic);
    // The machine's idle sound, both state machines and the log intake.
    void Update(TGameLogicManager& logic, float dt);

    // The "chiptruck" chunk's payload: 0, or 1 after logging the field. A
    // state outside its table loads as idle, logged; the fill and the
    // machine's content are brought into their ranges.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);
    // The payload inside machine record 8: both state flags, the fill, the
    // content and the distance to the machine, and the bodies' pose unless
    // both sequences run. The reader blends that pose over dt.
    int OnSaveSync(TGameSaveContext& context);
    int OnLoadSync(TGameSaveContext& context, float dt);

    int32_t initialized = 0;
    // 0..8, 0 idle.
    int32_t FactoryState = 0;
    // 0..4, 0 idle.
    int32_t MachineState = 0;
    // The truck's reference point.
    TNode* pChipTruckLocator = nullptr;
    TNode* pWoodChipFactoryLocator = nullptr;
    // The trailer container and its door.
    TSkeleton* pChipTruckSkeleton = nullptr;
    TAnimation* pChipTruckDoorAni = nullptr;
    // The chip pile in the trailer; its time shows the fill.
    TSkeleton* pChipPileSkeleton = nullptr;
    TAnimation* pChipPileAni = nullptr;
    // The dumping particles at the factory.
    TNode* pChipFactorySmoke = nullptr;
    TDynamicsBody* pBody = nullptr;
    TDynamicsBody* pTrailerBody = nullptr;
    // The factory door.
    TSkeleton* pChipFactorySkeleton = nullptr;
    TAnimation* pChipFactoryDoorAni = nullptr;
    TNode* pPlayer = nullptr;
    TNode* pParticles = nullptr;
    TNode* pExhaustParticle1 = nullptr;
    TNode* pExhaustParticle2 = nullptr;
    // Where the truck parks under the machine, and where logs are fed.
    TNode* pChipMachineLocator = nullptr;
    TNode* pChipMachineTrunkLocator = nullptr;
    // The chips falling into the trailer.
    TNode* pChipMachineEffect = nullptr;
    TMachineControls controls;
    // Chips in the trailer, 0 .. 100.
    int32_t fill = 0;
    // Wood waiting in the chip machine, 25 per log.
    int32_t machinecontent = 0;
    int32_t machinework = 0;
    // Both bodies' world matrices relative to the factory locator while
    // unloading.
    TMatrix p1 = TMatrix(1.0f);
    TMatrix p2 = TMatrix(1.0f);
    float openwaittimer = 0.0f;
    float machinetimer = 0.0f;
    float machinedistance = 0.0f;

private:
    // The truck locator within reach of the target and turned less than
    // the angle from it; the distance in distance.
    bool _IsParkedAt(const TNode* target, float angle, float& distance) const;
    void _StepFactory(TGameLogicManager& logic, float dt);
    void _StepMachine(float dt);
    void _TakeLogs(TGameLogicManager& logic);
    // Both bodies at p1 and p2 in the factory locator's frame.
    void _Hold();
    void _SetBodiesDynamic(int dynamic);
    // The chips stop falling, the machine falls silent and stops work.
    void _StopChipping();
    // The bodies' pose in the sync payload: the tree under the truck's body.
    TNode* _BodyRoot() const;
};
