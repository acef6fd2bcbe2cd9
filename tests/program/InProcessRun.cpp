/*
 * Starts the program once inside the test process and feeds its window with made-up SDL events.
 * RunProgram fills a static record on its first call and hands back the same one afterwards;
 * LogTexts takes the quoted texts out of that record's log. The UserInput functions find the
 * window through g_DeviceManager, so they need a running program. ClickAt builds a click from Move
 * and ButtonAt, and SDL's queue keeps the events in the order they were pushed.
 */
#include "InProcessRun.h"

#include "ScriptSlot.h"
#include "ShippedStartUp.h"
#include "TUserScript.h"
#include "TemporaryFolder.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "game/frontend/TUIItem.h"
#include "game/frontend/TUIManager.h"
#include "platform/window/WindowSystem.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

Uint32 WindowId()
{
    return SDL_GetWindowID(__GetSDLWindow(g_DeviceManager->GetWindowHandle()));
}

void Push(SDL_Event& event)
{
    SDL_PushEvent(&event);
}

} // namespace

namespace {

// The run's folder stays until the process ends: a test may start the
// program there again.
const TemporaryFolder& RunFolder()
{
    static const TemporaryFolder folder;
    return folder;
}

} // namespace

const TInProcessRun& RunProgram()
{
    static const TInProcessRun run = [] {
        const TemporaryFolder& folder = RunFolder();
        // The first level, which the menu's user starts, tutorial 1, which
        // he starts next, and the level the script loads from the console.
        ShippedStartUp::CopyData(folder.Path(),
                                 {"data/level1.data", "data/level_tutorial1.data", "data/level_tutorial4.data"});
        ScriptSlot::Use(&UserScript());
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder.Path());
        return TInProcessRun{result.result, result.log, folder.Path()};
    }();
    return run;
}

std::vector<std::string> LogTexts(const TInProcessRun& run, const std::string& part)
{
    std::vector<std::string> texts;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
    {
        // The text lies between the first comma, space and quote and the last closing quote, so
        // quotes inside it survive. In Add( 90 , "abc" ); start is 8 and end is 14: the text
        // begins at 11 and is 3 long. A line without both marks is skipped.
        const size_t start = line.find(", \"");
        const size_t end = line.rfind("\" );");
        if (start == std::string::npos || end == std::string::npos || end <= start)
            continue;
        std::string text = line.substr(start + 3, end - start - 3);
        if (text.find(part) != std::string::npos)
            texts.push_back(std::move(text));
    }
    return texts;
}

namespace UserInput {

void Key(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    Push(event);
}

void Text(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId();
    // The event has a fixed buffer; snprintf cuts a longer text to fit and still ends it with a
    // zero.
    snprintf(event.text.text, sizeof(event.text.text), "%s", text);
    Push(event);
}

void Tap(SDL_Scancode scancode, const char* text)
{
    Key(scancode, true);
    if (text)
        Text(text);
    Key(scancode, false);
}

void Button(Uint8 button, bool down)
{
    ButtonAt(button, down, 100, 100);
}

void Move(int x, int y)
{
    SDL_Event event{};
    event.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, WindowId(), 0, 0, x, y, 0, 0};
    Push(event);
}

void ButtonAt(Uint8 button, bool down, int x, int y)
{
    SDL_Event event{};
    const Uint32 type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // The fields go by position: after the button come its state (1 for pressed), a click count of
    // 1 and a padding byte.
    event.button = SDL_MouseButtonEvent{type, 0, WindowId(), 0, button, static_cast<Uint8>(down), 1, 0, x, y};
    Push(event);
}

void Window(SDL_WindowEventID windowEvent)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId();
    event.window.event = static_cast<Uint8>(windowEvent);
    Push(event);
}

void Click(TUIItem* item)
{
    if (item)
        ClickAt(item, item->size.x / 2, item->size.y / 2);
}

// The UI lays out in its own resolution, which the window's height scales.
void ClickAt(TUIItem* item, float itemX, float itemY)
{
    if (!item)
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(__GetSDLWindow(g_DeviceManager->GetWindowHandle()), &width, &height);
    TUIItem* root = g_UIManager->GetRoot(0);
    // One scale serves both axes: in a window 400 high with a UI 800 high it is 0.5, so a point at
    // 120 lands on pixel 60. Without a root or a height the UI's units count as pixels.
    const float scale =
        root && root->effectiveResolution.y > 0.0f ? static_cast<float>(height) / root->effectiveResolution.y : 1.0f;
    const int x = static_cast<int>((item->absolutePosition.x + itemX) * scale);
    const int y = static_cast<int>((item->absolutePosition.y + itemY) * scale);
    // The move goes first, so the pointer stands at the point when the press arrives.
    Move(x, y);
    ButtonAt(SDL_BUTTON_LEFT, true, x, y);
    ButtonAt(SDL_BUTTON_LEFT, false, x, y);
}

} // namespace UserInput
