#pragma once
// The "Test" manager of the shipped lists, as a user of the program: one step
// a frame once the loop runs. It waits for the menu's fade-in and puts the
// menu out of sight (TMenuScript.h), takes the window's focus away and gives it
// back, minimises and restores it, taps the console's key, types "version"
// and Enter, clicks, looks at the front end's data and draws a sample of it,
// draws a frame of its own along the screen's edges and a
// few batched lines into the post chain, and reads the presented frames
// back, rebuilds the UX images' language variants and loads the engine's
// repository again between two log lines of its own, goes through the main
// menu into the first level, from there back to the main menu and through
// tutorial 1 to its end (TTutorialScript.h), and then loads tutorial 4 from
// the console over it, draws a few frames of it, opens, uses and closes
// the help window over it, and uses the HUD's book and avatars. It stands in both manager systems'
// update lists, so it goes on while the window is deactivated. At the end it
// brings the main menu back over the level and quits through its "Quit"
// plank (TMenuScript.h), which ends the main loop.

#include "FrontEndProbe.h"
#include "TMenuScript.h"
#include "TTutorialScript.h"
#include "engine/input/TInputAction.h"
#include "engine/system/managers/TTestManager.h"
#include "core/math/TColor.h"

#include <cstdint>
#include <string>
#include <vector>

class TUserScript : public TTestManager
{
public:
    // Frames after which the loop is ended whatever happened.
    static constexpr int FrameLimit = 5000;
    // Deactivated passes the script waits before it activates again.
    static constexpr int DeactivatedPasses = 5;
    // Background colours: before the focus goes, and set while minimised.
    static constexpr uint32_t FirstBackground = 0x3080C0;
    static constexpr uint32_t RestoredBackground = 0x40A020;

    enum TStep
    {
        StepStart,
        StepFocusLost,
        StepFocusGained,
        StepMinimized,
        StepRestored,
        StepReadRestoredFrame,
        StepToggleTapped,
        StepTypeVersion,
        StepVersionTyped,
        StepReadConsoleFrame,
        StepClick,
        StepFrontEnd,
        StepFrontEndFrame,
        StepUXReload,
        StepUXReloaded,
        StepCursorShown,
        StepMenu,
        StepTutorial,
        StepLevelLoad,
        StepLevelDrawn,
        StepHelpKey,
        StepHelpOpened,
        StepHelpCategoryPressed,
        StepHelpCategory,
        StepHelpClosePressed,
        StepHelpClosed,
        StepHelpReopened,
        StepHelpUXHidden,
        StepHelpSettled,
        StepHud,
        StepHudBookOpened,
        StepHudBookClosed,
        StepHudAvatarSwitched,
        StepQuit,
    };

    // Updated on every pass, a deactivated pass's zero step included.
    TUserScript() { flags = 0; }

    void UpdateManager(float dt) override;
    void RenderManager() override;

    // What the script saw, read by the tests once the run has ended.
    int frame = 0;
    int step = StepStart;
    // The active system's name and the device's readiness after each
    // activation change, as "Inactive/0", "Normal/1".
    std::vector<std::string> systems;
    // Render calls of this manager at the first and the last deactivated
    // pass, and in the pass after the activation's (twice: for the focus and
    // for the restore).
    std::vector<int> rendersDeactivated;
    std::vector<int> rendersStill;
    std::vector<int> rendersReactivated;
    // The centre pixel of the first frame drawn after the restore (ARGB).
    uint32_t restoredPixel = 0;
    bool restoredRead = false;
    // Whether a dt of 0 came with every deactivated update.
    bool deactivatedDtZero = true;
    int consoleShownAfterTap = -1;
    std::string inputLineAfterTyping;
    // The click action (bound to the left button) over three frames:
    // pressed, released, idle as "PR-" letters.
    std::string clickFrames;
    // What the shipped front-end data gave the program, and the frame with
    // its sample (FrontEndProbe.h) on the sample's background.
    TFrontEndProbe frontEnd;
    // The log lines that open and close the UX step.
    static constexpr const char* UXReloadBegins = "ux reload begins";
    static constexpr const char* UXReloadEnds = "ux reload ends";
    // The UX layers the reloaded menu gave the UX manager.
    int uxLayersReloaded = 0;
    // The main menu: its fade-in at the start, and the way into a level
    // after the UX step.
    TMenuScript menu;
    // From the first level back to the main menu and through tutorial 1 to
    // its end (TTutorialScript.h).
    TTutorialScript tutorial;
    // The console line that loads tutorial 4 (the lifter, the truck crane
    // and the truck) over the level the menu left, and its result.
    static constexpr const char* LevelLoadLine = "resource.load \"data/level_tutorial4.data\"";
    bool cursorShown = false;
    int levelLoaded = -1;
    static constexpr int LevelFrames = 30;
    // The help window over tutorial 4: F1 opens its form (its screen
    // rectangle and the pixels there, the categories its rows show, the
    // page slots shown); a click on the second category's row selects it
    // and shows its pages; the close button hides the form; opened again by
    // a click on the HUD's help icon, "ux.show 0" stops the UX layers'
    // drawing while the form stays open.
    struct THelpProbe
    {
        bool hiddenBefore = false;
        bool opened = false;
        float width = 0.0f;
        float height = 0.0f;
        // The share of the form's pixels that the opening changed, from the
        // window read just before F1 and once the form was open.
        float areaChanged = 0.0f;
        int rowsShown = 0;
        int selectedAfterClick = -1;
        std::vector<bool> slotsAfterClick;
        bool closedByButton = false;
        bool iconShown = false;
        bool reopened = false;
        bool openWhileUXHidden = false;
        bool uxShownAfterCommand = true;
    } help;
    // The HUD over the running tutorial 4: the counters at the top, the
    // avatar row with its selection and the keys panel; a click on the
    // closed book opens it and hides the keys panel, its "Back" closes it;
    // a click on the truck crane's avatar switches to the crane and
    // selects its avatar.
    struct THudProbe
    {
        THudSeen seen;
        bool bookOpened = false;
        bool keysHiddenByBook = false;
        // The open book's "Back" within the book's frame and below the
        // totals' last line.
        bool backInsideBook = false;
        bool backBelowTotals = false;
        bool bookClosed = false;
        bool keysShownAgain = false;
        int machineBeforeClick = -1;
        int machineAfterClick = -1;
        std::string avatarAfterClick;
    } hud;

    // The console frame: the panel fully in and the caret near the top of
    // its blink, with the edges and shapes drawn into the chain.
    bool readBack = false;
    bool readBackEdges = false;
    float apertureWidth = 0.0f;
    float apertureHeight = 0.0f;
    std::vector<uint32_t> pixels;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<std::string> lines;

    // The batched shapes: a rectangle in the frame's upper right, clear of
    // the console's panel, and a line across its middle.
    static constexpr float ShapeLeft = 700.0f;
    static constexpr float ShapeTop = 40.0f;
    static constexpr float ShapeRight = 900.0f;
    static constexpr float ShapeBottom = 120.0f;
    static constexpr float ShapeLineY = 80.0f;
    static inline const TColor ShapeColor{1.0f, 0.0f, 1.0f, 1.0f};

private:
    void _Next() { ++step; stepFrame = frame; }
    void _NoteSystem();
    // Draws the edges and the shapes; false when the frame has no chain.
    bool _DrawEdges();

    int stepFrame = 0;
    int deactivatedPasses = 0;
    // The window just before F1 opened the help form.
    std::vector<uint32_t> beforeHelp;
    int beforeHelpWidth = 0;
    bool presentedReady = false;
    bool edgesInChain = false;
    // Renders that drew the front end's sample into the chain.
    int frontEndDrawn = 0;
    TInputAction click{};
};

// The script of this run.
TUserScript& UserScript();
