#pragma once
// TLoadGameScreen: the "LoadGame" window: the selected profile's saved
// games in a grid (row 0 the header), deleting and loading the selected
// one. Every action acts only on a valid row; without one its button stays
// disabled.

#include "game/frontend/TMenuScreen.h"

class TUIGrid;
class TUIItem;
struct TUIGridCell;

class TLoadGameScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();
    void ResetItems() override
    {
        pSavedGamesGrid = nullptr;
        for (TUIItem*& button : aSavedGameButton)
            button = nullptr;
    }

    int RefreshSavedGames(TUIItem* item);
    int OnSavedGameSelected(int row, int oldRow);
    int OnSavedGameCell(TUIGridCell* cell);
    int ShowGameDeleteConfirm(TUIItem* item);
    int OnDeleteGameConfirmed(TUIItem* item);
    int OnLoadSelectedGame(TUIItem* item);

    TUIGrid* pSavedGamesGrid = nullptr;
    // "Delete", "Load".
    TUIItem* aSavedGameButton[2] = {};
};
