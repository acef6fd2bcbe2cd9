#pragma once
// The main menu as a user meets it, a part of the user script
// (TUserScript.h). At the start the screen fades in from black; the script
// then puts the menu out of sight, so that the steps after it see the bare
// screen. Later, with the menu back (the menu's repository loaded again
// rebuilds it), the Down key brings the axe beside "New game", a click on
// that plank opens the "NewGame" window, Esc closes it, the keys go through
// the options (TOptionsScript.h), a click on "Credits" shows the credits
// picture and a click on its "Back" closes it, and in "NewGame" again Down
// puts the axe beside the first level and Return starts it behind the fader, which goes once the level has loaded; its start dialog
// shows the level's goals and a click on its OK plank closes it. Frames are
// read back on the way. At the end of the run, over whatever level is then
// running, Esc (the shipped binds' menu toggle) brings the main menu back,
// and a click on its "Quit" plank fades to black and ends the main loop.

#include "TOptionsScript.h"
#include "MenuInput.h"

#include <cstdint>
#include <string>
#include <vector>

class TUIItem;

class TMenuScript
{
public:
    enum TStep
    {
        StepMenuBack,
        StepMenuFrame,
        StepDown,
        StepClickNewGame,
        StepNewGameShown,
        StepEscape,
        StepOptions,
        StepCredits,
        StepCreditsShown,
        StepOpenAgain,
        StepLevelMarked,
        StepClickLevel,
        StepLevelStarting,
        StepStartDialog,
        StepStartDialogClick,
        StepDone,
    };

    // A rectangle of the menu in the frame's pixels.
    struct TRect
    {
        std::string name;
        int left = 0, top = 0, right = 0, bottom = 0;
        bool disabled = false;
    };

    // The item's rectangle in the frame's pixels.
    TRect _Rect(TUIItem* item) const;
    // Moves the mouse to the item's centre and clicks the left button.
    void _Click(TUIItem* item) const;

    // The start, one call a frame: true once the fader has gone and the menu
    // is out of sight.
    bool Start(int frame);
    // One step a frame; true once the script has run to its end.
    bool Update(int frame);
    // The way out, one step a frame, until the loop ends.
    void Quit(int frame);

    enum TQuitStep
    {
        QuitStepStartDialog,
        QuitStepMenu,
        QuitStepFading,
    };
    int quitStep = QuitStepStartDialog;

    int step = StepMenuBack;
    // The frame's centre under the fader (ARGB) and whether the cursor was
    // hidden then; the frame in which the fader had gone and whether the
    // cursor was shown by then.
    uint32_t underFaderPixel = 0;
    bool underFaderRead = false;
    bool cursorHiddenUnderFader = false;
    int faderGoneFrame = -1;
    bool cursorShownAfterFader = false;

    // The menu's frame with the background, the title and the planks.
    std::vector<uint32_t> menuPixels;
    int width = 0;
    int height = 0;
    std::vector<TRect> menuRects;
    // Text ids of the menu's screens that the current language lacks.
    std::vector<std::string> missingTextIds;
    // The captions too wide for their controls and the controls out of
    // place, in every language at both window sizes (CaptionFit.h).
    std::vector<std::string> captionMisfits;
    // The same over the running level, once its start dialog has closed:
    // the menus rebuilt with the level, and the HUD.
    std::vector<std::string> inGameCaptionMisfits;
    // The axe after the Down key, and the plank it should stand beside.
    bool markerShown = false;
    TRect marker;
    TRect newGamePlank;
    // "NewGame" once shown: its frame, its three menus (tutorials, levels,
    // bonus levels), their planks and its "Back" plank.
    bool newGameOpened = false;
    std::vector<uint32_t> newGamePixels;
    std::vector<TRect> levelMenuRects;
    std::vector<TRect> tutorialRects;
    std::vector<TRect> levelRects;
    std::vector<TRect> bonusRects;
    TRect backRect;
    bool closedByEscape = false;
    // The credits picture on screen: its rectangle and the frame.
    bool creditsShown = false;
    TRect creditsRect;
    std::vector<uint32_t> creditsPixels;
    // The windows still open once the credits' "Back" was clicked.
    std::vector<std::string> openAfterCredits;
    // In "NewGame" again, the item the axe stood beside after Down.
    std::string markedAfterDown;
    // Between "NewGame" and the level: the audio options (TOptionsScript.h).
    TOptionsScript options;
    // The fader was fully black once the first level was chosen.
    bool levelFaded = false;
    // The level flow took the fader away once the level was loaded, and
    // the game ran.
    bool levelShown = false;
    bool inGame = false;
    // The level's start dialog with its three goal icons on screen, and
    // whether a click on its OK plank closed it.
    bool startDialogShown = false;
    int goalIconsShown = 0;
    bool startDialogClosedByClick = false;
    TRect startDialog;
    TRect startDialogTitle;
    TRect startDialogOk;
    // Frames the script waits for the level.
    static constexpr int LevelFrames = 1000;

    // The running level's start dialog was closed; the main menu came back
    // over the level; its "Quit" plank was clicked, and the fader then stood
    // black with the action it waited for taken (the loop ends in that
    // pass).
    bool quitStartDialogClosed = false;
    bool menuOverLevel = false;
    bool quitClicked = false;
    bool quitFaded = false;

private:
    void _Next(int frame)
    {
        ++step;
        stepFrame = frame;
        steady.Reset();
    }
    void _ShowMenu(bool show);

    int stepFrame = 0;
    bool optionsDone = false;
    MenuInput::TSteady steady;
    float scale = 1.0f;
};
