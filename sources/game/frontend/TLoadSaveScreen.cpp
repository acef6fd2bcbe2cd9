// TLoadSaveScreen: the small "LoadSave" menu that leads to saving the
// running game, the saved games, the leaderboard and the profiles.
#include "game/frontend/TLoadSaveScreen.h"

#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowPlayerProfile.h"

#include <iterator>

namespace {

using MenuParts::Enable;
using TLoadSaveItemCallback = TScreenItemCallback<TLoadSaveScreen>;

constexpr TScreenPlank<TLoadSaveScreen> LoadSaveButtons[] = {
    {"LoadSaveSave", &TLoadSaveScreen::OnSaveGame},
    {"LoadSaveLoad", &TLoadSaveScreen::ShowLoadGameWindow},
    {"LoadSaveLeaderboard", &TLoadSaveScreen::ShowLeaderboardWindow},
    {"LoadSaveProfiles", &TLoadSaveScreen::ShowProfilesWindow},
};

} // namespace

void TLoadSaveScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("LoadSave", 0, "LoadSave");
    if (!window)
        return;
    window->showList.Add(TrackedNew<TLoadSaveItemCallback>(this, &TLoadSaveScreen::OnLoadSaveShown));
    auto* menu = static_cast<TUIMenu*>(window->CreateChild("Menu", "TUIMenu"));
    menu->columns = 1;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    menu->anchors.SetLeftCentre(0.5f);
    menu->anchors.SetTopCentre(0.5f);
    menu->selectionList.Add(TrackedNew<TSelectionCallback>(&manager, &TGameMenuManager::OnMenuSelectionChanged));
    manager.aMenu[TGameMenuManager::LoadSaveMenu] = menu;
    manager.CreateMenuMarker(window, "ButtonAxeLoadSave", menu, TGameMenuManager::LoadSaveMarker);
    for (size_t i = 0; i < std::size(LoadSaveButtons); ++i)
    {
        const TScreenPlank<TLoadSaveScreen>& plank = LoadSaveButtons[i];
        TUIButton* button = menu->AddButton(plank.textId, ChooseCaptionStyle(plank.textId, "Wood"), TUIItem::FlagSilent);
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TItemCallback>(&manager, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TLoadSaveItemCallback>(this, plank.action));
        aLoadSaveButton[i] = button;
    }
    // Saving needs a running game and loading a saved game: the show
    // decides.
    Enable(aLoadSaveButton[0], false);
    Enable(aLoadSaveButton[1], false);
}

int TLoadSaveScreen::OnLoadSaveShown(TUIItem* item)
{
    (void)item;
    const TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    Enable(aLoadSaveButton[0], LevelFlow()->IsInGame() && profile);
    Enable(aLoadSaveButton[1], profile && profile->GetSavedGameCount() > 0);
    return 0;
}

int TLoadSaveScreen::OnSaveGame(TUIItem* item)
{
    (void)item;
    TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    if (!profile || !LevelFlow()->IsInGame())
        return 0;
    if (!profile->SaveGame(0))
    {
        manager.ShowSaveFailed();
        return 0;
    }
    manager.ReturnToGame();
    return 0;
}

int TLoadSaveScreen::ShowLoadGameWindow(TUIItem* item)
{
    (void)item;
    manager.ShowDialog(TName("LoadGame"));
    return 0;
}

int TLoadSaveScreen::ShowLeaderboardWindow(TUIItem* item)
{
    (void)item;
    manager.ShowDialog(TName("Leaderboard"));
    return 0;
}

int TLoadSaveScreen::ShowProfilesWindow(TUIItem* item)
{
    (void)item;
    manager.ShowDialog(TName("Profiles"));
    return 0;
}
