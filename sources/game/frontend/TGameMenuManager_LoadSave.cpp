// TGameMenuManager: what the load/save screens and the main menu's
// "Continue" share: the selected profile's saved games by row, loading one
// behind the fader and returning to the game.
#include "game/frontend/TGameMenuManager.h"

#include "engine/render/text/TTextureFontManager.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/SavedGameCell.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TFernhollowSavedGame.h"

#include <iterator>

namespace {

// Room between a window's frame and the row of planks below it: the planks
// stand clear of the frame's border.
constexpr float BelowFrameGap = 24.0f;

} // namespace

void TGameMenuManager::CreateLoadSaveScreens()
{
    loadSave.Create();
    profiles.Create();
    loadGame.Create();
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

void TGameMenuManager::ShowSaveFailed()
{
    ShowDialog(TName("SaveFailed"));
}

void TGameMenuManager::ReturnToGame()
{
    while (GetDialogDepth() > 0)
        CloseDialog();
    ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
}

TFernhollowSavedGame* TGameMenuManager::GetSavedGameOfRow(int row)
{
    const TFernhollowPlayerProfile* profile = SelectedProfile();
    if (!profile || row < 1)
        return nullptr;
    return dynamic_cast<TFernhollowSavedGame*>(profile->GetSavedGame(row - 1));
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
    ReturnToGame();
    return 0;
}
