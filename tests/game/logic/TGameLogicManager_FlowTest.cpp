/*
 * Drives a level from the request to start it, through its first updates, and back to the menu.
 * StartLevel and JoinLevel only name the repository and leave a pending request; the next Update
 * enters the level or gives up, and LeaveLevel ends it. Tests set parameters between request and
 * Update, where a real load would bring them. OnClusterLoad is tested by itself: it looks up
 * nodes, registers the sync objects and hands out the controls.
 */
#include "LevelFlowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLevelNameCase
{
    int32_t code;
    const char* name;
};

// A saved game whose load the test decides.
class TFlowSavedGame : public TPlayerSavedGame
{
public:
    // All three succeed without touching the stream, so a failed load has its cause outside this
    // class.
    int OnPreLoad(int32_t, TStream*) override { return 0; }
    int OnLoad(int32_t, TStream*) override { return 0; }
    int OnSave(TStream*) override { return 0; }
};

} // namespace

TEST(LevelNameTest, CodesNameTheirRepositories)
{
    // Codes 21 and 24 name tutorials 1 and 4, the code less 20. A negative code names the bonus
    // level of its absolute value, so -8 gives level8_bonus.
    const TLevelNameCase cases[] = {
        {3, "data/level3.data"},          {21, "data/level_tutorial1.data"}, {-8, "data/level8_bonus.data"},
        {-12, "data/level12_bonus.data"}, {24, "data/level_tutorial4.data"}, {12, "data/level12.data"},
    };
    for (const TLevelNameCase& item : cases)
    {
        // The name is written into the caller's buffer, which is why the size is a constant of the
        // manager.
        char name[TGameLogicManager::LevelNameSize];
        TGameLogicManager::FormatLevelName(item.code, name);
        EXPECT_STREQ(name, item.name) << item.code;
    }
}

TEST_F(LevelFlowTest, StartLevelOfTheFirstTutorialRunsToItsStartDialog)
{
    logic->StartLevel(profile, 21, 0);
    EXPECT_STREQ(resources->GetPendingName(), "data/level_tutorial1.data");
    EXPECT_EQ(logic->gameState.pendingRequest, TGameState::RequestStartLevel);
    EXPECT_EQ(logic->GetLevel(), 21);

    // The resource manager's load: the old cluster goes, the level's
    // parameters come (a cutter training level) with the machines.
    logic->OnClusterUnload();
    logic->parameters.gametype = 5;
    logic->parameters.machine = 2;
    logic->parameters.camera = 0;
    Calls().clear();
    // The first update enters the level, yet the dialog must stay away for all thirty; it is due
    // with the 31st.
    for (int update = 1; update <= 30; ++update)
    {
        Update(0.02f);
        ASSERT_EQ(std::count(Calls().begin(), Calls().end(), "ShowLevelStartDialog 21"), 0) << update;
    }
    EXPECT_EQ(logic->GetActiveMachine(), Cutter);
    EXPECT_EQ(profile->gamesStarted, 1);
    // The start is already in the stored profile at this point, not only in memory, so it counts
    // even if the level is never left properly.
    EXPECT_EQ(StoredGamesStarted(), 1);
    EXPECT_EQ(logic->gameState.inGame, 1);
    EXPECT_EQ(logic->gameState.pendingRequest, TGameState::RequestNone);
    EXPECT_EQ(Calls().front(), "HideFader");
    EXPECT_EQ(logic->parameters.state, TLevelState::Waiting);

    Update(0.02f);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "ShowLevelStartDialog 21"), 1);
    // The dialog and the change from Waiting to Running belong to the same update, which also
    // finds the countdown at 0.
    EXPECT_EQ(logic->parameters.state, TLevelState::Running);
    EXPECT_EQ(logic->startCountdown, 0);
}

TEST_F(LevelFlowTest, StartingMachineFollowsTheGameType)
{
    // {game type, machines the level has (cutter, feller, puller, lifter), starting machine}.
    struct TCase
    {
        int32_t gametype;
        bool cutter, feller, puller, lifter;
        int machine;
    };
    // With every machine present, types 4, 6 and 9 still pick one of their own. Types 0, 1 and 10
    // show the fallback: the first machine present in the order cutter, feller, puller, lifter,
    // and the sawmill crane if there is none.
    const TCase cases[] = {
        {3, true, true, true, true, Cutter},
        {4, true, true, true, true, TGameLogicManager::MachineLifter},
        {6, true, true, true, true, TGameLogicManager::MachinePuller},
        {9, true, true, true, true, Feller},
        {0, false, true, true, true, Feller},
        {1, false, false, true, true, TGameLogicManager::MachinePuller},
        {10, false, false, false, true, TGameLogicManager::MachineLifter},
        {0, false, false, false, false, TGameLogicManager::MachineSawmillCrane},
    };
    level.PlaceCranes(true);
    for (const TCase& item : cases)
    {
        level.cutter.initialized = item.cutter;
        level.feller.initialized = item.feller;
        level.puller.initialized = item.puller;
        level.lifter.initialized = item.lifter;
        // No case expects the truck, so a round that chose nothing would fail.
        logic->parameters.machine = Truck;
        logic->parameters.state = TLevelState::Finished;
        logic->StartLevel(profile, 3, 0);
        // Set after StartLevel because the starting machine is chosen in the Update, from the game
        // type found then.
        logic->parameters.gametype = item.gametype;
        Update(0.02f);
        EXPECT_EQ(logic->GetActiveMachine(), item.machine) << item.gametype;
    }
}

TEST_F(LevelFlowTest, FreePlayMakesTheLevelFree)
{
    // The last argument asks for free play, which turns the level's own game type 1 into 2 on
    // entry.
    logic->StartLevel(profile, 4, 1);
    logic->parameters.gametype = 1;
    Update(0.02f);
    EXPECT_EQ(logic->parameters.gametype, 2);
    EXPECT_EQ(logic->gameState.freePlay, 1);
}

TEST_F(LevelFlowTest, LeavingALevelNeverEnteredTouchesNoProfile)
{
    const std::string stored = StoredProfile();
    // Play time that would show up in the profile if the result were handed over.
    logic->parameters.playtime = 40.0f;
    logic->gameState.currentProfile = profile;
    EXPECT_EQ(logic->LeaveLevel(), 0);
    EXPECT_EQ(StoredProfile(), stored);
    EXPECT_FLOAT_EQ(profile->playTime, 0.0f);
    // The profile is released although nothing was written to it.
    EXPECT_EQ(logic->gameState.currentProfile, nullptr);
    EXPECT_EQ(Calls(), std::vector<std::string>{"ShowMenu 1 0"});
}

TEST_F(LevelFlowTest, LeavingARunningLevelHandsItsResultToTheProfile)
{
    logic->gameState.currentProfile = profile;
    // This flag makes the difference from the test above: with it set, the 40 seconds reach the
    // profile.
    logic->gameState.inGame = 1;
    logic->parameters.playtime = 40.0f;
    logic->LeaveLevel();
    EXPECT_FLOAT_EQ(profile->playTime, 40.0f);
    EXPECT_EQ(logic->gameState.inGame, 0);
    EXPECT_EQ(logic->gameState.currentProfile, nullptr);
}

TEST_F(LevelFlowTest, SavedGameThatDoesNotLoadLeavesTheLevel)
{
    // Its owner has no file of it: the load fails.
    TFlowSavedGame saved;
    saved.owner = profile;
    saved.id = 77;
    logic->JoinLevel(&saved, -4);
    EXPECT_STREQ(resources->GetPendingName(), "data/level4_bonus.data");
    EXPECT_EQ(logic->gameState.currentProfile, profile);
    EXPECT_EQ(logic->gameState.inGame, 0);
    Calls().clear();
    // The load is tried here, not in JoinLevel. Its failure clears both the saved game and the
    // request, so a later update does not try again.
    Update(0.02f);
    EXPECT_EQ(logic->gameState.inGame, 0);
    EXPECT_EQ(logic->gameState.savedGameToLoad, nullptr);
    EXPECT_EQ(logic->gameState.pendingRequest, TGameState::RequestNone);
    // The order matters: the menu is up before the failure is shown on it, and the fader goes
    // last.
    const std::vector<std::string> expected = {"ShowMenu 1 0", "ShowLoadFailed", "HideFader"};
    EXPECT_EQ(Calls(), expected);
}

TEST_F(LevelFlowTest, LevelWithoutTheSawmillEntranceRegistersNothing)
{
    nodes[0].name = TName("SomewhereElse");
    // Registered beforehand so that a count of 0 proves old registrations are dropped even when
    // the load cannot add new ones.
    multiPlayer->AddSyncObject(&logic->parameters);
    logic->OnClusterLoad();
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::OnClusterLoad(): error: 'SawmillEntranceLocator': undeclared node "
                             "(fernhollow will not function).")
                  .size(),
              1u);
    EXPECT_EQ(multiPlayer->syncObjectCount, 0);
    // The lights it has are found and put out all the same.
    EXPECT_EQ(logic->pSawmillLights, &nodes[1]);
    EXPECT_FALSE(nodes[1].IsEnabled());
    EXPECT_FALSE(nodes[4].IsEnabled());
}

TEST_F(LevelFlowTest, EveryLoadNumbersTheSyncObjectsAfresh)
{
    // The second round is the point of the test: if registrations piled up, the count would be 24
    // instead of 12.
    for (int load = 0; load < 2; ++load)
    {
        logic->OnClusterLoad();
        // The eleven machine records, then the parameters.
        ASSERT_EQ(multiPlayer->syncObjectCount, 12) << load;
        EXPECT_EQ(multiPlayer->FindSyncObject(0), &level.records[0]);
        EXPECT_EQ(multiPlayer->FindSyncObject(10), &level.records[10]);
        EXPECT_EQ(multiPlayer->FindSyncObject(11), &logic->parameters);
        // The parameters know their own index as well, and it must match their place in the list.
        EXPECT_EQ(logic->parameters.GetSyncIndex(), 11);
    }
    EXPECT_EQ(logic->pSawmillEntrance, &nodes[0]);
    // Alone, the offer to continue the newest saved game stands.
    EXPECT_EQ(std::count(level.menus.calls.begin(), level.menus.calls.end(), "WithdrawContinue"), 0);
}

TEST_F(LevelFlowTest, MachinesGetTheGameControls)
{
    // Emptied first, so each action found afterwards was looked up by this load.
    for (TInputAction*& action : logic->aAction)
        action = nullptr;
    logic->OnClusterLoad();
    for (int i = 0; i < TGameLogicManager::ActionCount; ++i)
        EXPECT_EQ(logic->aAction[i], &actions[i]) << TGameLogicManager::ActionNames[i];
    for (int slot = 0; slot < TMachineControls::SlotCount; ++slot)
    {
        const char* name = TMachineControls::Names[slot];
        ASSERT_NE(logic->controls.aAction[slot], nullptr) << name;
        // Machines share the logic's action pointers slot by slot; a slot left null would already
        // have stopped the test above.
        EXPECT_EQ(level.cutter.controls.aAction[slot], logic->controls.aAction[slot]) << name;
        EXPECT_EQ(level.truck.controls.aAction[slot], logic->controls.aAction[slot]) << name;
    }
    // Ties two slots to the actions they stand for, since the loop only shows that the machines
    // agree with the logic.
    EXPECT_EQ(logic->controls.aAction[TMachineControls::ResetVehicle],
              logic->aAction[TGameLogicManager::ActionResetVehicle]);
    EXPECT_EQ(logic->controls.aAction[TMachineControls::Action], logic->aAction[TGameLogicManager::ActionAction]);
}
