#pragma once
// What one cell of the join screen's server grid shows: the list position,
// the name, the players, the password mark, the level (its number and its
// localized title) and the ping, as texts the grid's cell callback prints.

#include "core/system/TName.h"

#include <string>

struct TServerInfo;

struct TServerCellText
{
    // Printed as written; empty when the cell shows none.
    std::u16string text;
    // A localized text beside it (the level's title); null when none.
    TName textId;
    // 0 left, 2 right, as the fonts take it.
    int alignment = 0;
};

namespace ServerGrid {
inline constexpr int ColumnCount = 6;
inline constexpr float ColumnWeights[ColumnCount] = {2.0f, 8.0f, 2.0f, 2.0f, 5.0f, 2.0f};
inline constexpr float WeightSum = 21.0f;
inline constexpr float RowHeight = 34.0f;
// The browser's sort key a header click sets for the columns 1-5; column 0
// keeps the current one.
inline constexpr int SortKeys[ColumnCount] = {-1, 2, 1, 3, 4, 0};
inline constexpr unsigned PasswordFlag = 0x40000000u;
inline constexpr unsigned LevelMask = 0x3FFFFFFFu;
} // namespace ServerGrid

// The cell of the column for the server at the list position; the ping
// column is empty in LAN mode and for a ping of 0 or less.
TServerCellText GetServerCellText(const TServerInfo& server, int position, int column, int ping, bool lanMode);
