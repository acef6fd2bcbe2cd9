// The log truck's delivery cycle in a running level (TruckFixture.h): the
// start, the hand-over to the driver with the arrow over the delivery
// point, the arrival that unloads, counts and puts the truck back, the
// timed level's last count of the trailer, the saved payload and a path
// without a curve.
#include "game/logic/TCrane.h"
#include "GameLogicFixture.h"
#include "TruckFixture.h"

#include "engine/input/TInputState.h"
#include "game/logic/TGameType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Drives the truck through its delivery cycle and checks the state after each step. Start sets the
// truck working with its lights on; the next Update moves activecurve from path1 to path2, ends
// the work and gives the vehicle to the driver. An Update that finds the body near the delivery
// point unloads, counts and returns the truck to path1 at once, and the following one waits for
// the driver again. Tests that repeat the cycle set activecurve themselves before each round. The
// save tests write and read the state at a point within this cycle.
TEST_F(TruckTest, StartSwitchesTheLightsOnAndLeavesTheVehicleToTheAutopilot)
{
    truck.Start();
    EXPECT_EQ(truck.working, 1);
    EXPECT_NE(vehicle.attribute & TVehicle::FrontLights, 0u);
    EXPECT_EQ(vehicle.manualControl, 0);
}

TEST_F(TruckTest, TheNextUpdateHandsTheTruckToItsDriverWithTheArrowOverTheDeliveryPoint)
{
    truck.Start();
    Put(*body, 3, 1, 2);
    // Filled with set bits beforehand, so the zero read for each record action below shows that
    // the hand-over clears the keys.
    std::fill(std::begin(records[TruckMachine].keys.words), std::end(records[TruckMachine].keys.words), 0x1249);
    truck.Update(*logic, 0.1f);
    EXPECT_EQ(truck.activecurve, path2);
    EXPECT_EQ(truck.working, 0);
    EXPECT_EQ(vehicle.manualControl, 1);
    EXPECT_EQ(vehicle.attribute & TVehicle::FrontLights, 0u);
    const TVector arrowAt = At(*arrow);
    EXPECT_FLOAT_EQ(arrowAt.x, 0.0f);
    EXPECT_FLOAT_EQ(arrowAt.y, TTruckAutopilot::ArrowHeight);
    EXPECT_FLOAT_EQ(arrowAt.z, EndZ);
    // The start position is where the truck stood.
    EXPECT_FLOAT_EQ(vehicle.startBodyPosition.m[12], 3.0f);
    for (int action = 0; action < TTruckAutopilot::RecordActionCount; ++action)
        EXPECT_EQ(TInputState::GetState(records[TruckMachine].keys.words, action), 0) << action;
}

TEST_F(TruckTest, TheTruckHandedToItsDriverWaitsWithItsHandbrakeLatched)
{
    // Parked as the level builds it; the vehicle's step while the
    // autopilot holds it keeps its lights only.
    vehicle.attribute |= TVehicle::Handbrake | TVehicle::HandbrakeLatched;
    vehicle.drivingParam.idleBrakeTorque = 20.0f;
    vehicle.drivingParam.handbrakeTorque = 1000.0f;
    truck.Start();
    vehicle.Update(0.1f, 1);
    // The step under the autopilot has dropped the latch, so the flags found after the hand-over
    // were set by it and are not left over from parking.
    ASSERT_EQ(vehicle.attribute & TVehicle::HandbrakeLatched, 0u);
    truck.Update(*logic, 0.1f);
    EXPECT_EQ(vehicle.manualControl, 1);
    EXPECT_EQ(vehicle.attribute & (TVehicle::Handbrake | TVehicle::HandbrakeLatched),
              TVehicle::Handbrake | TVehicle::HandbrakeLatched);
    // Its wheels are held by the handbrake from the driver's first step.
    vehicle.Update(0.1f, 1);
    EXPECT_FLOAT_EQ(vehicle.drivingParam.currentBrakeTorque, 1000.0f);
}

TEST_F(TruckTest, TheArrowShowsOnlyWhileTheTruckIsControlled)
{
    truck.Start();
    truck.Update(*logic, 0.1f);
    // The truck stands first and last in the list, so the arrow must hide and also come back.
    const std::pair<int, bool> cases[] = {{TruckMachine, true}, {TGameLogicManager::MachineCutter, false},
                                          {TGameLogicManager::MachineLifter, false}, {TruckMachine, true}};
    for (const auto& [machine, shown] : cases)
    {
        logic->parameters.machine = machine;
        truck.Update(*logic, 0.1f);
        EXPECT_EQ(arrow->IsEnabled(), shown) << machine;
    }
}

TEST_F(TruckTest, ArrivalUnloadsWhatLiesNearTheTrailerAndPutsTheTruckBackInTheSameFrame)
{
    // Two trees and three logs, told apart by their sideways distance from the trailer: the logs
    // at 0 and 25 and the tree at 20 are taken, the log at 31 and the tree at 40 stay.
    Level(2, 3);
    logic->parameters.gametype = 7;
    logic->parameters.targetlogs = 4;
    truck.Start();
    truck.Update(*logic, 0.1f);
    // The truck's body 10 short of the delivery point, the trailer 25
    // short; on the trailer, beside it on the ground, and too far.
    Put(*body, 0, 1, EndZ - 10);
    Put(*trailerBody, 0, 1, EndZ - 25);
    Put(*logBodies[0], 0, 2, EndZ - 25);
    Put(*logBodies[1], 25, 0.5f, EndZ - 25);
    Put(*logBodies[2], 31, 0.5f, EndZ - 25);
    Put(*lyingBodies[0], -20, 0.5f, EndZ - 25);
    Put(*lyingBodies[1], -40, 0.5f, EndZ - 25);
    truck.Update(*logic, 0.1f);

    EXPECT_EQ(logic->parameters.logcount, 2);
    EXPECT_EQ(logic->parameters.treecount, 1);
    EXPECT_EQ(trunks[0].active, 0);
    EXPECT_EQ(trunks[1].active, 0);
    EXPECT_EQ(trunks[2].active, 1);
    EXPECT_NE(trees[0].mpmessage & TTree::MessageRemoved, 0);
    EXPECT_EQ(trees[1].mpmessage & TTree::MessageRemoved, 0);
    EXPECT_FLOAT_EQ(At(*body->pNode).z, 0.0f);
    EXPECT_FLOAT_EQ(At(*trailerBody->pNode).z, 8.0f);
    EXPECT_EQ(truck.activecurve, path1);
    EXPECT_EQ(truck.working, 1);
    EXPECT_NE(vehicle.attribute & TVehicle::FrontLights, 0u);
    // Two logs short of the target: the tutorial's first page again.
    EXPECT_NE(std::find(menus.calls.begin(), menus.calls.end(), "ShowTutorialPage 5 1"), menus.calls.end());

    // The next update waits for the driver again, the arrow over the
    // delivery point.
    arrow->SetWorldTransform(Translation(0, 50, 0), TName());
    truck.Update(*logic, 0.1f);
    EXPECT_EQ(truck.activecurve, path2);
    EXPECT_FLOAT_EQ(At(*arrow).z, EndZ);
    EXPECT_FLOAT_EQ(At(*arrow).y, TTruckAutopilot::ArrowHeight);
}

TEST_F(TruckTest, ATreeItsGameTypeCountedAsItFellIsTakenAwayButNotCountedAgain)
{
    const std::pair<int32_t, int> cases[] = {{TGameType::Quantity, 1}, {TGameType::QuantityTrees, 0},
                                             {TGameType::TimedFeller, 0}};
    // One tree for each case, since a delivered tree is marked removed and cannot serve the next
    // one.
    Level(static_cast<int>(std::size(cases)), 1);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto [gametype, counted] = cases[i];
        logic->parameters.gametype = gametype;
        logic->parameters.treecount = 0;
        truck.activecurve = path1;
        truck.Start();
        truck.Update(*logic, 0.1f);
        Put(*body, 0, 1, EndZ - 10);
        Put(*trailerBody, 0, 1, EndZ - 25);
        Put(*lyingBodies[i], 0, 2, EndZ - 25);
        truck.Update(*logic, 0.1f);
        EXPECT_EQ(logic->parameters.treecount, counted) << gametype;
        EXPECT_NE(trees[i].mpmessage & TTree::MessageRemoved, 0) << gametype;
    }
}

TEST_F(TruckTest, ArrivalHandsThePlayerToTheCutterOrElseTheTruckCrane)
{
    const std::pair<int32_t, int> cases[] = {{1, TGameLogicManager::MachineCutter},
                                             {0, TGameLogicManager::MachineTruckCrane}};
    // The truck crane on the trailer.
    TCrane crane;
    // The record outlives this local crane, so the pointer is taken back at the end of the test.
    records[TGameLogicManager::MachineTruckCrane].pCrane = &crane;
    for (const auto& [hasCutter, handedTo] : cases)
    {
        cutter.initialized = hasCutter;
        // The arrival before has changed the machine, so each round puts the player back in the
        // truck.
        logic->parameters.machine = TruckMachine;
        truck.activecurve = path1;
        truck.Start();
        truck.Update(*logic, 0.1f);
        Put(*body, 0, 1, EndZ);
        truck.Update(*logic, 0.1f);
        EXPECT_EQ(logic->parameters.machine, handedTo) << hasCutter;
    }
    records[TGameLogicManager::MachineTruckCrane].pCrane = nullptr;
}

TEST_F(TruckTest, TheTruckArrivesByItsOwnBodyNotByTheTrailer)
{
    truck.Start();
    truck.Update(*logic, 0.1f);
    // The trailer stays 5 from the delivery point in both cases. With the body 16 short the truck
    // has not arrived, and with the body 14 past the point it has, so being beyond the point
    // counts as well and the trailer's nearness does not.
    const std::pair<float, bool> cases[] = {{EndZ - 16, false}, {EndZ + 14, true}};
    for (const auto& [z, arrives] : cases)
    {
        truck.activecurve = path2;
        truck.working = 0;
        Put(*body, 0, 0, z);
        Put(*trailerBody, 0, 0, EndZ - 5);
        truck.Update(*logic, 0.1f);
        EXPECT_EQ(truck.activecurve == path1, arrives) << z;
    }
}

TEST_F(TruckTest, ATimedLevelPastItsLimitCountsTheTrailersLoadFirst)
{
    // The level is half a second over its limit with 2 of 3 logs. At 10 from the trailer the log
    // is counted first and makes 3, so the level succeeds; at 40 it is too far away and the level
    // fails with 2.
    const std::pair<float, int32_t> cases[] = {{10.0f, TLevelState::Succeeded}, {40.0f, TLevelState::Failed}};
    Level(0, 1);
    for (const auto& [fromTrailer, state] : cases)
    {
        logic->parameters.gametype = 1;
        logic->parameters.state = TLevelState::Running;
        logic->parameters.targetlogs = 3;
        logic->parameters.logcount = 2;
        logic->parameters.timelimit = 100.0f;
        logic->parameters.elapsedtime = 100.5f;
        // A counted log leaves play, so it is released again if the round before took it.
        if (!trunks[0].active)
            trunks[0].Release();
        Put(*logBodies[0], fromTrailer, 1, 8);
        logic->UpdateManager(0.1f);
        EXPECT_EQ(logic->parameters.state, state) << fromTrailer;
    }
}

// Saves the truck's payload and reads it back, whole or cut to a length, so that a test can put
// the truck into another state in between.
class TruckSaveTest : public TruckTest
{
protected:
    std::string Save()
    {
        int result = -1;
        const std::string bytes = GameLogicTesting::SavedPayload(truck, result);
        EXPECT_EQ(result, 0);
        return bytes;
    }
    int Load(const std::string& bytes) { return GameLogicTesting::LoadPayload(truck, bytes); }
};

TEST_F(TruckSaveTest, AGameSavedWhileTheTruckWaitsShowsTheArrowAtOnceAfterLoading)
{
    truck.Start();
    truck.Update(*logic, 0.1f);
    // The hand-over switched the lights off; switching them on gives the payload a value that the
    // waiting state alone would not have.
    vehicle.attribute |= TVehicle::FrontLights;
    Put(*body, 4, 1, 30);
    Put(*trailerBody, 4, 1, 22);
    const std::string bytes = Save();
    // Four words, two matrices, the curve flag, two words and the lights flag: 16 + 128 + 1 + 8 +
    // 1 = 154 bytes.
    ASSERT_EQ(bytes.size(), 154u);

    // Back on the first path, at work, dark and elsewhere, so what is checked after loading must
    // come from the payload.
    truck.activecurve = path1;
    truck.working = 1;
    vehicle.attribute &= ~TVehicle::FrontLights;
    Put(*body, 0, 1, 0);
    Put(*trailerBody, 0, 1, 8);
    arrow->SetWorldTransform(Translation(0, 50, 0), TName());
    ASSERT_EQ(Load(bytes), 0);
    EXPECT_EQ(truck.activecurve, path2);
    EXPECT_EQ(truck.working, 0);
    EXPECT_NE(vehicle.attribute & TVehicle::FrontLights, 0u);
    EXPECT_FLOAT_EQ(At(*body->pNode).z, 30.0f);
    EXPECT_FLOAT_EQ(At(*trailerBody->pNode).z, 22.0f);
    // Checked before the next Update: the load itself has to place the arrow.
    EXPECT_FLOAT_EQ(At(*arrow).y, TTruckAutopilot::ArrowHeight);
    EXPECT_FLOAT_EQ(At(*arrow).z, EndZ);
    truck.Update(*logic, 0.1f);
    EXPECT_TRUE(arrow->IsEnabled());
}

TEST_F(TruckSaveTest, AShortTransferLogsItsField)
{
    // Saved on the first path: its flag is written as 1.
    const std::string whole = Save();
    struct TCase
    {
        int size;
        const char* save;
        const char* load;
    };
    // Each size is the offset at which the named field starts, so the fields before it fit and
    // this one is the first to fail. The matrices start at 16 and 80, the curve flag at 144, and
    // the lights flag at 153 is the last of the 154 bytes.
    const TCase cases[] = {
        {0, "error (initialized)", "error (initialized)"},
        {4, "error (distance)", "error (distance)"},
        {8, "error (rotation)", "error (rotation)"},
        {12, "error (curveposition)", "error (curveposition)"},
        {16, "error (pBody->GetNode()->GetWorld())", "error (m)"},
        {80, "error (pTrailerBody->GetNode()->GetWorld())", "error (m)"},
        {144, "flag error (1)", "flag error (curve)"},
        {145, "error (working)", "error (working)"},
        {149, "error (stopping)", "error (stopping)"},
        {153, "flag error (pVehicle->Attribute.is( vdaLights) ? 1 : 0)", "flag error (lights)"},
    };
    for (const TCase& item : cases)
    {
        GameLogicTesting::TBoundedStream stream(item.size);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(truck.OnSaveGame(context), 1) << item.save;
        EXPECT_EQ(
            LogLinesAt(90, std::string("TTruckAutopilot::OnSaveGame(): error: save context write ") + item.save).size(),
            1u);
        EXPECT_EQ(Load(whole.substr(0, static_cast<size_t>(item.size))), 1) << item.load;
        // At least one, because both matrices are reported as m and the log still holds the first
        // line when the second is read.
        EXPECT_GE(
            LogLinesAt(90, std::string("TTruckAutopilot::OnLoadGame(): error: load context read ") + item.load).size(),
            1u);
    }
    // On the second path the curve flag is written as 0, and the message names the value instead
    // of the field.
    truck.activecurve = path2;
    GameLogicTesting::TBoundedStream stream(144);
    TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
    EXPECT_EQ(truck.OnSaveGame(context), 1);
    EXPECT_EQ(LogLinesAt(90, "TTruckAutopilot::OnSaveGame(): error: save context write flag error (0)").size(), 1u);
}

TEST_F(TruckTest, APathWithoutACurveIsReportedOnceAndTheTruckNeverArrives)
{
    struct TCase
    {
        const char* what;
        bool carries;
        int points;
    };
    const TCase cases[] = {{"no user data", false, 0}, {"a curve without points", true, 0}};
    for (const TCase& item : cases)
    {
        SCOPED_TRACE(item.what);
        // Drops the curve the node carried, which leaves the first case without user data; the
        // second then attaches a curve with an empty point list.
        path2->userData.Attach(nullptr, 0);
        path2->userDataWord = 0;
        if (item.carries)
            Carry(*path2, Line({}));
        // Lines of the earlier case stay in the log, so the check counts from here.
        const size_t before = LogLinesAt(90, "TTruckAutopilot::Update(): error: 'Path2' has no curve").size();
        truck.activecurve = path1;
        truck.Start();
        for (int i = 0; i < 3; ++i)
            truck.Update(*logic, 0.1f);
        // Standing on the node itself does not arrive.
        Put(*body, 0, 0, 10);
        truck.Update(*logic, 0.1f);
        EXPECT_EQ(truck.activecurve, path2);
        EXPECT_EQ(LogLinesAt(90, "TTruckAutopilot::Update(): error: 'Path2' has no curve").size(), before + 1);
        // Without a delivery point to stand over, the arrow is left at the height it had.
        EXPECT_FLOAT_EQ(At(*arrow).y, 50.0f);
    }
}

} // namespace
