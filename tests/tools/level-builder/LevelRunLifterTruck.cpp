// What a level's lifter and truck hold right after the level's load.
#include "LevelRun.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <string>

namespace {

// Looks up the lifter's and the truck's nodes by name, then checks that the machine records,
// vehicles, joints and curves point at those same parts. Names are compared where only the node is
// known, and pointers where two owners must share one object. Apart from asking the truck for its
// delivery point and measuring the lifter's drawn parts, it only reads state and copies it into
// the note. The managers and both machine records must exist before the call.
bool Named(const TNode* node, const char* name)
{
    return node && std::string(node->name.asChar()) == name;
}

// A missing vehicle counts 0, the same as a vehicle whose sound slots are all empty.
int SoundsOf(const TVehicle* vehicle)
{
    int count = 0;
    if (vehicle)
        for (TGameSound* sound : vehicle->sound.aSound)
            count += sound != nullptr;
    return count;
}

} // namespace

void NoteLifterAndTruck(TLifterTruckNote& note)
{
    const char* const parts[] = {"TractorLifter",       "Lifter_spotLight",       "Lifter_player",
                                 "LifterExhaustParticles", "Lifter_Hand_D6",      "Lifter_Hinge_Joint1",
                                 "Lifter_Hinge_Joint2", "Truck",                  "Truck_player",
                                 "TruckExhaustParticles1", "TruckExhaustParticles2", "Path1",
                                 "Path2",               "Arrow_Lens_Flare"};
    // Every name gets an entry in both maps, so a missing node reads as false in each, while a
    // disabled one is false only in the second.
    for (const char* name : parts)
    {
        TNode* node = g_NodeManager->FindNode(TName(name));
        note.nodes[name] = node != nullptr;
        note.nodesEnabled[name] = node && node->IsEnabled();
    }
    TGameLogicManager& logic = *g_GameLogicManager;
    const TLifter& lifter = *logic.GetLifter();
    const TTruckAutopilot& truck = *logic.GetTruck();
    note.lifterInitialized = lifter.IsInitialized();
    note.truckInitialized = truck.IsInitialized();
    // A joint is recognised by the name of the node it sits on, and a missing joint fails the
    // test.
    const auto jointOn = [](TDynamicsJoint* joint, const char* name) { return joint && Named(joint->pNode, name); };
    note.lifterRecordPointsAtItsParts =
        jointOn(lifter.pHand, "Lifter_Hand_D6") && jointOn(lifter.joint1, "Lifter_Hinge_Joint1") &&
        jointOn(lifter.joint2, "Lifter_Hinge_Joint2") && Named(lifter.pSpotLight, "Lifter_spotLight") &&
        Named(lifter.pPlayer, "Lifter_player") && Named(lifter.gear.pExhaustParticle, "LifterExhaustParticles");
    // Kinds and states are listed in the order hand, first hinge, second hinge, with -1 holding
    // the place of a missing joint.
    for (TDynamicsJoint* joint : {lifter.pHand, lifter.joint1, lifter.joint2})
    {
        note.lifterJointKinds.push_back(joint ? joint->GetKind() : -1);
        note.lifterJointStates.push_back(joint ? joint->GetState() : -1);
    }
    // Both flags are checked, so a grab with open and close set at once does not count as open.
    note.grabOpen = lifter.gear.open == 1 && lifter.gear.close == 0;
    // The hand's second body is the arm, each hinge's first its jaw.
    for (TDynamicsBody* part : {lifter.pHand ? lifter.pHand->GetBodyB() : nullptr,
                                lifter.joint1 ? lifter.joint1->GetBodyA() : nullptr,
                                lifter.joint2 ? lifter.joint2->GetBodyA() : nullptr})
        if (part && part->pNode)
            note.partDrawnMiss[part->pNode->name.asChar()] = DrawnBoxMiss(*part);
    if (lifter.pLifterSkeleton && lifter.pLifterSkeleton->pSkeletonData)
        note.lifterSkeleton = lifter.pLifterSkeleton->pSkeletonData->name.asChar();

    const int truckIndex = g_VehicleManager->FindVehicle(TName("Truck"));
    TVehicle* vehicle = truckIndex >= 0 ? g_VehicleManager->GetVehicle(truckIndex) : nullptr;
    // The truck must share its vehicle and main body with the vehicle manager's entry by pointer;
    // an equal copy would not do.
    note.truckRecordPointsAtItsParts = vehicle && truck.pVehicle == vehicle && truck.pBody == vehicle->pBody &&
                                       Named(truck.curve1, "Path1") && Named(truck.curve2, "Path2") &&
                                       Named(truck.pArrow, "Arrow_Lens_Flare") &&
                                       Named(truck.pPlayer, "Truck_player") &&
                                       Named(truck.pExhaustParticle1, "TruckExhaustParticles1") &&
                                       Named(truck.pExhaustParticle2, "TruckExhaustParticles2");
    // The null test keeps a missing trailer from matching a missing secondary body.
    note.trailerIsSecondaryBody = vehicle && truck.pTrailerBody && truck.pTrailerBody == vehicle->pSecondaryBody;
    TVector end;
    // The coordinates are copied whatever this returns, so they are to be read together with this
    // flag.
    note.hasDeliveryPoint = truck.DeliveryPoint(end);
    note.deliveryPoint[0] = end.x;
    note.deliveryPoint[1] = end.y;
    note.deliveryPoint[2] = end.z;
    // The start point is read as three floats in a row from x, so k = 1 gives y and k = 2 gives z.
    // This relies on the point's layout and on the curve having at least one point. Without a
    // curve the note's values stay as they were.
    if (const TCurve* first = TTruckAutopilot::PathCurve(truck.curve1))
        for (int k = 0; k < 3; ++k)
            note.pathOneStart[k] = (&first->points[0].x)[k];
    // An active curve is required first, or two null curves would pass as a match.
    note.activeOnPathOne = truck.activecurve && truck.activecurve == truck.curve1;
    note.truckSounds = SoundsOf(vehicle);

    const int lifterIndex = g_VehicleManager->FindVehicle(TName("TractorLifter"));
    TVehicle* tractor = lifterIndex >= 0 ? g_VehicleManager->GetVehicle(lifterIndex) : nullptr;
    note.lifterSounds = SoundsOf(tractor);
    const TGameVehicle* lifterRecord = logic.GetMachineRecord(TGameLogicManager::MachineLifter);
    const TGameVehicle* truckRecord = logic.GetMachineRecord(TGameLogicManager::MachineTruck);
    // Each record must point at both the logic's machine and the manager's vehicle, so one missing
    // vehicle makes the whole result false.
    note.syncRecordsHoldTheirMachines = tractor && vehicle && lifterRecord && lifterRecord->pLifter == &lifter &&
                                        lifterRecord->pGameVehicle == tractor && truckRecord &&
                                        truckRecord->pTruck == &truck && truckRecord->pGameVehicle == vehicle;
    note.orbitCameras = logic.GetOrbitCameraCount();
    // The camera is tested for null after the lookup, and the note keeps its earlier value if
    // there is none. Main here means camera 0, so the count is checked before that one is fetched.
    if (TOrbitCamera* orbit = logic.GetOrbitCamera(logic.FindOrbitCamera(TName("Lifter_Orbit_Camera"))))
        note.lifterOrbitIsMain = orbit->pCamera && g_CameraManager->GetCameraCount() > 0 &&
                                 orbit->pCamera == g_CameraManager->GetCamera(0);
}
