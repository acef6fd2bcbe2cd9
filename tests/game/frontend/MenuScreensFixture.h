#pragma once
// The menu screens over the menu manager's fixture: the real profile
// manager in a save folder of the test's own with one selected game profile
// ("Ann", no level reached), the real leaderboard with the game's entries,
// and the tree built with the fader faded out.
#include "ProfilesMenuFixture.h"

#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameState.h"
#include "qgame/player/TPlayerSavedGame.h"
#include "qgame/player/TPlayerSettings.h"

#include <gtest/gtest.h>

// A saved game that only stands in the profile's list.
class TMenuTestSavedGame final : public TPlayerSavedGame
{
public:
    int OnPreLoad(int32_t, TStream*) override { return 0; }
    int OnLoad(int32_t, TStream*) override { return 0; }
    int OnSave(TStream*) override { return 0; }
};

class GameMenuScreensTest : public ProfilesMenuTest
{
protected:
    // The menus of the "NewGame" window in the manager's list.
    static constexpr int Tutorials = 1;
    static constexpr int Levels = 2;
    static constexpr int Bonus = 3;

    GameMenuScreensTest() : ProfilesMenuTest(+[]() -> TLeaderboardItem* { return new TFernhollowLeaderboardItem; }) {}

    void SetUp() override
    {
        ProfilesMenuTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(profiles->Initialize(TPlayerProfileManager::CurrentPatchLevel), 0);
        profile = new TFernhollowPlayerProfile(u"Ann");
        ASSERT_EQ(profiles->AddProfile(profile), 0);
        ASSERT_EQ(board->Initialize(12, 1, 40), 0);
        TGameState::Program() = TGameState();
        Rebuild();
        Run(3.5f);
    }
    void TearDown() override
    {
        TGameState::Program() = TGameState();
        ProfilesMenuTest::TearDown();
    }

    TUIMenu* Menu(int index) { return menu->aMenu[index]; }
    TUIItem* MenuButton(int index, int position) { return Menu(index)->GetChild(position); }
    // The enabled buttons of a menu, as their text ids.
    std::vector<std::string> Enabled(int index)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < Menu(index)->GetChildCount(); ++i)
            if (!MenuButton(index, i)->IsDisabled())
                ids.emplace_back(MenuButton(index, i)->text.c_str());
        return ids;
    }
    // A mouse click on a button.
    void ClickButton(TUIItem* button)
    {
        int click = 1;
        button->Click(&click);
    }
    void ClickMain(const char* textId) { ClickButton(Menu(0)->FindItem(TName(textId))); }
    // A press of the dialog's button with that caption.
    void PressCaption(const char* dialogName, const char* caption)
    {
        TUIItem* dialog = Item(dialogName);
        for (int i = 2; i < dialog->GetChildCount(); ++i)
        {
            if (std::string(dialog->GetChild(i)->text.c_str()) == caption)
            {
                Press(dialogName, i - 2);
                return;
            }
        }
        ADD_FAILURE() << dialogName << " has no " << caption;
    }
    // Opens "NewGame" from the main menu and clicks a button of one of its
    // menus.
    void Choose(int menuIndex, int position)
    {
        ClickMain("MainNewGame");
        Run(0.5f);
        ClickButton(MenuButton(menuIndex, position));
    }

    TFernhollowPlayerProfile* profile = nullptr;
};
