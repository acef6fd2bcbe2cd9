#pragma once
// The chip truck in a running level over a physics scene of the test's own
// (the tree fixture's, whose logs it chips): its body and its trailer's,
// each a box; the truck's locator on the trailer's node; the factory's and
// the chip machine's locators as plain nodes (the factory at z = -30, the
// machine at the origin), the dump and falling-chips nodes with recording
// particle systems, the three animations without data (the test ends
// them), its vehicle and machine 8's sync record. A camera and a profile
// let the game logic's update run.
#include "MachineChoiceFixture.h"
#include "TreeFixture.h"

#include "engine/render/animation/TAnimation.h"
#include "game/logic/TChipTruck.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicle.h"

#include <cmath>

class ChipTruckTest : public PlayedTreeTest
{
protected:
    static constexpr int Machine = TGameLogicManager::MachineChipTruck;
    static constexpr float FactoryZ = -30.0f;

    void SetUp() override
    {
        PlayedTreeTest::SetUp();
        logic->parameters.gametype = 0;
        body = &MakeBox(0, 1, -5, 1.0f);
        trailerBody = &MakeBox(0, 1, 0, 1.0f);
        truckLocator = &MakeNode(0, 0, 0);
        truckLocator->SetParent(trailerBody->pNode);
        truckLocator->SetLocalTransform(Translation(0, -1, 0), TName());
        factoryLocator = &MakeNode(0, 0, FactoryZ);
        machineLocator = &MakeNode(0, 0, 0);
        trunkLocator = &MakeNode(-4, 0.5f, 1);
        dumpNode = &Carrying(MakeNode(0, 2, FactoryZ), dump);
        chipsNode = &Carrying(MakeNode(0, 3, 0), chips);

        chipTruck.initialized = 1;
        chipTruck.pChipTruckLocator = truckLocator;
        chipTruck.pWoodChipFactoryLocator = factoryLocator;
        chipTruck.pChipMachineLocator = machineLocator;
        chipTruck.pChipMachineTrunkLocator = trunkLocator;
        chipTruck.pChipFactorySmoke = dumpNode;
        chipTruck.pChipMachineEffect = chipsNode;
        chipTruck.pBody = body;
        chipTruck.pTrailerBody = trailerBody;
        chipTruck.pChipTruckDoorAni = &container;
        chipTruck.pChipPileAni = &pile;
        chipTruck.pChipFactoryDoorAni = &door;
        vehicle.pBody = body;
        vehicle.pSecondaryBody = trailerBody;
        records[Machine].pGameVehicle = &vehicle;
        records[Machine].pChipTruck = &chipTruck;
        logic->SetArray(TChipTruck::TypeId, &chipTruck, 1);
        logic->SetArray(TGameVehicle::TypeId, records, Machine + 1);
        logic->parameters.machine = Machine;
    }
    void TearDown() override
    {
        for (uint32_t type : {TChipTruck::TypeId, TGameVehicle::TypeId})
            logic->SetArray(type, nullptr, 0);
        dumpNode->objectCount = 0;
        chipsNode->objectCount = 0;
        PlayedTreeTest::TearDown();
    }

    // The system on the node, placed directly: attaching through the node
    // needs a running manager system.
    static TNode& Carrying(TNode& node, TTestExhaust& system)
    {
        node.flags &= ~TNode::FlagDeferred;
        node.aObject[0] = &system;
        node.objectCount = 1;
        system.pNode = &node;
        return node;
    }
    // The trailer's body at (x, 1, z), turned by yaw degrees about the
    // vertical: the truck's locator a metre below it.
    void PlaceTrailer(float x, float z, float yaw = 0.0f)
    {
        TMatrix at(1.0f);
        at.SetRotationY(yaw);
        at.m[12] = x;
        at.m[13] = 1.0f;
        at.m[14] = z;
        trailerBody->pNode->SetWorldTransform(at, TName());
    }
    // Parked under the machine, or in the factory.
    void UnderTheMachine() { PlaceTrailer(0, 0); }
    void InTheFactory() { PlaceTrailer(0, FactoryZ); }

    void Step(float dt = 0.1f) { chipTruck.Update(*logic, dt); }
    // Steps until the condition holds, at most count times; whether it
    // held.
    template <class Condition>
    bool StepUntil(Condition done, int count = 1000, float dt = 0.1f)
    {
        for (int i = 0; i < count && !done(); ++i)
            Step(dt);
        return done();
    }
    // The logs of the pool in play, the first one's body at the distance
    // from the trunk locator along x.
    void LogsInPlay(int count)
    {
        TreesAndLogs(0, count, 0);
        for (TTrunk& log : trunks)
        {
            log.Spawn();
            log.Release();
        }
    }
    void PutLog(int index, float distance)
    {
        logBodies[index]->pNode->SetWorldTransform(Translation(-4 + distance, 0.5f, 1), TName());
    }
    static TVector At(const TNode& node)
    {
        return TVector(node.worldMatrix.m[12], node.worldMatrix.m[13], node.worldMatrix.m[14], 1.0f);
    }

    TNxDynamicsBody* body = nullptr;
    TNxDynamicsBody* trailerBody = nullptr;
    TNode* truckLocator = nullptr;
    TNode* factoryLocator = nullptr;
    TNode* machineLocator = nullptr;
    TNode* trunkLocator = nullptr;
    TNode* dumpNode = nullptr;
    TNode* chipsNode = nullptr;
    TTestExhaust dump;
    TTestExhaust chips;
    TAnimation container;
    TAnimation pile;
    TAnimation door;
    TVehicle vehicle;
    TChipTruck chipTruck;
    TGameVehicle records[Machine + 1];
};
