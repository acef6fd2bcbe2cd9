/*
 * Plays one run of the program from the inside, a pass at a time. Run installs the script and
 * starts the program; UpdateManager then counts frames, ends a step that has waited too long and
 * otherwise calls Play, whose helpers send input and move the step on. Waits are measured from
 * stepFrame, which GoTo and Close both set to the current frame. After Close, Play gets no more
 * passes until another Begin. The two free functions prepare the data folder and belong before
 * Run.
 */
#include "ProgramRunScript.h"

#include "FixedStepClock.h"
#include "InProcessRun.h"
#include "MenuInput.h"
#include "SavedVariables.h"
#include "ScriptSlot.h"
#include "TemporaryFolder.h"
#include "core/system/TSystemLog.h"
#include "directx/render/device/DeviceVariables.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TGameLogicManager.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Passes between the focus going and the window's close.
constexpr int ProgramRunClosePasses = 5;

} // namespace

TProgramRunScript::TProgramRunScript(const char* name, int stepFrames, int keyFrames)
    : name(name), stepFrames(stepFrames), keyFrames(keyFrames)
{
    flags = 0;
}

// A run is open while lastStep is set, so a null here makes UpdateManager ignore later passes.
// Held keys are only forgotten, without key-up events; Close is what releases them.
void TProgramRunScript::Begin(int* last, int firstStep)
{
    lastStep = last;
    step = firstStep;
    frame = stepFrame = 0;
    stepStart = std::chrono::steady_clock::now();
    closing = closed = keyDown = false;
    held.clear();
}

ShippedStartUp::TResult TProgramRunScript::Run(const std::filesystem::path& folder, int* last, int firstStep)
{
    Begin(last, firstStep);
    ScriptSlot::Use(this);
    SavedVariables window({&DeviceVariables::size});
    if (windowWidth > 0 && windowHeight > 0)
        DeviceVariables::size.value =
            TVariableValue::Float4(static_cast<float>(windowWidth), static_cast<float>(windowHeight), 0.0f, 1.0f);
    const ShippedStartUp::TResult result = ShippedStartUp::Run(folder);
    FixedStepClock::Stop();
    Begin(nullptr);
    return result;
}

void TProgramRunScript::UpdateManager(float dt)
{
    (void)dt;
    if (!lastStep || closed)
        return;
    ++frame;
    if (fixedStep > 0.0f)
        FixedStepClock::Step(fixedStep);
    // Close has set stepFrame, so with the focus taken at frame 100 the window's close event goes
    // out at frame 106. The closed flag keeps it from being sent twice.
    if (closing)
    {
        if (frame > stepFrame + ProgramRunClosePasses)
        {
            UserInput::Window(SDL_WINDOWEVENT_CLOSE);
            closed = true;
        }
        return;
    }
    // In the background, where the device may rest, only the close runs.
    if (!g_DeviceManager->IsDeviceReady())
        return;
    if (OutOfTime())
    {
        Close();
        return;
    }
    Play(g_GameMenuManager, g_GameLogicManager);
}

bool TProgramRunScript::OutOfTime() const
{
    return frame > stepFrame + stepFrames;
}

bool TProgramRunScript::Settled(TUIItem* item)
{
    return MenuInput::Ready(item);
}

bool TProgramRunScript::TakesClicks(TUIItem* item)
{
    return MenuInput::Ready(item) && !item->IsDisabled();
}

bool TProgramRunScript::MainMenuReady(TGameMenuManager* menu) const
{
    return menu && Settled(menu->aMenu[0]) && frame > 10 && !(menu->pFader && menu->pFader->IsVisible());
}

// Answers true even on the pass that clicks OK, so a script's own steps, numbered from 3, begin
// one pass later.
bool TProgramRunScript::StartLevel(TGameMenuManager* menu, TGameLogicManager* logic, const TLevelEntry& entry)
{
    void (*click)(TUIItem*) = entry.click ? entry.click : &UserInput::Click;
    switch (step)
    {
    case 0:
    {
        TUIItem* newGame = menu && menu->aMenu[0] ? menu->aMenu[0]->FindItem(TName("MainNewGame")) : nullptr;
        if (MainMenuReady(menu) && TakesClicks(newGame))
        {
            click(newGame);
            Next();
        }
        return true;
    }
    case 1:
    {
        // The entry's own menu first, then the tutorials', the levels' and
        // the bonus levels' menus.
        TUIItem* plank = nullptr;
        for (int i : {entry.menu, 1, 2, 3})
            plank = !plank && menu->aMenu[i] ? menu->aMenu[i]->FindItem(TName(entry.plank)) : plank;
        if (!plank && menu->aMenu[entry.menu])
            plank = menu->aMenu[entry.menu]->GetChild(entry.fallbackChild);
        if (menu->GetDialogDepth() == 1 && TakesClicks(plank) && frame > stepFrame + 3)
        {
            click(plank);
            Next();
        }
        return true;
    }
    case 2:
    {
        TUIItem* dialog = menu->GetDialogDepth() > 0 ? menu->GetTopDialog() : nullptr;
        TUIItem* ok = dialog ? dialog->FindItem(TName("Button0")) : nullptr;
        // A null ready means the level code decides alone. The code is compared first, so ready is
        // not asked while another level is loaded.
        if (logic->GetLevel() == entry.levelCode && (!entry.ready || entry.ready(*logic)) && TakesClicks(ok) &&
            frame > stepFrame + 3)
        {
            click(ok);
            Next();
        }
        return true;
    }
    default:
        return false;
    }
}

bool TProgramRunScript::LevelRunning(TGameMenuManager* menu, TGameLogicManager* logic) const
{
    return logic->parameters.state == TLevelState::Running && menu->GetDialogDepth() == 0 && frame > stepFrame + 10;
}

void TProgramRunScript::Next()
{
    GoTo(step + 1);
}

// Writes through lastStep, so it needs an open run. The new stepFrame gives the step its full
// waiting time.
void TProgramRunScript::GoTo(int next)
{
    step = next;
    stepFrame = frame;
    stepStart = std::chrono::steady_clock::now();
    *lastStep = step;
    LOG_PRINT(name, "step %d at frame %d", step, frame);
}

// Only one pressed key is remembered, so the following step has to call KeyUp until it returns
// false before another Press.
void TProgramRunScript::Press(SDL_Scancode key)
{
    UserInput::Key(key, true);
    pressed = key;
    keyDown = true;
    Next();
}

// Still true on the pass that lets the key go: pressed at frame 50 with keyFrames 3, the key is
// released at 53 and the step's own work can start at 54.
bool TProgramRunScript::KeyUp()
{
    if (!keyDown)
        return false;
    if (frame >= stepFrame + keyFrames)
    {
        UserInput::Key(pressed, false);
        keyDown = false;
    }
    return true;
}

void TProgramRunScript::Hold(SDL_Scancode key, bool down)
{
    UserInput::Key(key, down);
    // Erasing first keeps a key listed once, however often it is held again.
    held.erase(std::remove(held.begin(), held.end(), key), held.end());
    if (down)
        held.push_back(key);
}

void TProgramRunScript::Close()
{
    for (SDL_Scancode key : held)
        UserInput::Key(key, false);
    held.clear();
    if (keyDown)
        UserInput::Key(pressed, false);
    keyDown = false;
    FixedStepClock::Stop();
    UserInput::Window(SDL_WINDOWEVENT_FOCUS_LOST);
    closing = true;
    stepFrame = frame;
}

void InsertStartUpLines(const std::filesystem::path& folder, const std::string& lines)
{
    const std::filesystem::path script = folder / "system/system.qcom";
    std::string text = ReadWholeFile(script);
    // The lines land directly in front of device.run, so they must end with their own newline. If
    // the script has no such line, find returns npos and insert throws std::out_of_range.
    text.insert(text.find("device.run\n"), lines);
    std::ofstream(script, std::ios::trunc) << text;
}

std::string BuildProgramLevel(const std::filesystem::path& folder, const std::string& name, const std::string& source)
{
    namespace fs = std::filesystem;
    const fs::path content = folder / "content";
    fs::copy(QUELLARY_CONTENT_ROOT, content, fs::copy_options::recursive);
    const fs::path file = content / "levels" / (name + ".level");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << source;
    const fs::path output = folder / "data" / (name + ".data");
    const fs::path errors = folder / "level-builder.err";
    const std::string command =
        std::string(LEVEL_BUILDER_PATH) + " " + file.string() + " " + output.string() + " 2>" + errors.string();
    const bool built = std::system(command.c_str()) == 0 && fs::exists(output);
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    fs::remove_all(content);
    fs::remove(errors);
    // Callers take an empty string as success, so the fixed prefix keeps a failure visible even
    // when the builder wrote no error text.
    return built ? std::string() : "level-builder failed: " + text.str();
}
