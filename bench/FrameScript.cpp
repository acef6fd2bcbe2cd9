/*
 * Runs the benchmark as a state machine that the main loop drives through UpdateManager, one call
 * per frame. Each call acts on the current step and ends by stamping both clocks, so the next call
 * can measure the frame in between as a difference. _Next changes the step and notes the frame it
 * began at, and the waits, time limits and warm-up are counted from there. _TimeScene gathers the
 * samples of one scene and draws its floor rounds between them. Results build up in scenes, and
 * failure says why a run stopped early.
 */
#include "FrameScript.h"

#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/managers/TManagerUpdateThread.h"
#include "game/frontend/OptionVariables.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/Tdevice_detaillevelVariable.h"
#include "platform/window/WindowSystem.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <ctime>
#include <iterator>

namespace {

// A level's code as the menu manager takes it, and the first part of its scenes' names.
struct TLevelRun
{
    int code;
    const char* name;
};
// Played in this order. The names, joined to those in DetailNames as in "Tutorial1/Default", must
// match the ones the benchmarks look up, or their scene is not found.
constexpr TLevelRun Levels[] = {{21, "Tutorial1"}, {12, "Level12"}};
// The default detail level, then the lowest the video options offer.
constexpr int Details[] = {Tdevice_detaillevelVariable::DefaultLevel, 0};
// Runs parallel to Details: detailIndex selects from both, so they need the same length and order.
constexpr const char* DetailNames[] = {"Default", "Lowest"};
// Frames the start dialog may take to close on Enter before it is closed.
constexpr int DialogCloseFrames = 100;

double Ms(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds and nanoseconds are both brought to milliseconds: 2 s and 500,000,000 ns give 2500.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Queues a press and a release of Return. SDL copies each event into its queue, so the game sees
// them when it next reads events, not during this call.
void TapReturn()
{
    const Uint32 window = SDL_GetWindowID(__GetSDLWindow(g_DeviceManager->GetWindowHandle()));
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = window;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&event);
    }
}

} // namespace

TFrameSample MeanSample(const std::vector<TFrameSample>& samples)
{
    TFrameSample sum;
    for (const TFrameSample& sample : samples)
    {
        sum.wall += sample.wall;
        sum.cpu += sample.cpu;
    }
    // An empty list divides by 1 and so gives zeros instead of NaN.
    const double n = samples.empty() ? 1.0 : static_cast<double>(samples.size());
    return TFrameSample{sum.wall / n, sum.cpu / n};
}

double WallMs()
{
    return Ms(CLOCK_MONOTONIC);
}

double CpuMs()
{
    return Ms(CLOCK_PROCESS_CPUTIME_ID);
}

// Also used to enter the current step again, which restarts its wait count and with it the
// warm-up.
void TFrameScript::_Next(TStep next)
{
    fprintf(stderr, "bench_frame: frame %d, step %d -> %d\n", frame, static_cast<int>(step), static_cast<int>(next));
    step = next;
    stepFrame = frame;
}

void TFrameScript::_Fail(const std::string& why)
{
    failure = why;
    _Next(StepDone);
}

// Must run once for each timed frame: it adds a thirtieth of each figure, so the fields are means
// only after all 30 calls.
void TFrameScript::_NoteGame(TFrameScene& scene)
{
    // Both are of the previous frame's update: this one is still running.
    double game = g_ManagerManager->updateCpuTime;
    for (int i = 0; i < g_ManagerManager->WorkerCount(); ++i)
        game += g_ManagerManager->Worker(i).lastThreadCpuTime;
    int changes = 0;
    const TManagerManager::TRegistry& registry = g_ManagerManager->Registry();
    for (int i = 0; i < registry.Count(); ++i)
    {
        // Managers that keep no statistics are passed over.
        if (const TManagerStatistics* statistics = registry[i].value->statistics)
            changes += statistics->renderTargetChanges;
    }
    const double n = static_cast<double>(TimedFrames);
    scene.gameMs += game / n;
    scene.updateMs += g_ManagerManager->loopStatistics.updateTime / n;
    scene.renderTargetChanges += changes / n;
}

// Called once per update until it returns true. Updates 1 to 4 of the step only warm up, the fifth
// opens the scene's entry, and the sixth takes the first sample.
bool TFrameScript::_TimeScene(bool menu)
{
    const int since = frame - stepFrame - WarmFrames;
    if (since < 0)
        return false;
    if (since == 0)
    {
        const std::string name = menu ? std::string("Menu")
                                      : std::string(Levels[levelIndex].name) + "/" + DetailNames[detailIndex];
        scenes.push_back(TFrameScene{name, {}, {}, 0.0, 0.0, 0.0});
        return false;
    }
    if (settle > 0)
    {
        --settle;
        return false;
    }
    TFrameScene& scene = scenes.back();
    // The frame that ended at this update, from the previous update.
    scene.frames.push_back(TFrameSample{WallMs() - lastWall, CpuMs() - lastCpu});
    _NoteGame(scene);
    const int timed = static_cast<int>(scene.frames.size());
    // With 30 frames in 5 rounds, a floor round follows samples 6, 12, 18, 24 and 30.
    if (timed % (TimedFrames / Rounds) != 0)
        return false;
    // The first round draws 5 untimed and 6 timed floor frames, the later ones 1 and 6.
    const int warm = scene.floor.empty() ? WarmFrames : 1;
    for (int i = 0; i < warm + FloorFrames / Rounds; ++i)
    {
        const TFrameSample floor = menu ? FrameFloor::MenuFrame() : FrameFloor::LevelFrame();
        if (i >= warm)
            scene.floor.push_back(floor);
    }
    if (timed < TimedFrames)
    {
        settle = SettleFrames;
        return false;
    }
    const TFrameSample frames = MeanSample(scene.frames);
    const TFrameSample floor = MeanSample(scene.floor);
    fprintf(stderr, "bench_frame: %s: %.1f ms, %.1f ms CPU a frame; floor %.1f ms, %.1f ms CPU; game %.2f ms CPU "
            "(update %.2f ms)\n",
            scene.name.c_str(), frames.wall, frames.cpu, floor.wall, floor.cpu, scene.gameMs, scene.updateMs);
    return true;
}

void TFrameScript::_StartLevel(int code)
{
    // As a level plank of the New game window chooses it.
    g_GameMenuManager->showMenuAfterRebuild = 0;
    // The choices are stored before StartNewGame, which takes no level itself.
    g_GameMenuManager->chosenLevel = code;
    g_GameMenuManager->freePlayChoice = 0;
    g_GameMenuManager->StartNewGame(nullptr);
    _Next(StepLevelStart);
}

void TFrameScript::UpdateManager(float dt)
{
    (void)dt;
    ++frame;
    TGameMenuManager* menu = g_GameMenuManager;
    if (!menu || !g_DeviceManager)
        return _Fail("no game menu");
    const int waited = frame - stepFrame;
    // Reports progress every 50 updates spent in a step, so that a stuck run shows where it waits.
    if (waited > 0 && waited % 50 == 0)
    {
        TUIItem* top = menu->GetTopDialog();
        fprintf(stderr, "bench_frame: frame %d, step %d: dialogs %d (%s), fader %d, main menu %d\n", frame,
                static_cast<int>(step), menu->GetDialogDepth(), top ? top->name.asChar() : "none",
                menu->pFader && menu->pFader->IsVisible() ? 1 : 0, menu->pMainUI && menu->pMainUI->IsVisible() ? 1 : 0);
    }
    switch (step)
    {
    case StepMenuFade:
        // A missing fader counts as finished, so the first three updates are left out to give it
        // time to appear.
        if (frame > 3 && !(menu->pFader && menu->pFader->IsVisible()))
            _Next(StepMenu);
        else if (waited > LevelFrameLimit)
            _Fail("the menu's fader stayed");
        break;
    case StepMenu:
        if (_TimeScene(true))
            _StartLevel(Levels[levelIndex].code);
        break;
    case StepLevelStart:
        // Return is sent only once the start dialog is visible, has stopped fading and more than
        // five updates have passed.
        if (menu->GetTopDialog() && menu->GetTopDialog()->IsVisible() &&
            !menu->GetTopDialog()->IsFading() && waited > WarmFrames)
        {
            TapReturn();
            _Next(StepLevelDialog);
        }
        else if (waited > LevelFrameLimit)
            _Fail(std::string(Levels[levelIndex].name) + " did not start");
        break;
    case StepLevelDialog:
        // The level counts as running when no dialog is left. After 100 updates CloseDialog is
        // called on each further one until that holds.
        if (menu->GetDialogDepth() == 0)
            _Next(StepLevelRunning);
        else if (waited > DialogCloseFrames)
            menu->CloseDialog();
        break;
    case StepLevelRunning:
        if (!_TimeScene(false))
            break;
        if (++detailIndex < static_cast<int>(std::size(Details)))
        {
            // The new level is set before the step is entered again, so the warm-up frames already
            // run with it.
            OptionVariables::WriteFloat("device_detaillevel", static_cast<float>(Details[detailIndex]));
            _Next(StepLevelRunning);
            break;
        }
        // Back to the default before the next level starts, as its first scene is the one named
        // Default.
        detailIndex = 0;
        OptionVariables::WriteFloat("device_detaillevel", static_cast<float>(Details[0]));
        if (++levelIndex < static_cast<int>(std::size(Levels)))
            _StartLevel(Levels[levelIndex].code);
        else
            _Next(StepDone);
        break;
    case StepDone:
        g_DeviceManager->Quit();
        break;
    }
    // Stamped after the step's work, so floor frames drawn in this update stay out of the next
    // sample.
    lastWall = WallMs();
    lastCpu = CpuMs();
}
