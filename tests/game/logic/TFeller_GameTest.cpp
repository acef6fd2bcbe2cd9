// The feller in a hosted loopback game: a client's "action" asks the host,
// the host's grab tells the others.
#include "LevelFlowFixture.h"
#include "MachineChoiceGameFixture.h"

#include "engine/input/TInputAction.h"
#include "game/logic/TFeller.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A game with a feller ready to grab, driven through the logic's input as in play. Whether the
// action asks or acts depends on the local player's id, which each test sets together with the
// feller's controlling player.
class FellerGameTest : public MachineChoiceGameTest
{
protected:
    void SetUp() override
    {
        MachineChoiceGameTest::SetUp();
        action.pPrimary = &key;
        logic->aAction[TGameLogicManager::ActionAction] = &action;
        logic->parameters.machine = TGameLogicManager::MachineFeller;
        logic->parameters.state = TLevelState::Running;
        level.feller.pAniOpen = &openFork;
        level.feller.pAniClose = &closeFork;
        // The fork starts open, as a grab closes it.
        level.feller.forkIsOpened = 1;
    }
    void TearDown() override
    {
        // The action is a member of this fixture, so the logic's pointer to it is withdrawn before
        // the base class takes the game down.
        logic->aAction[TGameLogicManager::ActionAction] = nullptr;
        MachineChoiceGameTest::TearDown();
    }
    void PressAction()
    {
        key.flags = TInput::FlagPressed;
        key.value = 1.0f;
    }

    TLevelFlowKey key;
    TInputAction action;
    TAnimation openFork;
    TAnimation closeFork;
};

TEST_F(FellerGameTest, AClientsActionAsksTheHost)
{
    mp->SetLocalPlayerId(2);
    level.records[TGameLogicManager::MachineFeller].controlPlayerId = 2;
    // Messages handled during the set-up are dropped, so the last special message belongs to the
    // key press.
    handled.clear();
    PressAction();
    logic->OnInput(0.02f);
    // The message travels through the loopback connection, so it arrives some frames after the
    // input and has to be waited for.
    ASSERT_TRUE(RunUntil([&] { return !Specials().empty(); }));
    const std::array<uint32_t, 6> asked = {110, 20, 2, 0, 15, 0xFFFFFFFFu};
    EXPECT_EQ(Specials().back(), asked);
    // The client only asks: its own feller does not start the grab by itself.
    EXPECT_EQ(level.feller.fellerState, TFeller::StateSearching);
}

TEST_F(FellerGameTest, TheHostsGrabTellsTheOthers)
{
    mp->SetLocalPlayerId(0);
    level.records[TGameLogicManager::MachineFeller].controlPlayerId = 0;
    TFeller& feller = level.feller;
    // In position before a tree, the handbrake latched.
    feller.closest.distance = 0.5f;
    // Distance and guides are written directly, so the feller is in position without a search.
    for (float& guide : feller.aGuide)
        guide = 1.5f;
    level.vehicles[4].attribute |= TVehicle::HandbrakeLatched;
    handled.clear();
    PressAction();
    logic->OnInput(0.02f);
    // The host acts at once, before its message has gone round; the message only tells the others
    // of it.
    EXPECT_EQ(feller.fellerState, TFeller::StateGrabbing);
    EXPECT_EQ(closeFork.state, TAnimation::StatePlaying);
    ASSERT_TRUE(RunUntil([&] { return !Specials().empty(); }));
    const std::array<uint32_t, 6> grab = {110, 20, 0, TGameLogicManager::MachineFeller, 9, 0xFFFFFFFFu};
    // The third number is the local player's id in both tests, 0 here and 2 for the client.
    EXPECT_EQ(Specials().back(), grab);
    level.vehicles[4].attribute = 0;
}

} // namespace
