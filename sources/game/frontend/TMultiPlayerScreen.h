#pragma once
// TMultiPlayerScreen: the "MultiPlayer" menu the main menu opens: join a
// server, create one, or leave the connected game. Joining and creating are
// offered while no game is connected, leaving while one is.

#include "game/frontend/TMenuScreen.h"

class TUIItem;

class TMultiPlayerScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();

    int ShowMultiPlayerMenu(TUIItem* item);
    int OnMultiPlayerJoinClick(TUIItem* item);
    int OnMultiPlayerCreateClick(TUIItem* item);
    int OnMultiPlayerDisconnect(TUIItem* item);
};
