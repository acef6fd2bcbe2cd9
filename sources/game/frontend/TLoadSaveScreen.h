#pragma once
// TLoadSaveScreen: the "LoadSave" window the main menu's "MainProfiles"
// opens: a small menu leading to saving the running game, the saved games,
// the leaderboard and the profiles. Saving needs a running game and a
// selected profile, loading a saved game: its buttons stay disabled without.

#include "game/frontend/TMenuScreen.h"

class TUIItem;

class TLoadSaveScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();
    void ResetItems() override
    {
        for (TUIItem*& button : aLoadSaveButton)
            button = nullptr;
    }

    int OnLoadSaveShown(TUIItem* item);
    int OnSaveGame(TUIItem* item);
    int ShowLoadGameWindow(TUIItem* item);
    int ShowLeaderboardWindow(TUIItem* item);
    int ShowProfilesWindow(TUIItem* item);

    // "LoadSaveSave", "LoadSaveLoad", "LoadSaveLeaderboard", "LoadSaveProfiles".
    TUIItem* aLoadSaveButton[4] = {};
};
