/*
 * Builds a small machine level in memory for tests of the vehicle sync record, with helpers that
 * turn a record into bytes and back. SetUp fills the physics scene first, then points the records
 * at the fixture's own vehicle, cutter and figure nodes, and last hands the arrays to the game
 * logic manager by type. A test writes a record with Written(), feeds bytes to Read() and compares
 * poses through Dynamics(). The manager is given pointers into the fixture itself, so TearDown
 * takes the arrays back before the base fixture goes down.
 */
#pragma once
// Machine sync records over trees in a physics scene (TreeFixture.h): the
// level's nine records with their sync indices, the cutter's vehicle with a
// chassis body on two wheels and an arm body (its body tree), the feller and
// the lifter present, three trees, and each record's figure nodes. Records
// go through sync streams over memory.
#include "GameLogicFixture.h"
#include "SyncRecordStreams.h"
#include "TreeFixture.h"

#include "ageia/TNxDynamicsBody.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/TGameVehicle.h"
#include "network/sync/TSyncStream.h"
#include "qgame/vehicles/TVehicle.h"

#include <gtest/gtest.h>

#include <string>

class MachineSyncTest : public TreeTest
{
protected:
    static constexpr int RecordCount = 9;
    static constexpr int Cutter = TGameLogicManager::MachineCutter;

    void SetUp() override
    {
        TreeTest::SetUp();
        TNode& root = MakeNode(0, 1, 10);
        chassis = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&root));
        chassis->__CreateGeometry(&root, TDynamicsGeometry::KindBox)->SetSize(TVector(1, 0.25f, 2, 1));
        for (int i = 0; i < 2; ++i)
        {
            // The hubs stand at x -0.9 and 0.9. Their wheels are geometries of the chassis, not
            // bodies of their own, so the tree has two bodies: the chassis and the arm.
            TNode& hub = MakeNode(i ? 0.9f : -0.9f, 0, 1.5f);
            hub.SetParent(&root);
            chassis->__CreateGeometry(&hub, TDynamicsGeometry::KindWheel)->SetSize(TVector(0.4f, 0.3f, 0, 1));
        }
        TNode& armNode = MakeNode(0, 3, 0);
        armNode.SetParent(&root);
        arm = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&armNode));
        arm->__CreateGeometry(&armNode, TDynamicsGeometry::KindBox)->SetSize(TVector(0.2f, 0.2f, 0.2f, 1));
        // Runs once both bodies have their geometry; a shape added after it would miss this load
        // step.
        dynamics->OnClusterLoad();
        bodyRoot = &root;
        vehicle.pBody = chassis;

        for (int i = 0; i < RecordCount; ++i)
        {
            records[i].syncIndex = i;
            figures[i].Attach();
            records[i].pSpotLight = &figures[i].spotLight;
            records[i].pPlayer = &figures[i].player;
            records[i].pExhaustParticle = &figures[i].exhaustNodes[0];
            records[i].pExhaustParticle2 = &figures[i].exhaustNodes[1];
        }
        // The cutter's record alone gets a vehicle and a machine pointer; the other eight get just
        // their index and figure nodes.
        records[Cutter].pGameVehicle = &vehicle;
        records[Cutter].pCutter = &cutter;
        cutter.initialized = feller.initialized = lifter.initialized = 1;
        // The resize comes before trees.data() is handed out below, because growing the vector
        // later could move the trees and leave the manager with a stale pointer.
        trees.resize(3);
        logic->SetArray(TCutter::TypeId, &cutter, 1);
        logic->SetArray(TFeller::TypeId, &feller, 1);
        logic->SetArray(TLifter::TypeId, &lifter, 1);
        logic->SetArray(TTree::TypeId, trees.data(), 3);
        logic->SetArray(TGameVehicle::TypeId, records, RecordCount);
    }
    void TearDown() override
    {
        for (uint32_t type : {TCutter::TypeId, TFeller::TypeId, TLifter::TypeId, TTree::TypeId, TGameVehicle::TypeId})
            logic->SetArray(type, nullptr, 0);
        for (TTestFigure& figure : figures)
            figure.Detach();
        TreeTest::TearDown();
    }

    // A small capacity makes the writer run out of room at a chosen byte; result then carries its
    // answer.
    static std::string Written(TGameVehicle& record, int& result, int capacity = 1 << 16)
    {
        return GameLogicTesting::SyncWritten(record, result, capacity);
    }
    // Drops the writer's answer, so a test of failing writes needs the overload above.
    static std::string Written(TGameVehicle& record)
    {
        int result = 0;
        return Written(record, result);
    }
    static int Read(TGameVehicle& record, const std::string& bytes) { return GameLogicTesting::SyncRead(record, bytes); }
    // The body tree's pose as the record carries it.
    std::string Dynamics() const
    {
        GameLogicTesting::TBoundedStream stream(1 << 16);
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        EXPECT_EQ(_SaveDynamics(bodyRoot, context), 0);
        return stream.bytes;
    }
    static std::string VectorBytes(float x, float y, float z, float w)
    {
        using GameLogicTesting::FloatBytes;
        return FloatBytes(x) + FloatBytes(y) + FloatBytes(z) + FloatBytes(w);
    }

    TNode* bodyRoot = nullptr;
    TNxDynamicsBody* chassis = nullptr;
    TNxDynamicsBody* arm = nullptr;
    TVehicle vehicle;
    TCutter cutter;
    TFeller feller;
    TLifter lifter;
    TGameVehicle records[RecordCount];
    TTestFigure figures[RecordCount];
};
