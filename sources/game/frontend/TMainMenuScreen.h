#pragma once
// TMainMenuScreen: the main menu in the layer "MainMenuLayer": the title in
// the current language, the selected profile's name, the seven planks and
// the axe beside the current one. "Continue" offers the newest saved game
// or the running game; the other planks open their windows or quit. The
// layer, the background behind it and the menus' markers are the manager's.

#include "game/frontend/TMenuScreen.h"

class TUIItem;

class TMainMenuScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();
    void ResetItems() override { pMainContinue = pPlayerProfileLabel = nullptr; }
    // The title takes the picture of the current language.
    void UpdateTitle();

    // "Continue" and the profile's name follow the selected profile.
    int OnMainUpdate(TUIItem* item);

    int OnContinue(TUIItem* item);
    int OnNewGame(TUIItem* item);
    int OnProfiles(TUIItem* item);
    int OnMultiPlayer(TUIItem* item);
    int OnOptionsClick(TUIItem* item);
    int OnCredits(TUIItem* item);
    int OnQuit(TUIItem* item);

    TUIItem* pMainContinue = nullptr;
    TUIItem* pPlayerProfileLabel = nullptr;
};
