// TLoadSaveScreen: the small "LoadSave" menu that leads to saving the
// running game, the saved games, the leaderboard and the profiles.
#include "game/frontend/TLoadSaveScreen.h"

#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowPlayerProfile.h"

namespace {

using MenuParts::Enable;
using TLoadSaveItemCallback = TScreenItemCallback<TLoadSaveScreen>;

// The game's saved games carry no user value.
constexpr int32_t NoUserValue = 0;
// The HUD's notice after a save.
constexpr const char* SavedNotice = "HUDGameSaved";

constexpr TScreenPlank<TLoadSaveScreen> LoadSaveButtons[] = {
    {"LoadSaveSave", &TLoadSaveScreen::OnSaveGame},
    {"LoadSaveLoad", &TLoadSaveScreen::ShowLoadGameWindow},
    {"LoadSaveLeaderboard", &TLoadSaveScreen::ShowLeaderboardWindow},
    {"LoadSaveProfiles", &TLoadSaveScreen::ShowProfilesWindow},
};

} // namespace

void TLoadSaveScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("LoadSave", TMenuWindowFrame::None, "LoadSave");
    if (!window)
        return;
    window->showList.Add(TrackedNew<TLoadSaveItemCallback>(this, &TLoadSaveScreen::OnLoadSaveShown));
    TUIMenu* menu = CreatePlankMenu(manager, window, 1, 0.5f, 0.5f);
    manager.aMenu[TGameMenuManager::LoadSaveMenu] = menu;
    manager.CreateMenuMarker(window, "ButtonAxeLoadSave", menu, TGameMenuManager::LoadSaveMarker);
    AddPlanks(manager, this, menu, LoadSaveButtons, "Wood", &aLoadSaveButton);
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
    if (!profile->SaveGame(NoUserValue))
    {
        manager.ShowSaveFailed();
        return 0;
    }
    // Back in the game at once; the HUD's notice says the save was made.
    manager.ReturnToGame();
    manager.ShowWarning(SavedNotice);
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
