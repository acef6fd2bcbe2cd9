#pragma once
// TGameMenuManager: the game's front-end controller, registered as
// ("GameMenu", "GameMenu") into g_GameMenuManager. It builds the whole item
// tree of the UI toolkit under one root with four layers ("MainUI", "GameUI",
// "ModalLayer", "UIFader"), switches between menu and game (pausing game time
// and lending the sound system a fixed listener while the menu is up), runs
// the fader with one pending action, keeps the stack of open dialogs and menu
// windows, starts the profiles and the leaderboard on its first update and
// rebuilds the tree after every cluster load and on "ui_reset".
//
// The main menu and its windows (New game, credits, leaderboard, options,
// load/save, saved games, profiles and the multiplayer screens), the HUD
// and its tutorial window are screens of their own (TMenuScreen), members
// of the manager; the manager keeps what they share: the layers, the modal
// stack, the menus and their markers, the fader and its pending action, the
// chosen level and the saved game to load.
//
// Rules:
// - Item references are non-owning: the items belong to the UI manager's
//   tree and die with it; every cluster unload forgets them.
// - Only one action can be pending on the fader; it is cleared before it
//   runs, so it may store a new one.
// - An open entry of the modal stack is visible exactly while it is the top;
//   "ModalLayer" is visible exactly while the stack is not empty.

#include "core/cluster/TClusterMethods.h"
#include "core/math/TColor.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/sound/TSound.h"
#include "engine/system/managers/TManager.h"
#include "game/frontend/MenuChoices.h"
#include "game/frontend/TCreateServerScreen.h"
#include "game/frontend/TCreditsScreen.h"
#include "game/frontend/THudScreen.h"
#include "game/frontend/TJoinServerScreen.h"
#include "game/frontend/TLeaderboardScreen.h"
#include "game/frontend/TLoadGameScreen.h"
#include "game/frontend/TLoadSaveScreen.h"
#include "game/frontend/TMainMenuScreen.h"
#include "game/frontend/TMultiPlayerScreen.h"
#include "game/frontend/TNewGameScreen.h"
#include "game/frontend/TOptionsScreen.h"
#include "game/frontend/TProfilesScreen.h"
#include "game/frontend/TTutorialScreen.h"
#include "game/logic/TGameMenuMethods.h"

#include <cstdint>

class TUIItem;
class TUIButton;
class TUILabel;
class TUIMenu;
class TUIWindow;
class TFernhollowPlayerProfile;
class TFernhollowSavedGame;

class TGameMenuManager : public TManager,
                         public TClusterMethods,
                         public TSoundListenerMethods,
                         public TDeviceMethods,
                         public TGameMenuMethods
{
public:
    // An action run by the fader once it is fully shown.
    using TAction = int (TGameMenuManager::*)(int);
    using TItemHandler = int (TGameMenuManager::*)(TUIItem*);
    // FadeAndCall's receiver adjustment: every action runs on the manager
    // itself.
    static constexpr int OnManager = 0;
    // The argument of an action that takes none.
    static constexpr int NoArgument = 0;

    static constexpr int MenuCount = 14;
    // The menus of aMenu: the main menu, then the "NewGame" window's
    // tutorials, levels and bonus levels (the other screens' follow beside
    // them).
    static constexpr int MainMenu = 0;
    static constexpr int TutorialsMenu = 1;
    static constexpr int LevelsMenu = 2;
    static constexpr int BonusMenu = 3;
    // The "NewGame" window's titles over its three menus.
    static constexpr const char* NewGameTitleLabels[] = {"Title Label Tutorials", "Title Label Levels",
                                                         "Title Label Bonus"};
    // Dialog button geometry of the localized layout.
    static constexpr float ButtonTextMargin = 18.0f;
    static constexpr float ButtonMinimumWidth = 144.0f;
    static constexpr float ButtonSpacing = 252.0f;
    // The least room between two buttons whose captions are long.
    static constexpr float ButtonGap = 18.0f;
    // The most buttons a dialog lays out.
    static constexpr int MaxDialogButtons = 4;
    static constexpr float FaderFadeIn = 2.0f;
    static constexpr float FaderFadeOut = 3.0f;
    static constexpr float AutoCloseTime = 3.0f;

    TGameMenuManager();
    ~TGameMenuManager() override;

    void BeginManager() override;
    void EndManager() override;
    void RenderManager() override {}
    void UpdateManager(float dt) override;

    void OnClusterUnload() override { ResetItems(); }
    void OnClusterLoad() override;
    void UpdateListener(float dt, TSoundListener* listener) override;
    void OnDeviceReset() override { FitMenuBackground(); }

    // TGameMenuMethods.
    void ShowMenu(TMenuView view, TMenuSwitch force) override { (void)ShowMenuResult(view, force); }
    void HideFader() override;
    void ShowLevelStartDialog(int levelCode) override;
    void ShowLoadFailed() override;
    // Records the lost level in the current profile and shows "GameOver".
    void ShowGameOver() override;
    // Records the won level in the current profile and on the leaderboard,
    // then shows the dialog of the level code (CompletedDialogName).
    void ShowLevelCompleted() override;
    void ShowConfirmVehicleReset() override;
    // "TreeChopped" for 3 s of game, with the debranching sound.
    void ShowTreeChopped() override;
    // The HUD (its screen) shows the chip bar, the warning box, the chat.
    void ShowChipProgress(int show) override { hud.ShowChipProgress(show); }
    // The HUD's tutorial window (its screen) shows the machine's page.
    int ShowTutorialPage(int machine, int page) override { return tutorial.ShowPage(machine, page); }
    void ShowWarning(const char* text) override { hud.ShowWarning(text); }
    // "MainContinue" then follows the running game alone.
    void WithdrawContinue() override { showMenuAfterRebuild = 0; }
    bool IsGameUIShowing() override;
    void AddChatLine(const char16_t* text, const char16_t* sender, int colourIndex)
    {
        hud.AddChatLine(text, sender, colourIndex);
    }

    // Always 0.
    int ShowMenuResult(TMenuView view, TMenuSwitch force);
    void FadeAndCall(TAction action, int adjustment, int argument, TPageOnFade page, TFaderOnRebuild fader);
    int OnFaderShown(TUIItem* item);
    int OnFaderHidden(TUIItem* item);

    void BuildUI();
    void ResetItems();
    void UpdateLocalizedItems();
    int OnEscape(TUIItem* item);

    int DoNextTutorial(int argument);
    int DoReturnToMainMenu(int argument);
    int DoQuit(int argument);
    int OnQuitToMainMenu(TUIItem* item);
    int OnNextTutorial(TUIItem* item);

    // Dialogs and menu windows.
    TUIButton* CreateMenuWindow(const char* windowName, TMenuWindowFrame frame, const char* titleId);
    TUIWindow* CreateDialog(const char* dialogName, int buttonCount, TDialogUse use, TDialogInput input,
                            TDialogFrame frame);
    TUIButton* SetDialogButton(TUIItem* dialog, int index, const char* captionId);
    void LayoutDialogButtons(TUIItem* dialog, int count);
    // The distance between the centres of neighbouring buttons of these
    // widths: 252, or more where two captions are so long that their
    // buttons would overlap.
    static float DialogButtonSpacing(const float* widths, int count);
    void CreateDialogs();
    int ShowDialog(TName dialogName);
    // Closed by code: the last close leaves the toggle suppression clear.
    void CloseDialog() { _CloseDialog(false); }
    // Shows the dialog with an auto-close time: it closes itself once the
    // time has run out while the game is shown, and does not pause the game.
    int ShowDialogWithAutoClose(TName dialogName, float seconds);
    int GetDialogDepth() const { return modalStack.Count(); }
    // The item of that name in the window of that name under "ModalLayer";
    // null when either is missing.
    TUIItem* FindWindowItem(const char* windowName, const char* itemName);
    // The axe marker beside a menu's selection (Enter clicks it), kept in
    // aMarker[slot].
    void CreateMenuMarker(TUIItem* parent, const char* name, TUIMenu* menu, int slot);
    TUIItem* GetTopDialog() const { return modalStack.Count() ? modalStack[modalStack.Count() - 1] : nullptr; }

    // "TutorialCompleted" for 21-23, "LastTutorialCompleted" for 24,
    // "GameFinished" for -12, else "MissionCompleted".
    static const char* CompletedDialogName(int levelCode);
    // The "Reset" button of "ConfirmVehicleReset": the game logic resets the
    // machine.
    int OnConfirmVehicleReset(TUIItem* item);
    int OnDialogButton(TUIItem* item);
    int OnMenuWindowBack(TUIItem* item);
    int OnDialogShown(TUIItem* item);
    int OnDialogHidden(TUIItem* item);
    int OnMenuWindowShown(TUIItem* item);
    int OnMenuWindowHidden(TUIItem* item);
    int OnInputDialogShown(TUIItem* item);

    // The layer "MainUI" with its screens, and the road into a level.
    void CreateMenuScreens();
    // Covers "MainUI" with the background, its aspect kept, centred.
    void FitMenuBackground();
    // The background, an opaque picture, shows settled at full opacity over
    // the whole screen: nothing drawn behind the menu can be seen.
    bool MenuHidesScene() const;
    int OnMenuSelectionChanged(TUIItem* menu, TUIItem* item);
    // Clicks the item the marker points at; 1 (refused) while more than one
    // dialog or window is open.
    int OnMarkerClick(TUIItem* marker);
    int OnMenuItemClick(TUIItem* item);
    int DoShowNewGameMenu(int argument);
    int ChooseGameType(TUIItem* item);
    int OnFreePlay(TUIItem* item);
    int StartNewGame(TUIItem* item);
    int OnNewGameFinallyStart(int argument);
    int OnRestart(TUIItem* item);
    int OnLevelFinished(TUIItem* item);
    // The level after a finished one; EndOfChain back to the main menu.
    static int NextLevel(int levelCode);
    static constexpr int EndOfChain = 666;
    // The profile whose uid the settings select; null when none.
    static TFernhollowPlayerProfile* SelectedProfile();

    // The options menu and the menu of the video window's Apply.
    static constexpr int OptionsMenu = 11;
    static constexpr int OptionsApplyMenu = 12;

    // The load/save, profiles and saved-games windows (their screens), and
    // what they share with "MainContinue": the saved game to load.
    static constexpr int LoadSaveMenu = 9;
    static constexpr int ProfilesMenu = 10;
    static constexpr int LoadGameMenu = 13;
    // A profile name's characters without the terminator.
    static constexpr int ProfileNameLength = 31;
    void CreateLoadSaveScreens();
    void ShowSaveFailed();
    int DoLoadGame(int argument);
    // The selected profile's saved game a row of the saved-games grid
    // shows; null for the header and for rows past the list.
    TFernhollowSavedGame* GetSavedGameOfRow(int row);
    // Closes every dialog and window and returns to the game.
    void ReturnToGame();
    // Puts the menu's top edge a little below the frame's bottom edge,
    // centred across.
    static void PlaceBelowFrame(TUIItem* menu, TUIItem* frame);

    // The multiplayer menu, the join-server screen with the Internet and
    // LAN server lists, and the create-server screen.
    static constexpr int MultiPlayerMenu = 4;
    static constexpr int ServerTypeMenu = 6;
    static constexpr int JoinActionMenu = 7;
    static constexpr int CreateActionMenu = 8;
    void CreateMultiPlayerScreens();
    int DoStartServerLevel(int argument);

    // The screens, each with its own items and handlers.
    TMainMenuScreen mainMenu{*this};
    TCreditsScreen credits{*this};
    TLeaderboardScreen leaderboard{*this};
    TOptionsScreen options{*this};
    TLoadSaveScreen loadSave{*this};
    TLoadGameScreen loadGame{*this};
    TProfilesScreen profiles{*this};
    TMultiPlayerScreen multiPlayer{*this};
    TJoinServerScreen joinServer{*this};
    TCreateServerScreen createServer{*this};
    TNewGameScreen newGame{*this};
    THudScreen hud{*this};
    TTutorialScreen tutorial{*this};

    // Layers.
    TUIButton* pMainUI = nullptr;
    TUIButton* pGameUI = nullptr;
    TUIButton* pModalLayer = nullptr;
    TUIButton* pFader = nullptr;
    TUIItem* pMainMenuBackground = nullptr;
    TUIItem* pMainMenuLayer = nullptr;
    // The level-start dialog's goal icons and their counts.
    TUIItem* pLevelNumTrees = nullptr;
    TUIItem* pLevelNumLogs = nullptr;
    TUIItem* pLevelNumChips = nullptr;
    TUIItem* pLabelLevelTrees = nullptr;
    TUIItem* pLabelLevelLogs = nullptr;
    TUIItem* pLabelLevelChips = nullptr;
    TUIMenu* aMenu[MenuCount] = {};
    // The axe beside the current item of a menu (and of the menus sharing
    // its keys): the menu, its marker and the item the marker points at.
    struct TMenuMarker
    {
        TUIMenu* menu = nullptr;
        TUIButton* marker = nullptr;
        TUIItem* item = nullptr;
    };
    // The markers: of the main menu, of the New game window's three menus,
    // of the options, of the multiplayer menu, of the join screen's server
    // types and of the load/save window.
    static constexpr int MainMarker = 0;
    static constexpr int NewGameMarker = 1;
    static constexpr int OptionsMarker = 2;
    static constexpr int MultiPlayerMarker = 3;
    static constexpr int ServerTypeMarker = 4;
    static constexpr int LoadSaveMarker = 5;
    TMenuMarker aMarker[6];
    // Shared by "MainContinue" and "Load".
    int32_t savedGameToLoad = 0;
    // The handler installed before the menu took over the listener.
    TSoundListenerMethods* pSavedListener = nullptr;
    int32_t listenerReset = 0;
    int32_t showMenuAfterRebuild = 1;
    DArray<TUIItem*, 0> modalStack;
    int32_t freePlayChoice = 0;
    int32_t multiplayerSession = 0;
    // The level chosen last: 1..12, -4, -8, -12, or 21..24 the tutorials.
    int32_t chosenLevel = 0;
    int32_t overlayOpen = 0;
    TAction pendingAction = nullptr;
    int32_t pendingAdjustment = 0;
    int32_t pendingArgument = 0;
    int32_t pendingFirstHide = 1;
    TFaderOnRebuild faderOnRebuild = TFaderOnRebuild::Hide;
    float autoCloseTimeLeft = 0.0f;
    // The dialog the auto-close time was set for.
    TUIItem* pAutoCloseDialog = nullptr;

    // The free-play flag of a hosted game.
    int32_t serverFreePlay = 0;

    // The default profile's name source: the login name.
    const char16_t* (*userNameSource)() = nullptr;

private:
    // Shows or hides the mouse cursor one step of its nesting count.
    static void ShowMouseCursor(bool show);
    void _StartUp();
    void _CreateDefaultProfile();
    void _Rebuild();
    void _AddLevelGoals();
    void _CloseDialog(bool byPlayer);
    TMenuMarker* _FindMarker(const TUIItem* menuOrMarker);

};

extern TGameMenuManager* g_GameMenuManager;

// The module state shared with the screens.
struct TGameMenuState
{
    int32_t toggleSuppressed = 0;
    int32_t rebuildRequested = 0;
    int32_t hideMenuAfterRebuild = 0;
    int32_t started = 0;
};

extern TGameMenuState g_GameMenuState;

// Fonts, colours and the pause owners the dialogs and windows use.
namespace GameMenuStyle {
inline constexpr const char* PauseMenu = "UI.Main.Menu";
inline constexpr const char* PauseModal = "UI.Modal.Box";
inline constexpr const char* TitleFont = "Fontin Bold 30";
inline constexpr const char* TextFont = "Fontin Bold 20";
inline const TColor White{1.0f, 1.0f, 1.0f, 1.0f};
inline const TColor Black{0.0f, 0.0f, 0.0f, 1.0f};
inline const TColor TitleGreen{102.0f / 255.0f, 198.0f / 255.0f, 166.0f / 255.0f, 1.0f};
inline const TColor TextGrey{190.0f / 255.0f, 184.0f / 255.0f, 175.0f / 255.0f, 1.0f};
} // namespace GameMenuStyle

// Picks one of the six plank styles "<prefix>Style<1..6>" for the caption's
// localized text: one of the two whose text margin is nearest 40, never the
// name of the previous call. The answer is overwritten by the next call.
const char* ChooseCaptionStyle(const char* textId, const char* prefix);
