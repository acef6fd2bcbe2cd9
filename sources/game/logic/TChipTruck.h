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
class TNode;
class TSkeleton;
struct TAnimation;

struct TChipTruck
{
    static constexpr uint16_t TypeId = 169;

    static TClassDescription& GetDescription();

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
};
