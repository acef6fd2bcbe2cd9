#pragma once
// The menu manager's fixture with the real profile manager, over a save
// folder of the test's own, and the real leaderboard, the game's profile and
// settings classes registered with the one and the test's entry class with
// the other.
#include "GameMenuFixture.h"

#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameSettings.h"
#include "qgame/player/TLeaderboard.h"
#include "qgame/player/TLeaderboardItem.h"
#include "qgame/player/TPlayerProfileManager.h"

#include <gtest/gtest.h>

class ProfilesMenuTest : public GameMenuTest
{
protected:
    using ItemFactory = TLeaderboardItem* (*)();

    explicit ProfilesMenuTest(ItemFactory makeItem) : makeItem(makeItem) {}

    void SetUp() override
    {
        GameMenuTest::SetUp();
        const int index = g_CommandManager->FindVariable(TCommand::DottedName("save_directory", 0));
        ASSERT_GE(index, 0);
        g_CommandManager->GetVariable(index)->SetName(TName((PlatformTest::Root() / "save").string().c_str(), 1));
        RegisterClasses(true);
        previousProfiles = g_PlayerProfileManager;
        profiles = TrackedNew<TPlayerProfileManager>();
        g_PlayerProfileManager = profiles;
        previousBoard = g_Leaderboard;
        board = TrackedNew<TLeaderboard>();
        g_Leaderboard = board;
    }
    void TearDown() override
    {
        profiles->FinalizeManager();
        g_Leaderboard = previousBoard;
        TrackedDelete(board);
        g_PlayerProfileManager = previousProfiles;
        TrackedDelete(profiles);
        RegisterClasses(false);
        GameMenuTest::TearDown();
    }

    // The game's classes and the test's entries registered, or none.
    void RegisterClasses(bool registered)
    {
        TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSettings,
                                                   registered ? +[]() -> TPlayerContainer* { return new TGameSettings; }
                                                              : nullptr);
        TPlayerProfileManager::RegisterGameClasses(
            TPlayerProfileManager::GameClassProfile,
            registered ? +[]() -> TPlayerContainer* { return new TFernhollowPlayerProfile; } : nullptr);
        TLeaderboard::RegisterItemFactory(registered ? makeItem : nullptr);
    }

    TPlayerProfileManager* profiles = nullptr;
    TLeaderboard* board = nullptr;

private:
    ItemFactory makeItem;
    TPlayerProfileManager* previousProfiles = nullptr;
    TLeaderboard* previousBoard = nullptr;
};
