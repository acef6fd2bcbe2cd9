/*
 * Works out what a cell of the saved-game grid shows and paints cell backgrounds. A cell's text is
 * either a localization key (headers, level name, game type) or a line formatted here from the
 * saved game. The caller gets a description with font, colour, alignment and position, and an
 * empty one means there is nothing to draw.
 */
#include "game/frontend/SavedGameCell.h"

#include "core/system/FileTime.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowSavedGame.h"

#include <cstdio>
#include <string>

namespace {

using MenuParts::AlignLeft;
using MenuParts::AlignRight;
using MenuParts::TexturedKind;

constexpr float TextInset = 8.0f;
constexpr float HeaderTop = 4.0f;
constexpr float RowTop = 6.0f;

// In column order: the entries must match the cases in GetSavedGameCellText and the column numbers
// in LeftAligned.
constexpr const char* Headers[SavedGameGrid::ColumnCount] = {
    "GridHeaderDate",     "GridHeaderTime",      "GridHeaderLevelName",
    "GridHeaderLogCount", "GridHeaderTimeSpent", "GridHeaderGameType",
};

// The level name and the game type read left to right from the cell's
// left; the numbers end at its right.
bool LeftAligned(int column)
{
    return column == 2 || column == 5;
}


} // namespace

// Stretches the white texture over the cell and tints it with the colour; without the canvas
// manager, the texture manager or that texture nothing is drawn.
void FillGridCell(const TUIGridCell& cell, const TColor& color)
{
    if (!g_CanvasManager || !g_TextureManager)
        return;
    TTexture* white = g_TextureManager->FindTexture(TName("ui.white"));
    if (!white)
        return;
    const TCanvasRect rect{cell.x, cell.y, cell.x + cell.width, cell.y + cell.height};
    __DrawTexturedRect(rect, g_CanvasManager->GetShader(TexturedKind), white, color);
}

// The sign and size of the code choose the key: 3 gives Level3Title, -2 gives LevelBonus2Title and
// 21 gives Level21TutorialTitle.
TName SavedGameLevelKey(int levelCode)
{
    const long magnitude = levelCode < 0 ? -static_cast<long>(levelCode) : levelCode;
    char key[64];
    std::snprintf(key, sizeof(key), "Level%s%ld%sTitle", levelCode < 0 ? "Bonus" : "", magnitude,
                  levelCode > 20 ? "Tutorial" : "");
    return TName(key);
}

TLeaderboardCellText GetSavedGameCellText(const TUIGridCell& cell, const TFernhollowSavedGame* savedGame,
                                          int headerRow)
{
    TLeaderboardCellText shown;
    if (cell.column < 0 || cell.column >= SavedGameGrid::ColumnCount)
        return shown;
    const bool left = LeftAligned(cell.column);
    shown.alignment = left ? AlignLeft : AlignRight;
    // For right-aligned text x is where the text ends. A cell at 100 with width 200 gives 108 for
    // left-aligned columns and 292 for the others.
    shown.x = left ? cell.x + TextInset : cell.x + cell.width - TextInset;
    // Tested before the saved game, so the headers appear even when there is none to show.
    if (cell.row == headerRow)
    {
        shown.textId = TName(Headers[cell.column]);
        shown.fontName = TName("Fontin Bold Shadow 30");
        shown.fontSize = 23.5f;
        shown.y = cell.y + HeaderTop;
        return shown;
    }
    if (!savedGame)
        return shown;
    shown.fontName = TName("Fontin 18");
    shown.fontSize = 18.0f;
    shown.y = cell.y + RowTop;
    shown.color = cell.selected ? GameMenuStyle::White : GameMenuStyle::TextGrey;
    const TGameParameters& parameters = savedGame->parameters;
    TDateTime time{};
    char line[64] = "";
    switch (cell.column)
    {
    case 0:
        // The saved game's id doubles as its file time. If the conversion fails, the line stays
        // empty and so does the cell.
        if (time.SetFileTime(savedGame->id) == 0)
            std::snprintf(line, sizeof(line), "%02d.%02d.%04d", time.day, time.month, time.year);
        break;
    case 1:
        if (time.SetFileTime(savedGame->id) == 0)
            std::snprintf(line, sizeof(line), "%02d:%02d:%02d", time.hour, time.minute, time.second);
        break;
    case 2:
        shown.textId = SavedGameLevelKey(savedGame->levelCode);
        // Level names stay white whether or not the row is selected, overriding the colour set
        // above.
        shown.color = GameMenuStyle::White;
        return shown;
    case 3:
        std::snprintf(line, sizeof(line), "%s+%s", parameters.GetTreeCountText().c_str(),
                      parameters.GetLogCountText().c_str());
        break;
    case 4:
        std::snprintf(line, sizeof(line), "%s", parameters.GetTimeText().c_str());
        break;
    // Only column 5 gets here, because the range check above has turned away the rest. Like the
    // level name it returns a key, so it skips the widening of the formatted line below.
    default:
        shown.textId = parameters.GetGameTypeName();
        return shown;
    }
    shown.text = WidenUIText(line);
    return shown;
}
