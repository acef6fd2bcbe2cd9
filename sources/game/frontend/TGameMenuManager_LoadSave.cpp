// TGameMenuManager: the load/save window, the list of the selected
// profile's saved games, saving, loading, deleting and continuing.
#include "game/frontend/TGameMenuManager.h"

#include "engine/render/TTextureFontManager.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/SavedGameCell.h"
#include "game/frontend/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TFernhollowSavedGame.h"

#include <iterator>

namespace {

using MenuParts::Enable;
using MenuParts::ScrollBarRoom;

// Room between a window's frame and the row of planks below it: the planks
// stand clear of the frame's border.
constexpr float BelowFrameGap = 24.0f;

struct TSavePlank
{
    const char* textId;
    TGameMenuManager::TItemHandler action;
};

constexpr TSavePlank LoadSaveButtons[] = {
    {"LoadSaveSave", &TGameMenuManager::OnSaveGame},
    {"LoadSaveLoad", &TGameMenuManager::ShowLoadGameWindow},
    {"LoadSaveLeaderboard", &TGameMenuManager::ShowLeaderboardWindow},
    {"LoadSaveProfiles", &TGameMenuManager::ShowProfilesWindow},
};

constexpr TSavePlank SavedGameButtons[] = {
    {"Delete", &TGameMenuManager::ShowGameDeleteConfirm},
    {"Load", &TGameMenuManager::OnLoadSelectedGame},
};

} // namespace

void TGameMenuManager::CreateLoadSaveScreens()
{
    _CreateLoadSaveWindow();
    _CreateProfilesWindow();
    _CreateLoadGameWindow();
}

void TGameMenuManager::_CreateLoadSaveWindow()
{
    TUIButton* window = CreateMenuWindow("LoadSave", 0, "LoadSave");
    if (!window)
        return;
    window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnLoadSaveShown));
    auto* menu = static_cast<TUIMenu*>(window->CreateChild("Menu", "TUIMenu"));
    menu->columns = 1;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    menu->anchors.SetLeftCentre(0.5f);
    menu->anchors.SetTopCentre(0.5f);
    menu->selectionList.Add(TrackedNew<TSelectionCallback>(this, &TGameMenuManager::OnMenuSelectionChanged));
    aMenu[LoadSaveMenu] = menu;
    _CreateMenuMarker(window, "ButtonAxeLoadSave", menu, LoadSaveMarker);
    for (size_t i = 0; i < std::size(LoadSaveButtons); ++i)
    {
        const TSavePlank& plank = LoadSaveButtons[i];
        TUIButton* button = menu->AddButton(plank.textId, ChooseCaptionStyle(plank.textId, "Wood"), TUIItem::FlagSilent);
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TItemCallback>(this, plank.action));
        aLoadSaveButton[i] = button;
    }
    // Saving needs a running game and loading a saved game: the show
    // decides.
    Enable(aLoadSaveButton[0], false);
    Enable(aLoadSaveButton[1], false);
}

void TGameMenuManager::_CreateLoadGameWindow()
{
    // The big frame: six columns of dates, names and counts need its room.
    TUIButton* window = CreateMenuWindow("LoadGame", 2, "LoadGame");
    if (!window)
        return;
    window->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::RefreshSavedGames));
    TUIItem* frame = window->FindItem(TName("Window"));
    auto* menu = static_cast<TUIMenu*>(window->CreateChild("Menu", "TUIMenu"));
    menu->columns = 2;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    aMenu[LoadGameMenu] = menu;
    for (size_t i = 0; i < std::size(SavedGameButtons); ++i)
    {
        const TSavePlank& plank = SavedGameButtons[i];
        TUIButton* button = menu->AddButton(plank.textId, ChooseCaptionStyle(plank.textId, "Dila"), TUIItem::FlagSilent);
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TItemCallback>(this, plank.action));
        button->SetEnabled(0);
        aSavedGameButton[i] = button;
    }
    PlaceBelowFrame(menu, frame);

    auto* grid = static_cast<TUIGrid*>((frame ? frame : window)->CreateChild("Grid", "TUIGrid"));
    grid->SetColumnCount(SavedGameGrid::ColumnCount);
    grid->rowHeight = 34.0f;
    grid->anchors.SetLeft(80.0f);
    grid->anchors.SetTop(92.0f);
    grid->anchors.SetRightFromRight(80.0f);
    grid->anchors.SetBottomFromBottom(80.0f);
    grid->cellList.Add(TrackedNew<TCellCallback>(this, &TGameMenuManager::OnSavedGameCell));
    grid->selectionList.Add(TrackedNew<TRowCallback>(this, &TGameMenuManager::OnSavedGameSelected));
    TUISlider* bar = TUISlider::Create(grid, "ScrollBar", 20.0f, 0.0f, "Arrow Up", "Arrow Down", "Bar Vertical",
                                       "Bar Vertical Overlay", 5.0f, 1.0f, nullptr, 20.0f, 0.0f, TUISlider::Vertical);
    grid->SetScrollBar(bar, 0.0f, 0.0f);
    pSavedGamesGrid = grid;
}

void TGameMenuManager::PlaceBelowFrame(TUIItem* menu, TUIItem* frame)
{
    if (!menu)
        return;
    if (menu->pParent)
        menu->pParent->UpdateLayout();
    menu->anchors.SetLeftCentre(0.5f);
    if (frame)
        menu->anchors.SetTop(frame->position.y + frame->size.y + BelowFrameGap);
    menu->UpdateLayout();
}

int TGameMenuManager::OnLoadSaveShown(TUIItem* item)
{
    (void)item;
    const TFernhollowPlayerProfile* profile = SelectedProfile();
    Enable(aLoadSaveButton[0], LevelFlow()->IsInGame() && profile);
    Enable(aLoadSaveButton[1], profile && profile->GetSavedGameCount() > 0);
    return 0;
}

int TGameMenuManager::OnSaveGame(TUIItem* item)
{
    (void)item;
    TFernhollowPlayerProfile* profile = SelectedProfile();
    if (!profile || !LevelFlow()->IsInGame())
        return 0;
    if (!profile->SaveGame(0))
    {
        ShowSaveFailed();
        return 0;
    }
    _ReturnToGame();
    return 0;
}

void TGameMenuManager::ShowSaveFailed()
{
    ShowDialog(TName("SaveFailed"));
}

void TGameMenuManager::_ReturnToGame()
{
    while (GetDialogDepth() > 0)
        CloseDialog();
    ShowMenu(0, 0);
}

int TGameMenuManager::ShowLoadGameWindow(TUIItem* item)
{
    (void)item;
    ShowDialog(TName("LoadGame"));
    return 0;
}

int TGameMenuManager::ShowLeaderboardWindow(TUIItem* item)
{
    (void)item;
    ShowDialog(TName("Leaderboard"));
    return 0;
}

int TGameMenuManager::ShowProfilesWindow(TUIItem* item)
{
    (void)item;
    ShowDialog(TName("Profiles"));
    return 0;
}

int TGameMenuManager::ShowGameDeleteConfirm(TUIItem* item)
{
    (void)item;
    if (pSavedGamesGrid && GetSavedGameOfRow(pSavedGamesGrid->selectedRow))
        ShowDialog(TName("GameDeleteConfirm"));
    return 0;
}

TFernhollowSavedGame* TGameMenuManager::GetSavedGameOfRow(int row)
{
    const TFernhollowPlayerProfile* profile = SelectedProfile();
    if (!profile || row < 1)
        return nullptr;
    return dynamic_cast<TFernhollowSavedGame*>(profile->GetSavedGame(row - 1));
}

int TGameMenuManager::RefreshSavedGames(TUIItem* item)
{
    (void)item;
    TUIGrid* grid = pSavedGamesGrid;
    if (!grid)
        return 0;
    const TFernhollowPlayerProfile* profile = SelectedProfile();
    grid->rowCount = profile ? profile->GetSavedGameCount() + 1 : 0;
    grid->UpdateLayout();
    if (grid->selectedRow >= grid->rowCount)
        grid->SetSelectedRow(grid->rowCount - 1);
    else
        grid->SetSelectedRow(grid->selectedRow);
    const float width = grid->size.x - ScrollBarRoom;
    for (int column = 0; column < SavedGameGrid::ColumnCount; ++column)
        grid->SetColumnWidth(column, width * SavedGameGrid::ColumnShares[column] / SavedGameGrid::ShareSum);
    return 0;
}

int TGameMenuManager::OnSavedGameSelected(int row, int oldRow)
{
    (void)oldRow;
    const bool valid = GetSavedGameOfRow(row) != nullptr;
    for (TUIItem* button : aSavedGameButton)
        Enable(button, valid);
    return 0;
}

int TGameMenuManager::OnSavedGameCell(TUIGridCell* cell)
{
    TTextureFontManager* fonts = g_TextureFontManager;
    TUIGrid* grid = pSavedGamesGrid;
    if (!fonts || !grid || !cell)
        return 0;
    const TUISlider* bar = grid->pScrollBar;
    const int headerRow = bar ? static_cast<int>(bar->value) : 0;
    const TFernhollowSavedGame* savedGame = GetSavedGameOfRow(cell->row);
    if (cell->selected && cell->row != headerRow && savedGame)
        FillGridCell(*cell, GameMenuStyle::TextGrey);
    const TLeaderboardCellText shown = GetSavedGameCellText(*cell, savedGame, headerRow);
    if (shown.IsEmpty() || !__SetUIFont(shown.fontName, shown.fontSize, 0.0f))
        return 0;
    if (!shown.textId.IsEmpty())
        fonts->PrintLocalized(shown.x, shown.y, shown.color, shown.textId, shown.alignment, -1.0f);
    else
        fonts->Print(shown.x, shown.y, shown.color, shown.text.c_str(), shown.alignment, -1.0f);
    return 0;
}

int TGameMenuManager::OnDeleteGameConfirmed(TUIItem* item)
{
    (void)item;
    TFernhollowPlayerProfile* profile = SelectedProfile();
    const int row = pSavedGamesGrid ? pSavedGamesGrid->selectedRow : -1;
    if (!profile || !GetSavedGameOfRow(row))
        return 0;
    if (profile->DeleteSavedGame(row - 1) != 0)
        ShowDialog(TName("GameDeleteFailed"));
    RefreshSavedGames(nullptr);
    return 0;
}

int TGameMenuManager::OnLoadSelectedGame(TUIItem* item)
{
    (void)item;
    const int row = pSavedGamesGrid ? pSavedGamesGrid->selectedRow : -1;
    if (!GetSavedGameOfRow(row))
        return 0;
    showMenuAfterRebuild = 0;
    savedGameToLoad = row - 1;
    FadeAndCall(&TGameMenuManager::DoLoadGame, 0, 0, 1, 0);
    return 0;
}

// Behind the black fader. The list may have changed since the choice: a
// saved game that is gone is a failed load.
int TGameMenuManager::DoLoadGame(int argument)
{
    (void)argument;
    TFernhollowSavedGame* savedGame = GetSavedGameOfRow(savedGameToLoad + 1);
    if (!savedGame)
    {
        while (GetDialogDepth() > 0)
            CloseDialog();
        DoReturnToMainMenu(0);
        ShowLoadFailed();
        return 0;
    }
    LevelFlow()->LeaveLevel();
    LevelFlow()->JoinLevel(savedGame);
    _ReturnToGame();
    return 0;
}

int TGameMenuManager::OnContinue(TUIItem* item)
{
    (void)item;
    const TFernhollowPlayerProfile* profile = SelectedProfile();
    if (showMenuAfterRebuild && profile && profile->GetSavedGameCount() > 0)
    {
        showMenuAfterRebuild = 0;
        savedGameToLoad = 0;
        FadeAndCall(&TGameMenuManager::DoLoadGame, 0, 0, 1, 0);
    }
    if (LevelFlow()->IsInGame())
        ShowMenu(0, 0);
    return 0;
}
