// The chip truck's frame (ChipTruckFixture.h): logs taken at the chip
// machine, the machine filling the parked truck and stopping when it
// leaves, the factory taking a full truck, holding it, emptying it and
// counting the load, and the truck's key entering the factory's view.
#include "ChipTruckFixture.h"

#include "TestKey.h"
#include "engine/input/TInputAction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using C = TChipTruck;

TEST_F(ChipTruckTest, ALogWithinAMetreOfTheTrunkLocatorIsTakenForTwentyFiveUnits)
{
    LogsInPlay(2);
    // The limit is strict: 0.99 m is taken, exactly 1.0 m is not.
    PutLog(0, 0.99f);
    PutLog(1, 1.0f);
    Step();
    EXPECT_EQ(chipTruck.machinecontent, 25);
    EXPECT_EQ(trunks[0].active, 0);
    EXPECT_FALSE(trunks[0].pProp->pNode->IsEnabled());
    EXPECT_EQ(trunks[1].active, 1);
    // A taken log is taken once.
    Step();
    EXPECT_EQ(chipTruck.machinecontent, 25);
}

TEST_F(ChipTruckTest, FourLogsFillTheParkedTrailerByOneUnitPerSecondOfWork)
{
    // Four logs of 25 units make the 100 units that fill an empty trailer, so content and fill run
    // out together.
    LogsInPlay(4);
    for (int i = 0; i < 4; ++i)
        PutLog(i, 0.1f * static_cast<float>(i));
    UnderTheMachine();
    Step();
    EXPECT_EQ(chipTruck.machinecontent, 100);
    EXPECT_EQ(chipTruck.MachineState, C::cmsOpening);
    EXPECT_EQ(container.state, TAnimation::StatePlaying);
    EXPECT_EQ(container.speed, 1.0f);
    // Step() does not run the animations on, so the test ends the opening by hand; the next step
    // sees it stopped and goes on to chipping.
    container.Stop();
    Step();
    ASSERT_EQ(chipTruck.MachineState, C::cmsChipping);

    // A unit a little over each second: four steps of 0.26 s.
    for (int unit = 1; unit <= 100; ++unit)
    {
        // Three steps give 0.78 s and the fourth 1.04 s, which passes the second. The spare 0.04 s
        // must not carry over: after 25 units it would add up to a whole extra second and the fill
        // would read 26.
        for (int i = 0; i < 4; ++i)
            Step(0.26f);
        ASSERT_EQ(chipTruck.fill, unit);
        ASSERT_EQ(chipTruck.machinecontent, 100 - unit);
        if (unit == 1)
        {
            EXPECT_EQ(chipTruck.machinework, 1);
            EXPECT_TRUE(chips.running);
        }
    }
    // The hundredth unit does not change the state by itself; the next step finds the trailer
    // full, and the one after it closes up.
    EXPECT_EQ(chipTruck.MachineState, C::cmsChipping);
    // Full: the machine stops and the container closes.
    Step();
    EXPECT_EQ(chipTruck.MachineState, C::cmsFull);
    Step();
    EXPECT_EQ(chipTruck.MachineState, C::cmsIdle);
    EXPECT_EQ(chipTruck.machinework, 0);
    EXPECT_FALSE(chips.running);
    EXPECT_EQ(container.state, TAnimation::StatePlaying);
    EXPECT_EQ(container.speed, -1.0f);
    // A full truck under the machine starts nothing.
    Step();
    EXPECT_EQ(chipTruck.MachineState, C::cmsIdle);
}

TEST_F(ChipTruckTest, TheMachineTakesATruckBelowFullWithinHalfAMetreAndTwentyDegreesTheFactoryAFullOneWithinFortyFive)
{
    // At the machine (z 0) or the factory (FactoryZ): the trailer's place
    // and turn, the fill, and whether the sequence starts.
    struct TCase
    {
        bool factory;
        float x, z, yaw;
        int32_t fill;
        bool taken;
    };
    // The pairs stand on either side of each limit. An offset of (0.3, 0.35) is about 0.46 m and
    // passes, while exactly 0.5 m does not. Turns of 19 and 21 degrees bracket the machine's
    // limit, 44 and 46 the factory's. A fill of 99 suits the machine but not the factory, and 100
    // the reverse.
    const TCase cases[] = {
        {false, 0.0f, 0.0f, 0.0f, 0, true},
        {false, 0.3f, 0.35f, 0.0f, 99, true},
        {false, 0.0f, 0.0f, 19.0f, 10, true},
        {false, 0.0f, 0.0f, -19.0f, 10, true},
        {false, 0.0f, 0.0f, 21.0f, 10, false},
        {false, 0.0f, 0.5f, 0.0f, 10, false},
        {false, 0.0f, 0.0f, 0.0f, 100, false},
        {true, 0.0f, FactoryZ, 0.0f, 100, true},
        {true, 0.3f, FactoryZ + 0.35f, 44.0f, 100, true},
        {true, 0.0f, FactoryZ, -44.0f, 100, true},
        {true, 0.0f, FactoryZ, 46.0f, 100, false},
        {true, 0.0f, FactoryZ + 0.5f, 0.0f, 100, false},
        {true, 0.0f, FactoryZ, 0.0f, 99, false},
    };
    for (const TCase& item : cases)
    {
        // Both sequences go back to idle, since a case that was taken leaves one of them running.
        chipTruck.MachineState = C::cmsIdle;
        chipTruck.FactoryState = C::fsIdle;
        chipTruck.fill = item.fill;
        PlaceTrailer(item.x, item.z, item.yaw);
        Step();
        const std::string label = std::string(item.factory ? "factory " : "machine ") + std::to_string(item.x) +
                                  "," + std::to_string(item.z) + " yaw " + std::to_string(item.yaw) + " fill " +
                                  std::to_string(item.fill);
        // Idle is 0 in both sequences, so any other value means that the sequence started. The
        // second check makes sure that the other place did not react.
        EXPECT_EQ((item.factory ? chipTruck.FactoryState : chipTruck.MachineState) != 0, item.taken) << label;
        EXPECT_EQ((item.factory ? chipTruck.MachineState : chipTruck.FactoryState), 0) << label;
    }
}

TEST_F(ChipTruckTest, TheMachineStopsWhenTheTruckLeavesAndTheContainerClosesFromWhereItStood)
{
    chipTruck.machinecontent = 10;
    UnderTheMachine();
    Step();
    // Stops the opening part way, at 12 s, so that closing from there can be told from closing
    // from the end.
    container.SetTime(12.0f);
    container.Stop();
    Step();
    Step();
    ASSERT_EQ(chipTruck.machinework, 1);
    ASSERT_TRUE(chips.running);

    // One centimetre beyond the half metre that starts the machine.
    PlaceTrailer(0.0f, 0.51f);
    Step();
    EXPECT_EQ(chipTruck.MachineState, C::cmsIdle);
    EXPECT_EQ(chipTruck.machinework, 0);
    EXPECT_FALSE(chips.running);
    EXPECT_EQ(container.state, TAnimation::StatePlaying);
    EXPECT_EQ(container.speed, -1.0f);
    EXPECT_FLOAT_EQ(container.time, 12.0f);
    EXPECT_NEAR(chipTruck.machinedistance, 0.51f, 1e-5f);
}

TEST_F(ChipTruckTest, TheFactoryHoldsTheTruckEmptiesItOverTenSecondsAndCountsOneLoad)
{
    LogsInPlay(0);
    logic->parameters.chipcount = 2;
    chipTruck.fill = 100;
    InTheFactory();
    // Taken before the first step, so it is the pose the truck drove in with.
    const TMatrix held = body->pNode->worldMatrix;
    Step();
    EXPECT_EQ(chipTruck.FactoryState, C::fsDoorOpening);
    EXPECT_EQ(door.state, TAnimation::StatePlaying);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::ViewChipFactory);
    EXPECT_EQ(menus.chipProgress, 1);

    // Kinematic from here to the door's closing: driving moves nothing.
    const auto heldStill = [&](const char* when) {
        EXPECT_EQ(body->GetDynamic(), 0u) << when;
        EXPECT_EQ(trailerBody->GetDynamic(), 0u) << when;
        // A body still simulated would travel with this speed during the ten frames; a kinematic
        // one must stay where it is.
        body->SetLinearVelocity(TVector(0, 0, -5, 0));
        trailerBody->SetLinearVelocity(TVector(0, 0, -5, 0));
        RunFrames(10);
        // Zero time lets the truck's frame run without moving its timers. While emptying this
        // matters: the check comes at exactly 10 s, and more time would finish the load.
        Step(0.0f);
        for (int k = 12; k < 15; ++k)
            EXPECT_NEAR(body->pNode->worldMatrix.m[k], held.m[k], 1e-4f) << when << " " << k;
    };
    heldStill("door opening");
    door.Stop();
    Step();
    EXPECT_EQ(chipTruck.FactoryState, C::fsContainerOpening);
    EXPECT_EQ(container.state, TAnimation::StatePlaying);
    EXPECT_TRUE(dump.running);
    heldStill("container opening");
    container.Stop();
    Step();
    ASSERT_EQ(chipTruck.FactoryState, C::fsEmptying);

    // Twenty half-second steps make ten seconds, at 10 units a second. After step 3, at 1.5 s, the
    // fill is 85, or 84 when rounding drops one. At exactly 10 s the state is still emptying.
    for (int i = 1; i <= 20; ++i)
    {
        Step(0.5f);
        ASSERT_EQ(chipTruck.FactoryState, C::fsEmptying) << i;
        // Truncated: a float just under the whole number drops one.
        ASSERT_LE(chipTruck.fill, 100 - 5 * i) << i;
        ASSERT_GE(chipTruck.fill, 99 - 5 * i) << i;
    }
    heldStill("emptying");
    EXPECT_EQ(logic->parameters.chipcount, 2);
    // The first step past ten seconds empties the truck and raises the count from 2 to 3; the
    // closing steps that follow add nothing to it.
    Step(0.5f);
    EXPECT_EQ(chipTruck.FactoryState, C::fsEmptied);
    EXPECT_EQ(chipTruck.fill, 0);
    EXPECT_EQ(logic->parameters.chipcount, 3);
    EXPECT_FALSE(dump.running);

    Step();
    EXPECT_EQ(chipTruck.FactoryState, C::fsContainerClosing);
    EXPECT_EQ(container.state, TAnimation::StatePlaying);
    EXPECT_EQ(container.speed, -1.0f);
    heldStill("container closing");
    container.Stop();
    Step();
    EXPECT_EQ(chipTruck.FactoryState, C::fsDoorClosing);
    EXPECT_EQ(door.state, TAnimation::StatePlaying);
    EXPECT_EQ(door.speed, -1.0f);
    heldStill("door closing");
    door.Stop();
    Step();
    // Leaving takes a step of its own: the bodies are checked as dynamic and the view as the
    // truck's again once the sequence is back at idle.
    EXPECT_EQ(chipTruck.FactoryState, C::fsLeave);
    Step();
    EXPECT_EQ(chipTruck.FactoryState, C::fsIdle);
    EXPECT_NE(body->GetDynamic(), 0u);
    EXPECT_NE(trailerBody->GetDynamic(), 0u);
    EXPECT_EQ(logic->GetActiveMachine(), Machine);
    EXPECT_EQ(menus.chipProgress, 1);
    // An empty truck in the factory starts nothing.
    Step();
    EXPECT_EQ(chipTruck.FactoryState, C::fsIdle);
}

TEST_F(ChipTruckTest, TheChipTrucksKeyWhileItUnloadsEntersTheFactorysView)
{
    TTestKey key("Key");
    TInputAction action{};
    action.pPrimary = &key;
    // The manager gets a pointer to an action on this test's stack, so the slot is cleared again
    // at the end.
    logic->aAction[TGameLogicManager::ActionController1 + 7] = &action;
    chipTruck.fill = 100;
    InTheFactory();
    Step();
    ASSERT_EQ(logic->GetActiveMachine(), TGameLogicManager::ViewChipFactory);
    // In another machine, and back with the key.
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    // The factory still has the truck, so the key must lead to the factory's view and not to the
    // truck's own.
    key.flags = TInput::FlagPressed;
    key.value = 1.0f;
    logic->OnInput(0.02f);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::ViewChipFactory);
    logic->aAction[TGameLogicManager::ActionController1 + 7] = nullptr;
}

TEST_F(ChipTruckTest, AnotherPlayersChipTruckStepsOnceAFrameOnTheHost)
{
    InGameAs(0);
    logic->parameters.targetchips = 1;
    // The local player is 0, so the truck belongs to someone else and its own frame does not run
    // here.
    records[Machine].controlPlayerId = 2;
    chipTruck.FactoryState = C::fsEmptying;
    chipTruck.fill = 100;
    InTheFactory();
    logic->UpdateManager(0.5f);
    // The timer shows how often the truck was stepped: 0.5 is once, 1.0 would be twice in one
    // frame.
    EXPECT_FLOAT_EQ(chipTruck.openwaittimer, 0.5f);
    // Driven here, its own frame steps it.
    records[Machine].controlPlayerId = 0;
    logic->UpdateManager(0.5f);
    // One more half second. A total of 1.5 would mean that both the host's step and the truck's
    // own frame ran.
    EXPECT_FLOAT_EQ(chipTruck.openwaittimer, 1.0f);
    records[Machine].controlPlayerId = -1;
}

} // namespace
