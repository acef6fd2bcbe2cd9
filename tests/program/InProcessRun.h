#pragma once
// The program's own start-up in this process: the shipped start-up script
// builds every manager of the shipped lists on the shipped data, and the
// main loop runs headless, once for all the tests of this binary. The "Test"
// manager of those lists is the test's script (TUserScript): it acts as a
// user would, through SDL events pushed to the window.

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <vector>

class TUIItem;

// What one run of the program left: the start-up script's result and its
// log; the script keeps the rest.
struct TInProcessRun
{
    int result = -1;
    std::string log;
    // The folder the run ran in, with what it saved.
    std::filesystem::path folder;
};

// The program runs once per process; every test looks at that run.
const TInProcessRun& RunProgram();

// The lines of the run's log that hold a text, in order (their texts only).
std::vector<std::string> LogTexts(const TInProcessRun& run, const std::string& part);

// Events as the window system gives them to the program's window; pumped by
// the next pass of the main loop.
namespace UserInput {
void Key(SDL_Scancode scancode, bool down);
void Text(const char* text);
// A key pressed and released at once, with the character it types.
void Tap(SDL_Scancode scancode, const char* text);
void Button(Uint8 button, bool down);
// The mouse moved to a point of the window, in its pixels, and a button
// pressed or released there.
void Move(int x, int y);
void ButtonAt(Uint8 button, bool down, int x, int y);
void Window(SDL_WindowEventID event);
// A left click at the item's centre (nothing for a null item), or at a
// point of it: x and y from its top left corner, in the UI's units.
void Click(TUIItem* item);
void ClickAt(TUIItem* item, float x, float y);
} // namespace UserInput
