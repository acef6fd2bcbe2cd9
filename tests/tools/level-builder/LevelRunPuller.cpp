// What a level's puller, and the machines beside it, hold right after the
// level's load.
#include "LevelRun.h"

#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsJoint.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <string>

// Fills the note's puller part in three passes: the scene nodes by name, then the puller's record
// with its joints, then its vehicle and orbit camera. A vehicle or camera that is not found leaves
// its fields as the caller set them, so the note's starting values must read as a failure.
void NotePuller(TPullerNote& trip)
{
    const char* const parts[] = {"TruckPuller",         "Puller_spotLight",    "Puller_player",
                                 "PullerExhaustParticles", "Puller_D6_Joint",  "Puller_Hinge_Joint1",
                                 "Puller_Hinge_Joint2", "Lifter_Fixed_Joint"};
    for (const char* name : parts)
    {
        TNode* node = g_NodeManager->FindNode(TName(name));
        // A missing node is false in both maps; true here and false in the next means it stands in
        // the scene but is disabled.
        trip.pullerNodes[name] = node != nullptr;
        trip.pullerNodesEnabled[name] = node && node->IsEnabled();
    }
    const TPuller& puller = *g_GameLogicManager->GetPuller();
    trip.pullerInitialized = puller.initialized != 0;
    // A null node matches no name. The std::string makes this a comparison of text and not of
    // pointers.
    const auto is = [](const TNode* node, const char* name) {
        return node && std::string(node->name.asChar()) == name;
    };
    const auto jointOn = [&](TDynamicsJoint* joint, const char* name) { return joint && is(joint->pNode, name); };
    // The pointers in the puller's record are checked by the names of the nodes they lead to, so a
    // pointer to the wrong joint fails just as a null one does.
    trip.pullerRecordPointsAtItsParts =
        jointOn(puller.pRopeJoint, "Puller_D6_Joint") && jointOn(puller.joint1, "Puller_Hinge_Joint1") &&
        jointOn(puller.joint2, "Puller_Hinge_Joint2") && is(puller.pLockJointNode, "Lifter_Fixed_Joint") &&
        is(puller.pSpotLight, "Puller_spotLight") && is(puller.pPlayer, "Puller_player") &&
        is(puller.gear.pExhaustParticle, "PullerExhaustParticles");
    // The record holds the lock's node and not its joint, so the joint is fetched from the node.
    TNode* lockNode = g_NodeManager->FindNode(TName("Lifter_Fixed_Joint"));
    TDynamicsJoint* lock = lockNode ? static_cast<TDynamicsJoint*>(lockNode->FindObject(TName("TDynamicsJoint")))
                                    : nullptr;
    // Kinds and states are pushed in this order: rope, first hinge, second hinge, lock. A missing
    // joint pushes -1 to both lists, which keeps the later entries at their places.
    for (TDynamicsJoint* joint : {puller.pRopeJoint, puller.joint1, puller.joint2, lock})
    {
        trip.pullerJointKinds.push_back(joint ? joint->GetKind() : -1);
        trip.pullerJointStates.push_back(joint ? joint->GetState() : -1);
    }
    trip.pullerJawsOpen = puller.gear.open == 1 && puller.gear.close == 0;
    const int index = g_VehicleManager->FindVehicle(TName("TruckPuller"));
    // The index is negative when there is no such vehicle, so it is tested before the lookup.
    if (TVehicle* vehicle = index >= 0 ? g_VehicleManager->GetVehicle(index) : nullptr)
    {
        trip.pullerWheels = vehicle->wheelCount;
        for (TGameSound* sound : vehicle->sound.aSound)
            trip.pullerSounds += sound != nullptr;
        trip.pullerHandbrakeLatched = (vehicle->attribute & TVehicle::HandbrakeLatched) != 0;
        const TGameVehicle* record = g_GameLogicManager->GetMachineRecord(TGameLogicManager::MachinePuller);
        // The record must agree with the puller on three pointers: the puller itself, its vehicle
        // and its player.
        trip.syncRecordHoldsThePuller = record && record->pPuller == &puller && record->pGameVehicle == vehicle &&
                                        record->pPlayer == puller.pPlayer;
    }
    if (TOrbitCamera* orbit = g_GameLogicManager->GetOrbitCamera(
            g_GameLogicManager->FindOrbitCamera(TName("Puller_Orbit_Camera"))))
    {
        if (orbit->pNode && orbit->pNode->GetParent())
            trip.pullerOrbitPivotParent = orbit->pNode->GetParent()->name.asChar();
        // The main camera is the manager's camera 0; the count is tested first because the list
        // may be empty.
        trip.pullerOrbitIsMain = orbit->pCamera && g_CameraManager->GetCameraCount() > 0 &&
                                 orbit->pCamera == g_CameraManager->GetCamera(0);
    }
}

// Notes the feller and the puller side by side, with the state of the lifter and the truck.
void NoteMachines(TMachinesNote& note)
{
    TGameLogicManager& logic = *g_GameLogicManager;
    note.fellerInitialized = logic.GetFeller()->IsInitialized();
    note.pullerInitialized = logic.GetPuller()->IsInitialized();
    note.lifterInitialized = logic.GetLifter()->IsInitialized();
    note.truckInitialized = logic.GetTruck()->IsInitialized();
    note.vehicles = g_VehicleManager->GetVehicleCount();
    const int fellerIndex = g_VehicleManager->FindVehicle(TName("Feller_Vehicle"));
    const int pullerIndex = g_VehicleManager->FindVehicle(TName("TruckPuller"));
    TVehicle* feller = fellerIndex >= 0 ? g_VehicleManager->GetVehicle(fellerIndex) : nullptr;
    TVehicle* puller = pullerIndex >= 0 ? g_VehicleManager->GetVehicle(pullerIndex) : nullptr;
    const TGameVehicle* fellerRecord = logic.GetMachineRecord(TGameLogicManager::MachineFeller);
    const TGameVehicle* pullerRecord = logic.GetMachineRecord(TGameLogicManager::MachinePuller);
    // Comparing the two vehicles with each other catches both names leading to one vehicle, which
    // the records' own checks would let through.
    note.recordsHoldTheirOwnVehicles = feller && puller && feller != puller && fellerRecord &&
                                       fellerRecord->pGameVehicle == feller && pullerRecord &&
                                       pullerRecord->pGameVehicle == puller;
    // Without the vehicle the note keeps the value it came with.
    if (feller)
        note.fellerHandbrakeLatched = (feller->attribute & TVehicle::HandbrakeLatched) != 0;
    if (puller)
        note.pullerHandbrakeLatched = (puller->attribute & TVehicle::HandbrakeLatched) != 0;
    // The count gives the range for the indices below; a negative index means that the camera was
    // not found.
    note.orbitCameras = logic.GetOrbitCameraCount();
    note.pullerOrbit = logic.FindOrbitCamera(TName("Puller_Orbit_Camera"));
    note.fellerOrbit = logic.FindOrbitCamera(TName("Feller_Orbit_Camera"));
    note.lifterOrbit = logic.FindOrbitCamera(TName("Lifter_Orbit_Camera"));
    note.truckOrbit = logic.FindOrbitCamera(TName("Truck_Orbit_Camera"));
}
