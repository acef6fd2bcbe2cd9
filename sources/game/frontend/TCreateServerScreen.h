#pragma once
// TCreateServerScreen: the "MultiPlayerCreateServer" window: the hosted
// game's name, password, player count, map, network and free play. "Create"
// starts hosting, keeps the choices in the player's settings and starts the
// map behind the fader; the map offers the levels the profile has reached.

#include "game/frontend/TMenuScreen.h"

class TUIItem;

class TCreateServerScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();
    void ResetItems() override { pFreePlayCheckBox = nullptr; }

    int OnCreateServerShow(TUIItem* item);
    int OnCreateServerClick(TUIItem* item);
    // The check box's own checked flag: its picture follows the click later.
    int OnFreePlayClick(TUIItem* item);

    TUIItem* pFreePlayCheckBox = nullptr;

private:
    TUIItem* _FindCreateItem(const char* itemName);
};
