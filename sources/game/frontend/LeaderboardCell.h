#pragma once
// What one cell of the leaderboard's grid shows: the first visible row the
// column headers, row r below it entry r - 1 of the list. Worked out apart
// from the drawing, so that the choice of text, font and colour can be read.

#include "core/math/TColor.h"
#include "core/system/TName.h"

#include <cstdint>
#include <string>

struct TUIGridCell;

struct TLeaderboardCellText
{
    // Nothing to draw when both are empty.
    TName textId;
    std::u16string text;
    TName fontName;
    float fontSize = 0.0f;
    TColor color{1.0f, 1.0f, 1.0f, 1.0f};
    // 0 left from x, 2 right ending at x.
    int32_t alignment = 0;
    float x = 0.0f;
    float y = 0.0f;

    bool IsEmpty() const { return textId.IsEmpty() && text.empty(); }
};

// The cell of the list with that index, headerRow the first visible row.
TLeaderboardCellText GetLeaderboardCellText(const TUIGridCell& cell, int listIndex, int headerRow);
