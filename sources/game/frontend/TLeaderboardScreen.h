#pragma once
// TLeaderboardScreen: the "Leaderboard" window: twelve level buttons and a
// grid with the chosen level's list, filled by a cell callback while it is
// drawn, so that it always shows the current list.

#include "game/frontend/TMenuScreen.h"

class TFernhollowLeaderboardItem;
class TUIGrid;
class TUIItem;
struct TUIGridCell;

class TLeaderboardScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();
    void ResetItems() override { pLeaderboardGrid = nullptr; }

    int RefreshLeaderboard(TUIItem* item);
    int OnLeaderboardLevelChosen(TUIItem* item);
    int OnLeaderboardCell(TUIGridCell* cell);
    // The entry of a list; null outside the lists and their entries.
    static const TFernhollowLeaderboardItem* GetLeaderboardEntry(int listIndex, int entryIndex);

    // The grid; its indexInParent is the shown list.
    TUIGrid* pLeaderboardGrid = nullptr;
};
