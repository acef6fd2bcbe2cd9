#pragma once
// Tutorial 1 played to its end as a user plays it, a part of the user script
// (TUserScript.h), on a clock of its own: from the start of this part every
// frame is a fixed step long, whatever the frame took, so that the game's
// timeline does not depend on the machine. Over the running level, Esc
// brings the main menu back; a click on "New game" opens its window and one
// on the first tutorial's plank asks to leave the running game, which the
// first button confirms. Once tutorial 1 has loaded behind the fader and its
// start dialog has come, Enter closes the dialog, B latches the cutter's
// handbrake (the HUD is looked at then) and E starts the cut; the script
// then steps the frames until the level is over. The front end's menus are watched through a recorder that
// passes every call on.

#include "game/logic/TGameMenuMethods.h"

#include "core/math/TVector.h"

#include <cstdint>
#include <string>
#include <vector>

class TGameMenuManager;
class TMenuScript;

// What the HUD shows over a running level: the four counters (and those
// with a text), the avatar row with a selected avatar, the keys panel.
struct THudSeen
{
    int countersShown = 0;
    int countersWithText = 0;
    bool avatarsShown = false;
    bool avatarSelected = false;
    bool keysShown = false;
};
THudSeen SeeHud(const TGameMenuManager& menu);

// Counts the calls the running level makes of the menus, then passes each
// on to the menus it stands in front of.
class TTutorialMenus : public TGameMenuMethods
{
public:
    void ShowMenu(TMenuView view, TMenuSwitch force) override { next->ShowMenu(view, force); }
    void HideFader() override { next->HideFader(); }
    void ShowLevelStartDialog(int levelCode) override
    {
        ++startDialogs;
        next->ShowLevelStartDialog(levelCode);
    }
    void ShowGameOver() override
    {
        ++gameOvers;
        next->ShowGameOver();
    }
    void ShowLevelCompleted() override
    {
        ++levelsCompleted;
        next->ShowLevelCompleted();
    }
    void ShowLoadFailed() override { next->ShowLoadFailed(); }
    void ShowConfirmVehicleReset() override { next->ShowConfirmVehicleReset(); }
    void ShowTreeChopped() override
    {
        ++treesChopped;
        next->ShowTreeChopped();
    }
    void ShowChipProgress(int show) override { next->ShowChipProgress(show); }
    int ShowTutorialPage(int machine, int page) override { return next->ShowTutorialPage(machine, page); }
    void ShowWarning(const char* text) override
    {
        ++warnings;
        next->ShowWarning(text);
    }
    bool IsGameUIShowing() override { return next->IsGameUIShowing(); }
    void WithdrawContinue() override { next->WithdrawContinue(); }

    TGameMenuMethods* next = nullptr;
    int startDialogs = 0;
    int gameOvers = 0;
    int levelsCompleted = 0;
    int treesChopped = 0;
    int warnings = 0;
};

class TTutorialScript
{
public:
    enum TStep
    {
        StepMenuToggle,
        StepMainMenu,
        StepNewGame,
        StepConfirm,
        StepLevelStarting,
        StepStartDialog,
        StepHandbrake,
        StepAction,
        StepCutting,
        StepDone,
    };

    // Every frame of this part lasts this long for the game: the longest
    // frame the timer takes, so that the cut needs the fewest frames.
    static constexpr float FixedStep = 0.2f;
    // Frames a step may wait before the script gives up on it; the cut's
    // step waits for the level's end.
    static constexpr int StepFrames = 120;
    static constexpr int CutFrames = 600;

    // One step a frame; true once the script has run to its end (or given
    // up on a step). The real clock and the menus are back by then.
    bool Update(int frame, const TMenuScript& script);

    int step = StepMenuToggle;
    // The step the script gave up on; -1 while none.
    int gaveUpAt = -1;
    // The frames this part ran on the fixed step.
    int fixedFrames = 0;
    // The start dialog of tutorial 1 came (with the level's code then) and
    // Enter closed it; the level flow ran then.
    bool startDialogShown = false;
    int levelCode = 0;
    bool startDialogClosed = false;
    int stateAfterDialog = -1;
    // The HUD once the level ran (after B).
    THudSeen hud;
    // B latched the cutter's handbrake; E started the cut of the tree in
    // front of the saw (menus.warnings counts the warnings it got instead).
    bool handbrakeLatched = false;
    bool cutStarted = false;
    int cutTree = -1;
    // Where the cut tree stood: its foot and its standing body's centre;
    // where its lying body came to rest.
    TVector stump{};
    TVector standingCentre{};
    TVector lyingCentre{};
    bool lyingShown = false;
    // What each frame of the cut showed and played, against the time of
    // the cut's animation in that frame's update (the animation moves on
    // when the frame is drawn), which the cutter's step read.
    struct TCutFrame
    {
        float time = 0.0f;
        // The saw's two loops (idle and cutting) hold sounds, with the
        // volumes they are headed for.
        bool sawRunning = false;
        float idleVolume = 0.0f;
        float activeVolume = 0.0f;
        bool chips = false;
        bool falling = false;
    };
    std::vector<TCutFrame> cutFrames;
    // The animation once the tree had landed: stopped, at its start.
    bool animationPlaysAtEnd = true;
    float animationTimeAtEnd = -1.0f;
    // The level as the cut left it: its dialog on top and whether the
    // tutorial window still showed a page behind it.
    std::string dialogAtEnd;
    bool tutorialWindowAtEnd = false;
    int finalState = -1;
    int treeCount = -1;
    bool treeDead = false;
    TTutorialMenus menus;

private:
    void _Next(int frame)
    {
        ++step;
        stepFrame = frame;
    }
    void _StartClock();
    void _StopClock();
    void _NoteLanding();
    void _NoteCutFrame();

    int stepFrame = 0;
    bool clockRunning = false;
    TGameMenuMethods* previousMenus = nullptr;
};
