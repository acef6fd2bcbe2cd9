#pragma once
// The bookkeeping every scripted run of the program shares. A run's script
// is the "Test" manager of the run (ScriptSlot.h): once a pass it counts the
// frame, moves a fixed-step clock on (FixedStepClock.h) when the script
// asked for one, gives up on a step that waited too long, and otherwise
// hands the pass to the script's own Play. Steps are numbered by the script;
// the first three of a script that starts a level from the main menu are
// the menu's (StartLevel). Keys are SDL events: Press holds a key down for
// a few passes and moves the step on, KeyUp lets it go; keys held with Hold
// are let go when the run closes. Closing takes the focus from the window
// and closes it a few passes later.

#include "ShippedStartUp.h"
#include "engine/system/managers/TTestManager.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class TGameLogicManager;
class TGameMenuManager;
class TUIItem;

class TProgramRunScript : public TTestManager
{
public:
    // A level of the "New game" window (a tutorial, level or bonus level),
    // entered through its plank and the start dialog's OK once the level is
    // loaded and ready.
    struct TLevelEntry
    {
        const char* plank = nullptr;
        // The window's child clicked when the plank is not listed.
        int fallbackChild = 0;
        int levelCode = 0;
        bool (*ready)(TGameLogicManager& logic) = nullptr;
        // How a click reaches an item.
        void (*click)(TUIItem* item) = nullptr;
        // The window's menu that holds the plank: 1 the tutorials, 2 the
        // levels, 3 the bonus levels.
        int menu = 1;
    };

    // name prefixes the log's step lines; a step waits at most stepFrames
    // passes; keyFrames is how long Press holds its key.
    TProgramRunScript(const char* name, int stepFrames, int keyFrames = 3);

    void UpdateManager(float dt) final;

    // A run starts at its first step; lastStep (the run's record of where
    // the script stopped) follows the steps. A null lastStep ends the run.
    void Begin(int* lastStep, int firstStep = 0);
    // The program's start-up run in the folder with this script as the
    // "Test" manager, from the first step on; the fixed-step clock stopped
    // once it has ended.
    ShippedStartUp::TResult Run(const std::filesystem::path& folder, int* lastStep, int firstStep = 0);

protected:
    // One pass of the script while its run is open.
    virtual void Play(TGameMenuManager* menu, TGameLogicManager* logic) = 0;
    // Whether the current step has waited too long.
    virtual bool OutOfTime() const;

    // The first three steps: the main menu's "New game", the level's plank,
    // the start dialog's OK; false once past them.
    bool StartLevel(TGameMenuManager* menu, TGameLogicManager* logic, const TLevelEntry& entry);
    // The level runs: state 2 without a dialog, for a few passes.
    bool LevelRunning(TGameMenuManager* menu, TGameLogicManager* logic) const;
    // The item and every item above it are shown and done fading
    // (MenuInput.h).
    static bool Settled(TUIItem* item);
    // A click reaches the item: it is settled and enabled.
    static bool TakesClicks(TUIItem* item);
    // The main menu is up and still, past the program's first passes.
    bool MainMenuReady(TGameMenuManager* menu) const;

    void Next();
    void GoTo(int next);
    void Press(SDL_Scancode key);
    // True while the key of the last Press is still held.
    bool KeyUp();
    void Hold(SDL_Scancode key, bool down);
    void Close();
    bool IsClosing() const { return closing; }
    // Every pass lasts this long for the game from FixedStepClock::Start on.
    void UseFixedStep(float seconds) { fixedStep = seconds; }
    // The run's window in place of the shipped 1280 x 800: a run that looks
    // at the game's state, not at its pictures, draws fewer pixels.
    void UseWindowSize(int width, int height)
    {
        windowWidth = width;
        windowHeight = height;
    }

    int step = 0;
    int frame = 0;
    int stepFrame = 0;
    // When the step began, in wall time.
    std::chrono::steady_clock::time_point stepStart = std::chrono::steady_clock::now();

private:
    const char* name;
    int stepFrames;
    int keyFrames;
    int* lastStep = nullptr;
    float fixedStep = 0.0f;
    int windowWidth = 0;
    int windowHeight = 0;
    bool closing = false;
    bool closed = false;
    bool keyDown = false;
    SDL_Scancode pressed = SDL_SCANCODE_UNKNOWN;
    std::vector<SDL_Scancode> held;
};

// The console's lines with which a player opens every level of the "New
// game" window and the create screen's map.
inline constexpr const char* OpenAllLevelsLines = "cheating.login QuTeMoLaVinoRedaxa\ncheating.openalllevels\n";
// Puts the lines into the folder's start-up script, before its main loop.
void InsertStartUpLines(const std::filesystem::path& folder, const std::string& lines);

// A level of the test's own in the folder's data, built by the level
// builder from its source text as content/levels/NAME.level in a copy of
// the content (the level's code names the file: "level_tutorial4" is code
// 24) into data/NAME.data. The builder's errors; empty once built.
std::string BuildProgramLevel(const std::filesystem::path& folder, const std::string& name, const std::string& source);
