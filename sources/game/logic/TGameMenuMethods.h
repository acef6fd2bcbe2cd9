#pragma once
// TGameMenuMethods: what the game logic asks of the front end's menus. The
// front end's menu manager installs itself into g_GameMenuMethods; callers
// go through GameMenu(), which stands in while nothing is installed: each
// operation then logs one line naming itself, the first time, and does
// nothing.

// What ShowMenu puts on screen.
enum class TMenuView : int
{
    Game = 0, // the game's UI; game time runs
    Menu = 1, // the main menu; game time stops
};

// Whether ShowMenu acts on a key the menus have already answered. The key
// that closes the last dialog, or that opens the menu from the game, reaches
// the menu root's Esc in the same frame: a forced switch always acts and
// swallows the next unforced one.
enum class TMenuSwitch : int
{
    Unforced = 0,
    Forced = 1,
};

class TGameMenuMethods
{
public:
    virtual ~TGameMenuMethods() = default;

    // Switches between the menu and the game's UI.
    virtual void ShowMenu(TMenuView view, TMenuSwitch force) = 0;
    // Hides the fader layer at the end of a level change.
    virtual void HideFader() = 0;
    virtual void ShowLevelStartDialog(int levelCode) = 0;
    // Hands result 0 to the profile and shows "GameOver".
    virtual void ShowGameOver() = 0;
    // Hands result 1 to the profile, records the score and shows the dialog.
    virtual void ShowLevelCompleted() = 0;
    virtual void ShowLoadFailed() = 0;
    virtual void ShowConfirmVehicleReset() = 0;
    virtual void ShowTreeChopped() = 0;
    virtual void ShowChipProgress(int show) = 0;
    // Fills and shows the tutorial window (page 0 closes it).
    virtual int ShowTutorialPage(int machine, int page) = 0;
    // Shows the named HUD warning; an empty text hides it.
    virtual void ShowWarning(const char* text) = 0;
    // Withdraws the main menu's offer to continue the newest saved game:
    // a hosted game is not to be replaced by one.
    virtual void WithdrawContinue() = 0;
    // Whether the game's UI (not the menu) is on screen; menus that cannot
    // tell answer false.
    virtual bool IsGameUIShowing() { return false; }
};

// Set by the front end's menu manager; null until then.
extern TGameMenuMethods* g_GameMenuMethods;

// The installed menus, or the stand-in that logs and skips.
TGameMenuMethods* GameMenu();
