#pragma once
// The "Test" manager of the frame benchmark: as a player, it waits for the
// main menu's fade-in and times its frames, then starts tutorial 1 and level
// 12 as New game starts them and times their running frames at the default
// detail level and at the lowest one the video options offer. Beside each
// scene, in the same run and in turns with it, it draws that scene's floor
// straight through the device and times it: for the menu its visible items
// as textured quads in one pass, for a level the view's visible meshes in
// one forward pass with one directional light, no shadows and no post
// effects. It ends the main loop when done.
#include "engine/system/managers/TTestManager.h"

#include <string>
#include <vector>

struct TFrameSample
{
    // Milliseconds of wall time and of CPU time over all threads.
    double wall = 0.0;
    double cpu = 0.0;
};

struct TFrameScene
{
    std::string name;
    std::vector<TFrameSample> frames;
    std::vector<TFrameSample> floor;
    // Per frame of the scene: the processor time of the game's own update
    // (the managers on the main thread and the workers on theirs), the
    // main thread's wall time in the update (with its wait for the
    // workers), and the render-target changes of its drawing.
    double gameMs = 0.0;
    double updateMs = 0.0;
    double renderTargetChanges = 0.0;
};

class TFrameScript : public TTestManager
{
public:
    // Frames drawn before timing (a scene's, and its floor's, whose first
    // frames build the rasteriser's shader variants), frames timed, floor
    // frames timed.
    static constexpr int WarmFrames = 5;
    static constexpr int TimedFrames = 30;
    static constexpr int FloorFrames = 30;
    // The scene's timed frames and its floor's alternate in this many
    // rounds, so that both meet the machine as it is at the time: a few
    // slow frames of other work then fall on both sides alike. A floor round
    // after the first starts with one untimed frame; after it, the scene's
    // clock catches up the floor's time in one long update, and the frames
    // that update falls into are not timed.
    static constexpr int Rounds = 5;
    static constexpr int SettleFrames = 2;
    static_assert(TimedFrames % Rounds == 0 && FloorFrames % Rounds == 0, "whole rounds");
    // Frames a level start may take before the run gives up.
    static constexpr int LevelFrameLimit = 1500;

    TFrameScript() { flags = 0; }
    void UpdateManager(float dt) override;

    std::vector<TFrameScene> scenes;
    std::string failure;

private:
    enum TStep
    {
        StepMenuFade,
        StepMenu,
        StepLevelStart,
        StepLevelDialog,
        StepLevelRunning,
        StepDone,
    };
    void _Next(TStep next);
    void _Fail(const std::string& why);
    // Times the frames of the current scene; true once its floor is timed.
    bool _TimeScene(bool menu);
    void _StartLevel(int code);
    void _NoteGame(TFrameScene& scene);

    TStep step = StepMenuFade;
    int frame = 0;
    int stepFrame = 0;
    int levelIndex = 0;
    int detailIndex = 0;
    // Updates left before the scene's frames are timed again after a floor
    // round; none after the last, so a scene starts with none.
    int settle = 0;
    double lastWall = 0.0;
    double lastCpu = 0.0;
};

// Frame times of floors drawn straight through the device.
namespace FrameFloor {
TFrameSample MenuFrame();
TFrameSample LevelFrame();
} // namespace FrameFloor

// The mean of the samples.
TFrameSample MeanSample(const std::vector<TFrameSample>& samples);

// Wall and process CPU clocks in milliseconds.
double WallMs();
double CpuMs();
