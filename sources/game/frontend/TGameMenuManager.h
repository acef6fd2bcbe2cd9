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
#include "engine/render/TDeviceMethods.h"
#include "engine/sound/TSound.h"
#include "engine/system/TManager.h"
#include "game/logic/TGameMenuMethods.h"

#include <cstdint>

class TUIItem;
class TUIButton;
class TUIEdit;
class TUIGrid;
class TUILabel;
class TUIMenu;
class TUISlider;
class TUIStacker;
class TUIWindow;
struct TUIGridCell;
class TFernhollowLeaderboardItem;
class TFernhollowPlayerProfile;
class TFernhollowSavedGame;
struct TServerInfo;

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

    static constexpr int MenuCount = 14;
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
    void ShowMenu(int show, int force) override { (void)ShowMenuResult(show, force); }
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
    // Shows or hides "ChipBG"; nothing before the HUD is built.
    void ShowChipProgress(int show) override;
    // Fills and shows the HUD's tutorial window with the machine's page, or
    // hides it for page 0; the request is kept for the next rebuild. 1, and
    // nothing kept, while the HUD has no tutorial window.
    int ShowTutorialPage(int machine, int page) override;
    // Shows the localized text of the id in the warning box for 4 s (a
    // second warning restarts the time); an empty or null id hides it.
    void ShowWarning(const char* text) override;
    // "MainContinue" then follows the running game alone.
    void WithdrawContinue() override { showMenuAfterRebuild = 0; }
    bool IsGameUIShowing() override;
    // Adds a line, arrived now, to the HUD's chat in the chat colour of the
    // index; nothing while the HUD has no "ChatMessages" item.
    void AddChatLine(const char16_t* text, const char16_t* sender, int colourIndex);

    // Always 0.
    int ShowMenuResult(int show, int force);
    void FadeAndCall(TAction action, int adjustment, int argument, int hideMenuLayer, int hideFaderOnRebuild);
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
    TUIButton* CreateMenuWindow(const char* windowName, int kind, const char* titleId);
    TUIWindow* CreateDialog(const char* dialogName, int buttonCount, int userValue, int inputKind, int medium);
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

    // The main menu and the road into a level.
    void CreateMenuScreens();
    void CreateMainMenu();
    int OnMainUpdate(TUIItem* item);
    // Covers "MainUI" with the background, its aspect kept, centred.
    void FitMenuBackground();
    int OnMenuSelectionChanged(TUIItem* menu, TUIItem* item);
    // Clicks the item the marker points at; 1 (refused) while more than one
    // dialog or window is open.
    int OnMarkerClick(TUIItem* marker);
    int OnMenuItemClick(TUIItem* item);
    int OnContinue(TUIItem* item);
    int OnNewGame(TUIItem* item);
    int OnProfiles(TUIItem* item);
    int ShowMultiPlayerMenu(TUIItem* item);
    int OnOptionsClick(TUIItem* item);
    int OnCredits(TUIItem* item);
    int OnQuit(TUIItem* item);
    int DoShowNewGameMenu(int argument);
    int OnTutorialChosen(TUIItem* item);
    int OnLevelChosen(TUIItem* item);
    int OnBonusChosen(TUIItem* item);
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

    // Credits and leaderboard.
    void CreateCredits();
    void CreateLeaderboard();
    int RefreshLeaderboard(TUIItem* item);
    int OnLeaderboardLevelChosen(TUIItem* item);
    int OnLeaderboardCell(TUIGridCell* cell);
    static const TFernhollowLeaderboardItem* GetLeaderboardEntry(int listIndex, int entryIndex);

    // The options menu and its controls, video and audio windows, whose
    // rows show and write console variables.
    static constexpr int OptionsMenu = 11;
    static constexpr int OptionsApplyMenu = 12;
    void CreateOptions();
    int OnOptionsControls(TUIItem* item);
    int OnOptionsVideo(TUIItem* item);
    int OnOptionsAudio(TUIItem* item);
    int OnOptionsControlsShown(TUIItem* window);
    int OnOptionsVideoShown(TUIItem* window);
    int OnOptionsAudioShown(TUIItem* window);
    // Saves the settings scripts, the volumes with them.
    int OnOptionsAudioHidden(TUIItem* window);
    // A slider's and a check box's own variable takes its value.
    int OnOptionsSliderChange(TUIItem* slider);
    int OnOptionsCheckBoxClick(TUIItem* checkBox);
    // Switches to the slider's language, re-labels the menus and keeps the
    // choice for the next start in "system/language.qcom".
    int OnOptionsControlsLanguageChange(TUIItem* slider);
    // The resolution slider offers the aspect group's modes.
    int OnOptionsAspectChange(TUIItem* slider);
    // Applies the window size, full screen, detail and gamma and saves them.
    int OnOptionsVideoApply(TUIItem* item);

    // The load/save window, the saved-games list and the profiles window.
    // Every action acts only on a valid row of a selected profile; without
    // one its button stays disabled.
    static constexpr int LoadSaveMenu = 9;
    static constexpr int ProfilesMenu = 10;
    static constexpr int LoadGameMenu = 13;
    // A profile name's characters without the terminator.
    static constexpr int ProfileNameLength = 31;
    void CreateLoadSaveScreens();
    int OnLoadSaveShown(TUIItem* item);
    int OnSaveGame(TUIItem* item);
    void ShowSaveFailed();
    int RefreshSavedGames(TUIItem* item);
    int OnSavedGameSelected(int row, int oldRow);
    int OnSavedGameCell(TUIGridCell* cell);
    int OnDeleteGameConfirmed(TUIItem* item);
    int OnLoadSelectedGame(TUIItem* item);
    int DoLoadGame(int argument);
    // The selected profile's saved game a row of the saved-games grid
    // shows; null for the header and for rows past the list.
    TFernhollowSavedGame* GetSavedGameOfRow(int row);
    int OnProfileCell(TUIGridCell* cell);
    int OnProfileSelected(int row, int oldRow);
    int OnProfilesShown(TUIItem* item);
    int OnProfilesHidden(TUIItem* item);
    int OnNewProfile(TUIItem* item);
    int OnDeleteProfileConfirmed(TUIItem* item);
    int OnSelectProfile(TUIItem* item);
    int OnRenameProfileClick(TUIItem* item);
    int OnRenameProfile(TUIItem* item);
    int OnRenameCancelled(TUIItem* item);
    int ShowLoadGameWindow(TUIItem* item);
    int ShowLeaderboardWindow(TUIItem* item);
    int ShowProfilesWindow(TUIItem* item);
    int ShowGameDeleteConfirm(TUIItem* item);
    int ShowProfilesDeleteConfirm(TUIItem* item);

    // The HUD over a running level (the layer "GameUI"): machine avatars,
    // the level book, counters, alignment radars, state icons, the warning
    // box, the help picture, the chip bar and the keys panel. Every value
    // comes from the game logic's read-only queries; every action goes back
    // through its own operations. The callbacks answer 0.
    static constexpr float WarningTime = 4.0f;
    static constexpr int KeyRowCount = 7;
    void CreateHud();
    int OnHudUpdate(TUIItem* item);
    // Fills the keys panel with the machine's rows; the truck, the chip
    // truck and any other index get none.
    void UpdateVehicleKeys(int machine);
    // vehicle_keys as an integer (a float truncated, a name its hash, any
    // other type -1).
    static int GetVehicleKeys();
    int SelectAvatar(TUIItem* item);
    int OnAvatarClick(TUIItem* item);
    int OnInfoToggle(TUIItem* item);
    int OnInfoUpdate(TUIItem* item);
    int OnCameraLockClick(TUIItem* item);
    int OnHelpIconClick(TUIItem* item);
    int OnHelpScreenClick(TUIItem* item);
    // Opens the full-screen help picture fitted to the layer, or closes it.
    void ToggleHelpScreen();
    // The help picture takes the current language's texture and its size.
    void UpdateHelpPicture();
    // The dot's position in a radar for an alignment whose working window
    // is 1..2 on each axis (1.5 centred), held within 0.8 of the radar's
    // half-size.
    static TVector PlaceRadarDot(const TVector& alignment, const TVector& radarSize, const TVector& dotSize);
    // The localized chip-progress text with the fill: only the first "%d"
    // and "%%" are conversions, anything else is printed as written; at most
    // capacity - 1 units.
    static void FormatChipProgress(const char16_t* format, int fill, char16_t* out, int capacity);

    // The multiplayer menu, the join-server screen with the Internet and
    // LAN server lists, and the create-server screen.
    static constexpr int MultiPlayerMenu = 4;
    static constexpr int ServerTypeMenu = 6;
    static constexpr int JoinActionMenu = 7;
    static constexpr int CreateActionMenu = 8;
    void CreateMultiPlayerScreens();
    int OnMultiPlayerJoinClick(TUIItem* item);
    int OnMultiPlayerCreateClick(TUIItem* item);
    int OnMultiPlayerDisconnect(TUIItem* item);
    // A fresh show clears the join and refreshes the list; the show as a
    // dialog over the screen closes keeps both.
    int OnJoinServerShow(TUIItem* item);
    int OnJoinServerHide(TUIItem* item);
    int OnInternetClick(TUIItem* item);
    int OnLanClick(TUIItem* item);
    int OnRefreshClick(TUIItem* item);
    // 1 when the click was on no header cell, or in LAN mode.
    int OnServerGridHeaderClick(TUIItem* item);
    int DrawServerGridHeader(TUIItem* item);
    int DrawServerGridCell(TUIGridCell* cell);
    int OnFilterChanged(TUIItem* item);
    int OnJoinClick(TUIItem* item);
    void JoinSelectedServer();
    int OnJoinPasswordEntered(TUIItem* item);
    int OnJoinPasswordShow(TUIItem* item);
    int OnJoinCancel(TUIItem* item);
    int OnMultiPlayerJoinUpdate(TUIItem* item);
    int OnCreateServerShow(TUIItem* item);
    int OnCreateServerClick(TUIItem* item);
    int OnFreePlayClick(TUIItem* item);
    int DoStartServerLevel(int argument);
    // The number of servers the join screen lists in its mode.
    int GetListedServerCount();
    // A copy of the listed server at the position; false when there is none.
    bool GetListedServer(int position, TServerInfo* server);

    // Layers.
    TUIButton* pMainUI = nullptr;
    TUIButton* pGameUI = nullptr;
    TUIButton* pModalLayer = nullptr;
    TUIButton* pFader = nullptr;
    TUIItem* pMainMenuBackground = nullptr;
    TUIItem* pHelp = nullptr;
    TUIItem* pMainMenuLayer = nullptr;
    TUIItem* pMainContinue = nullptr;
    TUIItem* pInfoOpen = nullptr;
    TUIItem* pInfoClosed = nullptr;
    TUIItem* pPlayerProfileLabel = nullptr;
    // The level-start dialog's goal icons and their counts.
    TUIItem* pLevelNumTrees = nullptr;
    TUIItem* pLevelNumLogs = nullptr;
    TUIItem* pLevelNumChips = nullptr;
    TUIItem* pLabelLevelTrees = nullptr;
    TUIItem* pLabelLevelLogs = nullptr;
    TUIItem* pLabelLevelChips = nullptr;
    TUIItem* pKeysMainBG = nullptr;
    // The HUD's items the update touches.
    TUIButton* pSelectedAvatar = nullptr;
    // Time, trees, logs, wood chips.
    TUIItem* aCounterLabel[4] = {};
    TUIItem* pWarningBG = nullptr;
    TUIItem* pWarningLabel = nullptr;
    // "LevelTitle", "LevelDescription", "LevelTreeCount", "LevelLogCount",
    // "LevelChipCount", "LevelTimeLeft", "TotalLogCount", "TotalTime".
    TUILabel* aBookLabel[8] = {};
    TUIItem* aBookPicture[3] = {};
    TUIItem* pRadar = nullptr;
    TUIItem* pRadarPlayer = nullptr;
    TUIItem* pRadarDot = nullptr;
    TUIItem* pRadarPlayerDot = nullptr;
    TUIItem* pFellerRadar = nullptr;
    // "Feller Radar Dot", "Feller Radar Hand", "Feller Green Dot",
    // "Feller Height BG", "Feller Height Red", "Feller Height Green".
    TUIItem* aFellerRadarPart[6] = {};
    TUIItem* pHandbrake = nullptr;
    TUIItem* pJointLock = nullptr;
    TUIItem* pAutoCenter = nullptr;
    TUIButton* pCameraLock = nullptr;
    TUIItem* pHelpIcon = nullptr;
    TUIItem* pChatMessages = nullptr;
    TUIItem* pTutorialInfo = nullptr;
    TUIItem* pChipBG = nullptr;
    TUILabel* pChipLabel = nullptr;
    TUILabel* aKeysLabel[KeyRowCount] = {};
    TUIMenu* aMenu[MenuCount] = {};
    // The axe beside the current item of a menu (and of the menus sharing
    // its keys): the menu, its marker and the item the marker points at.
    struct TMenuMarker
    {
        TUIMenu* menu = nullptr;
        TUIButton* marker = nullptr;
        TUIItem* item = nullptr;
    };
    // 0 main menu, 1 the New game window's three menus, 2 options, 3 multiplayer, 4 the join screen's
    // server types, 5 the load/save window.
    static constexpr int MultiPlayerMarker = 3;
    static constexpr int ServerTypeMarker = 4;
    static constexpr int LoadSaveMarker = 5;
    TMenuMarker aMarker[6];
    TUIGrid* pLeaderboardGrid = nullptr;
    // "LoadSaveSave", "LoadSaveLoad", "LoadSaveLeaderboard", "LoadSaveProfiles".
    TUIItem* aLoadSaveButton[4] = {};
    // "New", "Delete", "Rename", "Select".
    TUIItem* aProfileButton[4] = {};
    TUIGrid* pProfilesGrid = nullptr;
    TUIEdit* pProfileEdit = nullptr;
    // Total time, total counts, games.
    TUILabel* aProfileInfo[3] = {};
    TUIGrid* pSavedGamesGrid = nullptr;
    // "Delete", "Load".
    TUIItem* aSavedGameButton[2] = {};
    // Shared by "MainContinue" and "Load".
    int32_t savedGameToLoad = 0;
    // The handler installed before the menu took over the listener.
    TSoundListenerMethods* pSavedListener = nullptr;
    int32_t listenerReset = 0;
    int32_t showMenuAfterRebuild = 1;
    float warningTimeLeft = 0.0f;
    DArray<TUIItem*, 0> modalStack;
    int32_t freePlayChoice = 0;
    TUIItem* pFreePlayCheckBox = nullptr;
    int32_t tutorialMachine = 0;
    int32_t tutorialPage = 0;
    int32_t multiplayerSession = 0;
    // The level chosen last: 1..12, -4, -8, -12, or 21..24 the tutorials.
    int32_t chosenLevel = 0;
    int32_t overlayOpen = 0;
    TAction pendingAction = nullptr;
    int32_t pendingAdjustment = 0;
    int32_t pendingArgument = 0;
    int32_t pendingFirstHide = 1;
    int32_t hideFaderOnRebuild = 1;
    float autoCloseTimeLeft = 0.0f;
    // The dialog the auto-close time was set for.
    TUIItem* pAutoCloseDialog = nullptr;

    // The join screen's state.
    int32_t lanMode = 0;
    int32_t joinRequested = 0;
    int32_t joinPosition = -1;
    uint32_t joinTarget = 0;
    char16_t joinPassword[32] = {};
    uint32_t passwordTarget = 0;
    int32_t joinScreenCovered = 0;
    // The free-play flag of a hosted game.
    int32_t serverFreePlay = 0;

    // The default profile's name source: the login name.
    const char16_t* (*userNameSource)() = nullptr;

private:
    void _StartUp();
    void _CreateDefaultProfile();
    void _Rebuild();
    void _AddLevelGoals();
    void _CloseDialog(bool byPlayer);
    TMenuMarker* _FindMarker(const TUIItem* menuOrMarker);
    void _EnableLevelButtons(bool allOpen);
    void _ShowLevelMenus(int show);
    void _ResetNewGameKeys();
    void _CreateNewGameWindow();
    TUIMenu* _CreateLevelMenu(TUIItem* parent, int columns, float centreY);
    // The axe marker beside a menu's selection (Enter clicks it), kept in
    // aMarker[slot].
    void _CreateMenuMarker(TUIItem* parent, const char* name, TUIMenu* menu, int slot);
    void _CreateOptionsMenu();
    void _CreateControlsWindow();
    void _CreateVideoWindow();
    void _CreateAudioWindow();
    TUIItem* _FindOptionsItem(const char* windowName, const char* itemName);
    // A captioned row with its control; a null handler binds nothing.
    TUISlider* _CreateSliderRow(TUIStacker* stacker, const char* rowName, float maximum, bool valueBar,
                                TItemHandler changed);
    TUIButton* _CreateCheckBoxRow(TUIStacker* stacker, const char* rowName, TItemHandler clicked);
    // The window's vertically centred stack of captioned rows.
    TUIStacker* _CreateRowStacker(TUIItem* window, const char* stackerName);
    // A captioned row with a text box of at most maxLength characters.
    TUIEdit* _CreateEditRow(TUIStacker* stacker, const char* rowName, int maxLength);
    TUIItem* _FindJoinItem(const char* itemName);
    TUIItem* _FindCreateItem(const char* itemName);
    // Shows "JoinServerError" over the join screen and ends the join.
    void _FailJoin();
    void _CloseDialogsAboveJoinScreen();
    // Sets the slider, arranges it and fires its value-changed list.
    void _LoadSlider(const char* windowName, const char* sliderName, float value);
    void _CreateLoadSaveWindow();
    void _CreateProfilesWindow();
    void _CreateLoadGameWindow();
    // Puts the menu's top edge a little below the frame's bottom edge,
    // centred across.
    static void PlaceBelowFrame(TUIItem* menu, TUIItem* frame);
    // The profile of a row of the profiles grid; null outside the list.
    TFernhollowPlayerProfile* _ProfileOfRow(int row);
    // The profiles grid holds a row per profile and selects the row of the
    // given profile index.
    void _RefreshProfiles(int selectRow);
    // Closes every dialog and window and returns to the game.
    void _ReturnToGame();

    void _CreateAvatars(TUIItem* hud);
    void _CreateBook(TUIItem* hud);
    void _CreateCounters(TUIItem* hud);
    void _CreateRadars(TUIItem* hud);
    void _CreateKeysPanel(TUIItem* hud);
    void _UpdateRadars(int machine);
    void _UpdateFellerRadar();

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

// The name the tutorial pages of a machine index are formed with ("Cutter",
// "Puller", ...); "UNDEFINED" outside 0..8.
TName GetTutorialMachineName(int machine);
