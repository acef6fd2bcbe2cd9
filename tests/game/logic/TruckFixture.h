#pragma once
// The log truck over a physics scene of the test's own (the tree fixture's)
// in a running level: its body and its trailer's, each a box, its vehicle,
// "Path1" and "Path2" carrying linear curves as their user data (the
// delivery point at the end of "Path2"), the arrow, machine 5's sync record
// and the cutter's record; a camera and a profile let the game logic's
// update run. Trees and logs come from the tree fixture.
#include "TreeFixture.h"

#include "core/math/TCurve.h"
#include "game/logic/TCutter.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TTruckAutopilot.h"
#include "qgame/vehicles/TVehicle.h"

#include <cstring>
#include <vector>

class TruckTest : public PlayedTreeTest
{
protected:
    static constexpr int TruckMachine = TGameLogicManager::MachineTruck;
    // The delivery point, at the end of "Path2".
    static constexpr float EndZ = 100.0f;

    void SetUp() override
    {
        PlayedTreeTest::SetUp();
        logic->parameters.gametype = 0;

        body = &MakeBox(0, 1, 0, 1.0f);
        trailerBody = &MakeBox(0, 1, 8, 1.0f);
        vehicle.pBody = body;
        vehicle.pSecondaryBody = trailerBody;
        path1 = &MakeNode(0, 0, 0);
        path1->name = TName("Path1", 1);
        path2 = &MakeNode(0, 0, 10);
        path2->name = TName("Path2", 1);
        Carry(*path1, Line({TVector(0, 0, 0, 1), TVector(0, 0, 10, 1)}));
        Carry(*path2, Line({TVector(0, 0, 10, 1), TVector(0, 0, 50, 1), TVector(0, 0, EndZ, 1)}));
        arrow = &MakeNode(0, 50, 0);
        arrow->Enable(TNode::Off, TNode::Own);

        truck.initialized = 1;
        truck.curve1 = path1;
        truck.curve2 = path2;
        truck.activecurve = path1;
        truck.pBody = body;
        truck.pTrailerBody = trailerBody;
        truck.pVehicle = &vehicle;
        truck.pArrow = arrow;
        records[TruckMachine].pGameVehicle = &vehicle;
        records[TruckMachine].pTruck = &truck;
        logic->SetArray(TTruckAutopilot::TypeId, &truck, 1);
        logic->SetArray(TCutter::TypeId, &cutter, 1);
        logic->SetArray(TGameVehicle::TypeId, records, TruckMachine + 1);
        logic->parameters.machine = TruckMachine;
    }
    void TearDown() override
    {
        for (uint32_t type : {TTruckAutopilot::TypeId, TCutter::TypeId, TGameVehicle::TypeId})
            logic->SetArray(type, nullptr, 0);
        for (TNode* path : {path1, path2})
            path->userData.Attach(nullptr, 0);
        PlayedTreeTest::TearDown();
    }

    static TCurve Line(std::initializer_list<TVector> points)
    {
        TCurve curve{};
        curve.type = TCurve::Linear;
        for (const TVector& point : points)
            curve.points[curve.count++] = point;
        return curve;
    }
    // The curve as the node's user data: a whole curve record in its
    // 16-byte records, as the level builder stores it.
    void Carry(TNode& node, const TCurve& curve)
    {
        std::vector<TUserData>& records = userData.emplace_back((sizeof(TCurve) + 15) / 16);
        std::memcpy(static_cast<void*>(records.data()), &curve, sizeof(TCurve));
        node.userData.Attach(records.data(), static_cast<int>(records.size()));
        node.userDataWord = 1;
    }

    // Logs in play and trees lying, from the tree fixture's instances.
    void Level(int treeCount, int logCount)
    {
        TreesAndLogs(treeCount, logCount, 0);
        for (TTrunk& log : trunks)
        {
            log.Spawn();
            log.Release();
        }
    }
    static void Put(TDynamicsBody& moved, float x, float y, float z)
    {
        moved.pNode->SetWorldTransform(Translation(x, y, z), TName());
    }
    static TVector At(const TNode& node)
    {
        return TVector(node.worldMatrix.m[12], node.worldMatrix.m[13], node.worldMatrix.m[14], 1.0f);
    }

    TNxDynamicsBody* body = nullptr;
    TNxDynamicsBody* trailerBody = nullptr;
    TNode* path1 = nullptr;
    TNode* path2 = nullptr;
    TNode* arrow = nullptr;
    std::deque<std::vector<TUserData>> userData;
    TVehicle vehicle;
    TTruckAutopilot truck;
    TCutter cutter;
    TGameVehicle records[TruckMachine + 1];
};
