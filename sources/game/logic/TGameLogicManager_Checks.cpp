// The check of a loaded level's machines: an initialised machine that lacks
// a part its steps use would reach it unguarded, so it is treated as absent
// (initialized 0) with an error line naming the machine and the part.
#include "game/logic/TGameLogicManager.h"

#include "core/system/TSystemLog.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// One pointer member of a record: the text for the log line and the byte offset at which the
// pointer lies.
struct TRequiredPart
{
    const char* name;
    size_t offset;
};

// The first part of the list that the record's pointer words leave null.
const char* MissingPart(const void* record, std::initializer_list<TRequiredPart> parts)
{
    // List order decides which part is named when several are missing, as the search stops at the
    // first null.
    for (const TRequiredPart& part : parts)
    {
        const void* pointer = nullptr;
        // Copying the bytes reads the pointer whatever type it points to. The offset must belong
        // to a pointer member: a narrower field would pull in its neighbour's bytes, and a
        // non-zero result would pass as present.
        std::memcpy(&pointer, static_cast<const uint8_t*>(record) + part.offset, sizeof(pointer));
        if (!pointer)
            return part.name;
    }
    return nullptr;
}

bool HasVehicle(const char* name)
{
    // Without a vehicle manager the answer is false, so each initialised machine that is checked
    // by vehicle name becomes absent.
    return g_VehicleManager && g_VehicleManager->FindVehicle(TName(name)) >= 0;
}

// Clears initialized when a part is missing: the vehicle of that name
// (none when null) first, then the listed pointers.
void Require(int32_t& initialized, const char* machine, const void* record, const char* vehicle,
             std::initializer_list<TRequiredPart> parts)
{
    // A record that is already absent, such as a default one, is left alone and logs nothing.
    if (!initialized)
        return;
    // Holds a single reason, as the vehicle is tried first and the parts only when it is found. A
    // longer text is cut to 63 characters by snprintf.
    char missing[64] = {};
    if (vehicle && !HasVehicle(vehicle))
        std::snprintf(missing, sizeof(missing), "vehicle '%s'", vehicle);
    else if (const char* part = MissingPart(record, parts))
        std::snprintf(missing, sizeof(missing), "%s", part);
    else
        return;
    LOG_ERROR("TGameLogicManager::OnClusterLoad(): error: ", "%s lacks %s: treated as absent", machine, missing);
    // The reference leads to the record's own field, so this is what marks the machine absent. Its
    // pointers keep their values, which means other code has to test initialized before using
    // them.
    initialized = 0;
}

// Builds the log name and the offset from the same token, so the two cannot drift apart. The
// warning about offsetof on classes that are not standard layout is switched off above for this
// use.
#define PART(Type, field) TRequiredPart{#field, offsetof(Type, field)}

} // namespace

void TGameLogicManager::_CheckMachines()
{
    // Taking record 0 without a count check relies on the rule that each single machine always has
    // a record, even in a level without one.
    TCutter& cutter = *GetCutter();
    Require(cutter.initialized, "TCutter", &cutter, "Cutter",
            {PART(TCutter, pCutterLocator), PART(TCutter, pCutterSkeleton), PART(TCutter, pAniCutting),
             PART(TCutter, pSpotLight), PART(TCutter, pPlayer), PART(TCutter, pExhaustParticle)});

    TFeller& feller = *GetFeller();
    Require(feller.initialized, "TFeller", &feller, "Feller_Vehicle",
            {PART(TFeller, pFellerSkeleton), PART(TFeller, pAniOpen), PART(TFeller, pAniClose),
             PART(TFeller, pFellerLocator), PART(TFeller, pFellerTreeLocator), PART(TFeller, smallheadlocator),
             PART(TFeller, bigheadlocator), PART(TFeller, pTreeNode), PART(TFeller, pTreeNodeExtended),
             PART(TFeller, pSpotLight), PART(TFeller, pPlayer), PART(TFeller, pExhaustParticle)});

    TPuller& puller = *GetPuller();
    Require(puller.initialized, "TPuller", &puller, "TruckPuller",
            {PART(TPuller, pRopeJoint), PART(TPuller, joint1), PART(TPuller, joint2), PART(TPuller, pLockJointNode),
             PART(TPuller, pPlayer)});

    TLifter& lifter = *GetLifter();
    // If pHand and pPlayer are both null, the log reads "TLifter lacks pHand: treated as absent"
    // and pPlayer goes unmentioned until pHand is there.
    Require(lifter.initialized, "TLifter", &lifter, "TractorLifter",
            {PART(TLifter, joint1), PART(TLifter, joint2), PART(TLifter, pHand), PART(TLifter, pPlayer)});

    TTruckAutopilot& truck = *GetTruck();
    // No vehicle name is passed, so the vehicle manager is not asked; the record's own pVehicle is
    // checked as a part instead.
    Require(truck.initialized, "TTruckAutopilot", &truck, nullptr,
            {PART(TTruckAutopilot, pVehicle), PART(TTruckAutopilot, pBody), PART(TTruckAutopilot, pTrailerBody),
             PART(TTruckAutopilot, curve1), PART(TTruckAutopilot, curve2), PART(TTruckAutopilot, pArrow)});

    TChipTruck& chipTruck = *GetChipTruck();
    Require(chipTruck.initialized, "TChipTruck", &chipTruck, "ChipTruck",
            {PART(TChipTruck, pBody), PART(TChipTruck, pTrailerBody), PART(TChipTruck, pChipTruckLocator),
             PART(TChipTruck, pWoodChipFactoryLocator), PART(TChipTruck, pChipMachineLocator),
             PART(TChipTruck, pChipMachineTrunkLocator), PART(TChipTruck, pChipFactorySmoke),
             PART(TChipTruck, pChipTruckSkeleton), PART(TChipTruck, pChipTruckDoorAni),
             PART(TChipTruck, pChipPileSkeleton), PART(TChipTruck, pChipPileAni),
             PART(TChipTruck, pChipFactorySkeleton), PART(TChipTruck, pChipFactoryDoorAni)});

    // Players are an array of any length, so each is judged alone: one incomplete record does not
    // affect the others, and an empty array checks nothing. The index in the name tells them apart
    // in the log, and 32 characters hold it for any int.
    for (int i = 0; i < players.Count(); ++i)
    {
        char machine[32];
        std::snprintf(machine, sizeof(machine), "TFPPlayer %d", i);
        Require(players[i].initialized, machine, &players[i], nullptr,
                {PART(TFPPlayer, pBody), PART(TFPPlayer, pCamera), PART(TFPPlayer, pMotorkaNode),
                 PART(TFPPlayer, pRayLineLocator), PART(TFPPlayer, pOrbitCamera)});
    }
}
