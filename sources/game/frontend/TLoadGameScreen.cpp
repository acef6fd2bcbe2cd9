// TLoadGameScreen: the "LoadGame" window: the selected profile's saved
// games in a grid, deleting and loading the selected one.
#include "game/frontend/TLoadGameScreen.h"

#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/SavedGameCell.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TFernhollowSavedGame.h"

namespace {

using MenuParts::Enable;
using MenuParts::ScrollBarRoom;
using TLoadGameItemCallback = TScreenItemCallback<TLoadGameScreen>;

// The order fixes the indices in aSavedGameButton: 0 is "Delete", 1 is "Load".
constexpr TScreenPlank<TLoadGameScreen> SavedGameButtons[] = {
    {"Delete", &TLoadGameScreen::ShowGameDeleteConfirm},
    {"Load", &TLoadGameScreen::OnLoadSelectedGame},
};

} // namespace

// Builds the button menu and the grid and ties them together: a selection in the grid opens or
// closes the buttons, and the buttons act on the grid's selected row.
void TLoadGameScreen::Create()
{
    // The big frame: six columns of dates, names and counts need its room.
    TUIButton* window = manager.CreateMenuWindow("LoadGame", TMenuWindowFrame::Big, "LoadGame");
    if (!window)
        return;
    window->showList.Add(TrackedNew<TLoadGameItemCallback>(this, &TLoadGameScreen::RefreshSavedGames));
    TUIItem* frame = window->FindItem(TName("Window"));
    TUIMenu* menu = CreatePlankMenu(window, 2);
    manager.aMenu[TGameMenuManager::LoadGameMenu] = menu;
    // Fills aSavedGameButton, so it must run before the loop that disables those buttons.
    AddPlanks(manager, this, menu, SavedGameButtons, "Dila", &aSavedGameButton);
    // Closed until a saved game is selected.
    for (TUIItem* button : aSavedGameButton)
        Enable(button, false);
    TGameMenuManager::PlaceBelowFrame(menu, frame);

    auto* grid = static_cast<TUIGrid*>((frame ? frame : window)->CreateChild("Grid", "TUIGrid"));
    grid->SetColumnCount(SavedGameGrid::ColumnCount);
    grid->rowHeight = 34.0f;
    grid->anchors.SetLeft(80.0f);
    grid->anchors.SetTop(92.0f);
    grid->anchors.SetRightFromRight(80.0f);
    grid->anchors.SetBottomFromBottom(80.0f);
    grid->cellList.Add(TrackedNew<TScreenCellCallback<TLoadGameScreen>>(this, &TLoadGameScreen::OnSavedGameCell));
    // The buttons' state follows the selection through this callback, so every change of row has
    // to go through the grid's SetSelectedRow.
    grid->selectionList.Add(TrackedNew<TScreenRowCallback<TLoadGameScreen>>(this, &TLoadGameScreen::OnSavedGameSelected));
    TUISlider* bar = TUISlider::Create(grid, "ScrollBar", 20.0f, 0.0f, "Arrow Up", "Arrow Down", "Bar Vertical",
                                       "Bar Vertical Overlay", 5.0f, 1.0f, nullptr, 20.0f, 0.0f, TUISlider::Vertical);
    grid->SetScrollBar(bar, 0.0f, 0.0f);
    pSavedGamesGrid = grid;
}

// Only asks. The deletion itself is done by OnDeleteGameConfirmed, which reads the selected row
// anew and checks it again.
int TLoadGameScreen::ShowGameDeleteConfirm(TUIItem* item)
{
    (void)item;
    if (pSavedGamesGrid && manager.GetSavedGameOfRow(pSavedGamesGrid->selectedRow))
        manager.ShowDialog(TName("GameDeleteConfirm"));
    return 0;
}

int TLoadGameScreen::RefreshSavedGames(TUIItem* item)
{
    (void)item;
    TUIGrid* grid = pSavedGamesGrid;
    if (!grid)
        return 0;
    const TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    // Three saved games give 4 rows, the header included. Without a selected profile there are no
    // rows at all, not even a header.
    grid->rowCount = profile ? profile->GetSavedGameCount() + 1 : 0;
    grid->UpdateLayout();
    // Both branches call SetSelectedRow, even for an unchanged row, because that row may now stand
    // for another game and the buttons depend on the selection callback. After the last of three
    // games is deleted, row 3 is out of range and row 2 is taken; with no rows the selection
    // becomes -1.
    if (grid->selectedRow >= grid->rowCount)
        grid->SetSelectedRow(grid->rowCount - 1);
    else
        grid->SetSelectedRow(grid->selectedRow);
    // The width is read after UpdateLayout, and the scroll bar's room is taken off before the
    // columns share the rest.
    const float width = grid->size.x - ScrollBarRoom;
    for (int column = 0; column < SavedGameGrid::ColumnCount; ++column)
        grid->SetColumnWidth(column, width * SavedGameGrid::ColumnShares[column] / SavedGameGrid::ShareSum);
    return 0;
}

int TLoadGameScreen::OnSavedGameSelected(int row, int oldRow)
{
    (void)oldRow;
    // A row without a saved game, such as the header or -1, disables both buttons.
    const bool valid = manager.GetSavedGameOfRow(row) != nullptr;
    for (TUIItem* button : aSavedGameButton)
        Enable(button, valid);
    return 0;
}

int TLoadGameScreen::OnSavedGameCell(TUIGridCell* cell)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    TUIGrid* grid = pSavedGamesGrid;
    if (!fonts || !grid || !cell)
        return 0;
    const TUISlider* bar = grid->pScrollBar;
    // The slider's whole value names the row that shows the titles, so the header stays in view
    // while the games scroll.
    const int headerRow = bar ? static_cast<int>(bar->value) : 0;
    const TFernhollowSavedGame* savedGame = manager.GetSavedGameOfRow(cell->row);
    // The fill is drawn before the text so that the text lies on top of it. The header row and
    // rows without a game get no fill, even when selected.
    if (cell->selected && cell->row != headerRow && savedGame)
        FillGridCell(*cell, GameMenuStyle::TextGrey);
    const TLeaderboardCellText shown = GetSavedGameCellText(*cell, savedGame, headerRow);
    // The font is set only for cells with something to print; if it can't be set, the cell stays
    // without text.
    if (shown.IsEmpty() || !__SetUIFont(shown.fontName, shown.fontSize, 0.0f))
        return 0;
    if (!shown.textId.IsEmpty())
        fonts->PrintLocalized(shown.x, shown.y, shown.color, shown.textId, shown.alignment, -1.0f);
    else
        fonts->Print(shown.x, shown.y, shown.color, shown.text.c_str(), shown.alignment, -1.0f);
    return 0;
}

int TLoadGameScreen::OnDeleteGameConfirmed(TUIItem* item)
{
    (void)item;
    TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    // Without a grid the row is -1, which names no saved game, so the check below ends the call.
    const int row = pSavedGamesGrid ? pSavedGamesGrid->selectedRow : -1;
    if (!profile || !manager.GetSavedGameOfRow(row))
        return 0;
    // Rows count from 1 after the header, saved games from 0: row 3 deletes game 2. Any result
    // other than 0 counts as a failure and opens the dialog.
    if (profile->DeleteSavedGame(row - 1) != 0)
        manager.ShowDialog(TName("GameDeleteFailed"));
    // Runs after a failure too, so the grid again matches the profile's count whatever happened.
    RefreshSavedGames(nullptr);
    return 0;
}

int TLoadGameScreen::OnLoadSelectedGame(TUIItem* item)
{
    (void)item;
    const int row = pSavedGamesGrid ? pSavedGamesGrid->selectedRow : -1;
    if (!manager.GetSavedGameOfRow(row))
        return 0;
    // Clearing this also stops the main menu's OnContinue from loading the newest saved game later
    // on.
    manager.showMenuAfterRebuild = 0;
    // DoLoadGame is handed no argument, so the choice travels in this field and must be set before
    // the fade begins. Row 1 becomes game 0.
    manager.savedGameToLoad = row - 1;
    manager.FadeAndCall(&TGameMenuManager::DoLoadGame, TGameMenuManager::OnManager, TGameMenuManager::NoArgument,
                        TPageOnFade::HideAtOnce, TFaderOnRebuild::Stay);
    return 0;
}
