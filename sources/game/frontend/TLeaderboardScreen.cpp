// TLeaderboardScreen: the leaderboard window, whose grid draws the chosen
// level's list cell by cell.
#include "game/frontend/TLeaderboardScreen.h"

#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/LeaderboardCell.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIWindow.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TGameParameters.h"
#include "qgame/player/TLeaderboard.h"

#include <cstdio>

namespace {

using MenuParts::AlignLeft;
using MenuParts::AlignRight;
using MenuParts::ScrollBarRoom;
using MenuParts::LevelCount;

// The leaderboard's menu among the thirteen, after the multiplayer menus.
constexpr int LeaderboardMenu = 5;
// Five columns: place, player name, counts, time and a last one that stays blank, with no title
// and no text. ColumnShares, the header array and the column switch in GetLeaderboardCellText must
// keep the same order and number.
constexpr int ColumnCount = 5;
// Column widths in thirteenths of the grid's width less the scroll bar.
constexpr float ColumnShares[ColumnCount] = {2.0f, 5.0f, 2.0f, 3.0f, 1.0f};
constexpr float ScoreCellInset = 6.0f;

using TLeaderboardItemCallback = TScreenItemCallback<TLeaderboardScreen>;
using TLeaderboardCellCallback = TScreenCellCallback<TLeaderboardScreen>;

} // namespace

// Builds the window once and hangs the callbacks on it. The level buttons choose a list,
// RefreshLeaderboard sizes the grid for it, and OnLeaderboardCell supplies the text cell by cell,
// so no entry is copied into the grid.
void TLeaderboardScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("Leaderboard", TMenuWindowFrame::Normal, "Leaderboard");
    if (!window)
        return;
    window->showList.Add(TrackedNew<TLeaderboardItemCallback>(this, &TLeaderboardScreen::RefreshLeaderboard));

    auto* menu = static_cast<TUIMenu*>(window->CreateChild("Menu", "TUIMenu"));
    menu->columns = 2;
    menu->columnSpacing = 900.0f;
    menu->rowSpacing = -12.0f;
    menu->anchors.SetLeftCentre(0.5f);
    menu->anchors.SetTopCentre(0.5f);
    menu->itemClickList.Add(TrackedNew<TLeaderboardItemCallback>(this, &TLeaderboardScreen::OnLeaderboardLevelChosen));
    char textId[32];
    // Level numbers start at 1 in the text ids, from "Level1Title" on. OnLeaderboardLevelChosen
    // takes the clicked button's indexInParent as the list number, so the order of these buttons
    // decides which list each one shows.
    for (int i = 1; i <= LevelCount; ++i)
    {
        snprintf(textId, sizeof(textId), "Level%dTitle", i);
        TUIButton* button = menu->AddButton(textId, ChooseCaptionStyle(textId, "Wood"), TUIItem::FlagSilent);
        if (button)
            button->clickList.Add(TrackedNew<TItemCallback>(&manager, &TGameMenuManager::OnMenuItemClick));
    }
    manager.aMenu[LeaderboardMenu] = menu;

    // Without a "Window" item the grid hangs directly on the window, and its margins then count
    // from there.
    TUIItem* frame = window->FindItem(TName("Window"));
    auto* grid = static_cast<TUIGrid*>((frame ? frame : window)->CreateChild("Grid", "TUIGrid"));
    grid->SetColumnCount(ColumnCount);
    grid->rowHeight = 34.0f;
    // The grid's indexInParent is used here as the number of the shown list, not as a place among
    // siblings. Zero makes the first list the one shown until a level is chosen.
    grid->indexInParent = 0;
    grid->anchors.SetLeft(80.0f);
    grid->anchors.SetTop(92.0f);
    grid->anchors.SetRightFromRight(160.0f);
    grid->anchors.SetBottomFromBottom(80.0f);
    grid->cellList.Add(TrackedNew<TLeaderboardCellCallback>(this, &TLeaderboardScreen::OnLeaderboardCell));
    TUISlider* bar = TUISlider::Create(grid, "ScrollBar", 20.0f, 0.0f, "Arrow Up", "Arrow Down", "Bar Vertical",
                                       "Bar Vertical Overlay", 5.0f, 1.0f, nullptr, 20.0f, 0.0f, TUISlider::Vertical);
    grid->SetScrollBar(bar, 0.0f, 0.0f);
    // The callbacks added above reach the grid through this pointer and return 0 while it is null,
    // as it is again after ResetItems.
    pLeaderboardGrid = grid;
}

const TFernhollowLeaderboardItem* TLeaderboardScreen::GetLeaderboardEntry(int listIndex, int entryIndex)
{
    const TLeaderboard::TList* list = g_Leaderboard ? g_Leaderboard->GetList(listIndex) : nullptr;
    if (!list || entryIndex < 0 || entryIndex >= list->Count())
        return nullptr;
    // The cast is unchecked, so each item stored in these lists must be a
    // TFernhollowLeaderboardItem.
    return static_cast<const TFernhollowLeaderboardItem*>((*list)[entryIndex]);
}

int TLeaderboardScreen::RefreshLeaderboard(TUIItem* item)
{
    (void)item;
    TUIGrid* grid = pLeaderboardGrid;
    if (!grid)
        return 0;
    const TLeaderboard::TList* list = g_Leaderboard ? g_Leaderboard->GetList(grid->indexInParent) : nullptr;
    const int entries = list ? list->Count() : 0;
    // One row more than the entries, for the header. Ten entries give 11 rows, with entries 0 to 9
    // on rows 1 to 10; a missing or empty list still leaves one row.
    grid->rowCount = entries + 1;
    grid->UpdateLayout();
    // A shorter list can leave the selection past the end: with row 8 selected and 4 rows left,
    // row 3 is taken. As rowCount is at least 1 here, the result can't be negative.
    if (grid->selectedRow >= grid->rowCount)
        grid->SetSelectedRow(grid->rowCount - 1);
    // Each refresh scrolls back to the top. The value is written directly, so the change callbacks
    // are fired by hand to let them learn of it.
    if (TUISlider* bar = grid->pScrollBar)
    {
        bar->value = 0.0f;
        bar->Update();
        bar->valueChangedList.Fire(bar);
    }
    const float width = grid->size.x - ScrollBarRoom;
    // The shares add up to 13. With 650 units left beside the scroll bar, the columns get 100,
    // 250, 100, 150 and 50.
    for (int column = 0; column < ColumnCount; ++column)
        grid->SetColumnWidth(column, width * ColumnShares[column] / 13.0f);
    return 0;
}

// A null item keeps the current list and merely refreshes it.
int TLeaderboardScreen::OnLeaderboardLevelChosen(TUIItem* item)
{
    if (pLeaderboardGrid && item)
        pLeaderboardGrid->indexInParent = item->indexInParent;
    return RefreshLeaderboard(item);
}

int TLeaderboardScreen::OnLeaderboardCell(TUIGridCell* cell)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    if (!fonts || !pLeaderboardGrid || !cell)
        return 0;
    // The header moves with the scrolling: the row whose number equals the slider's whole value
    // shows the titles. A value of 3.7 is cut to 3, so row 3 then draws titles in place of entry
    // 2.
    const TUISlider* bar = pLeaderboardGrid->pScrollBar;
    const TLeaderboardCellText shown =
        GetLeaderboardCellText(*cell, pLeaderboardGrid->indexInParent, bar ? static_cast<int>(bar->value) : 0);
    if (shown.IsEmpty())
        return 0;
    if (!__SetUIFont(shown.fontName, shown.fontSize, 0.0f))
        return 0;
    // Titles carry a text id and are looked up in the current language; entries carry finished
    // text, so a player's name is printed as it stands.
    if (!shown.textId.IsEmpty())
        fonts->PrintLocalized(shown.x, shown.y, shown.color, shown.textId, shown.alignment, -1.0f);
    else
        fonts->Print(shown.x, shown.y, shown.color, shown.text.c_str(), shown.alignment, -1.0f);
    return 0;
}

TLeaderboardCellText GetLeaderboardCellText(const TUIGridCell& cell, int listIndex, int headerRow)
{
    TLeaderboardCellText shown;
    const TLeaderboard::TList* list = g_Leaderboard ? g_Leaderboard->GetList(listIndex) : nullptr;
    const int entries = list ? list->Count() : 0;
    const float left = cell.x + ScoreCellInset;
    const float right = cell.x + cell.width - ScoreCellInset;
    if (cell.row == headerRow)
    {
        // The first entry alone decides whether the count column has a title. An empty list has no
        // first entry and so shows no such title.
        const TFernhollowLeaderboardItem* first = TLeaderboardScreen::GetLeaderboardEntry(listIndex, 0);
        const bool counted = first && first->gameType != TFernhollowLeaderboardItem::GameTypeTimed;
        const char* headers[ColumnCount] = {nullptr, "GridHeaderPlayerName", counted ? "GridHeaderLogCount" : nullptr,
                                            "GridHeaderTimeSpent", nullptr};
        // The range tests must come before the array access, which they guard.
        if (cell.column < 0 || cell.column >= ColumnCount || !headers[cell.column])
            return shown;
        shown.textId = TName(headers[cell.column]);
        shown.fontName = TName("Fontin Bold Shadow 30");
        shown.fontSize = 23.5f;
        shown.alignment = cell.column == 1 ? AlignLeft : AlignRight;
        shown.x = cell.column == 1 ? left : right;
        shown.y = cell.y + ScoreCellInset - 2.0f;
        return shown;
    }
    // Row 0 asks for entry -1 and gets null, so it stays blank when scrolling has moved the header
    // to another row.
    const TFernhollowLeaderboardItem* entry =
        cell.row >= 0 && cell.row <= entries ? TLeaderboardScreen::GetLeaderboardEntry(listIndex, cell.row - 1) : nullptr;
    if (!entry)
        return shown;
    const bool timed = entry->gameType == TFernhollowLeaderboardItem::GameTypeTimed;
    // Starts empty because columns that write nothing here still have it appended below.
    char line[64] = "";
    switch (cell.column)
    {
    case 0:
        snprintf(line, sizeof(line), "%d.", cell.row);
        shown.color = GameMenuStyle::TextGrey;
        break;
    case 1:
        // The name bypasses the 64-byte buffer, so it isn't cut to that length.
        shown.text = entry->name.Data() ? entry->name.Data() : u"";
        break;
    case 2:
        if (!timed)
            snprintf(line, sizeof(line), "%d+%d", entry->treeCount, entry->logCount);
        break;
    case 3:
        // The temporary string lives until the end of the whole statement, so its c_str() stays
        // valid during the call.
        snprintf(line, sizeof(line), "%s", FormatGameTime(entry->time).c_str());
        shown.color = timed ? GameMenuStyle::White : GameMenuStyle::TextGrey;
        break;
    default:
        break;
    }
    shown.text += WidenUIText(line);
    shown.fontName = TName("Fontin Shadow 20");
    shown.fontSize = 20.0f;
    shown.alignment = cell.column == 1 ? AlignLeft : AlignRight;
    shown.x = cell.column == 1 ? left : right;
    shown.y = cell.y + ScoreCellInset;
    return shown;
}
