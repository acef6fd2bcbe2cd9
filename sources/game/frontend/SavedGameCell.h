#pragma once
// What one cell of the saved-games grid shows: the first visible row the
// column headers, row r below it saved game r - 1 of the list, newest
// first. Worked out apart from the drawing, as the leaderboard's cells are.

#include "game/frontend/LeaderboardCell.h"

class TFernhollowSavedGame;

namespace SavedGameGrid {
inline constexpr int ColumnCount = 6;
// Column widths in 24ths of the grid's width less the scroll bar.
inline constexpr float ColumnShares[ColumnCount] = {4.0f, 3.0f, 8.0f, 2.0f, 3.0f, 4.0f};
inline constexpr float ShareSum = 24.0f;
} // namespace SavedGameGrid

// The level name key of a level code: "Level%s%d%sTitle" with "Bonus" for a
// negative code, the code's magnitude, and "Tutorial" above 20.
TName SavedGameLevelKey(int levelCode);

// The cell of the saved game shown in the cell's row (null: the row shows
// none), headerRow the first visible row.
TLeaderboardCellText GetSavedGameCellText(const TUIGridCell& cell, const TFernhollowSavedGame* savedGame,
                                          int headerRow);

// Fills the cell's rectangle in the colour (a selected row's background).
void FillGridCell(const TUIGridCell& cell, const TColor& color);
