/*
 * Plays level 6 once and reads four frames from the window, in two pairs that differ by one change
 * each: the crane's view before and after info.crane is switched on, and the main menu before the
 * level and over it. Play steps through this in a fixed order, since each frame depends on the
 * state the earlier steps left behind. RunCraneOverlay keeps the result for later calls and leaves
 * the switch off.
 */
#include "CraneOverlayRun.h"

#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "directx/render/device/DxState.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TOrbitCamera.h"
#include "platform/d3d9/D3D9Control.h"
#include "qgame/debug/DebugVariables.h"

#include <cmath>

namespace {

constexpr int CraneOverlayStepFrames = 1200;
constexpr int CraneOverlayLevel = 6;
// The orbit camera rests once its arm moves less than this in a frame (m).
constexpr float CraneOverlayRest = 0.001f;
// Frames drawn after a change before the frame is read.
constexpr int CraneOverlaySettleFrames = 3;
// Wide enough for the overlay's lines, which start 400 pixels in.
constexpr int CraneOverlayWindow[2] = {800, 240};

class TCraneOverlayScript : public TProgramRunScript
{
public:
    enum TStep
    {
        // Steps 0 to 2 have no case in Play; step 0 is where the first menu frame is read.
        StepRunning = 3,
        StepTakeCrane,
        StepCameraRests,
        StepOverlayOn,
        StepMenu,
        StepMenuSettled,
    };

    TCraneOverlayScript() : TProgramRunScript("CraneOverlay: ", CraneOverlayStepFrames)
    {
        UseWindowSize(CraneOverlayWindow[0], CraneOverlayWindow[1]);
    }

    TCraneOverlayRun* run = nullptr;

private:
    void Read(std::vector<uint32_t>& pixels)
    {
        // Each read writes the size again, so the result holds that of the last frame read.
        D3D9Control::ReadWindow(g_Dx.device, pixels, run->width, run->height);
    }

    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        // Stands before StartLevel, whose early return would skip it. The check for an empty frame
        // keeps the first one read.
        if (step == 0 && run->menuBefore.empty() && MainMenuReady(menu))
            Read(run->menuBefore);
        const TLevelEntry entry{"Level6Title", 0, CraneOverlayLevel, [](TGameLogicManager&) {
                                    return g_CraneManager && g_CraneManager->GetCraneCount() == 2;
                                }};
        if (StartLevel(menu, logic, entry))
            return;
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                Press(SDL_SCANCODE_4);
            }
            break;
        case StepTakeCrane:
            if (KeyUp())
                break;
            if (logic->GetActiveMachine() == TGameLogicManager::MachineSawmillCrane)
            {
                run->activeMachine = logic->GetActiveMachine();
                Next();
            }
            break;
        case StepCameraRests:
        {
            const TOrbitCamera* camera = logic->GetCurrentOrbitCamera();
            if (!camera || !camera->pNodeX)
                break;
            // Elements 12 to 14 of the matrix are its fourth row, the node's place in the world.
            const float* at = &camera->pNodeX->worldMatrix.m[12];
            float moved = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                // The largest move along one axis counts, not the distance: moves of 0.0004,
                // 0.0012 and 0 give 0.0012, which is not yet at rest.
                moved = std::max(moved, std::fabs(at[i] - armWas[i]));
                armWas[i] = at[i];
            }
            // armWas starts at zero, so the first comparison says nothing about movement; the
            // frame check leaves it out.
            if (frame > stepFrame + 1 && moved < CraneOverlayRest)
            {
                Read(run->craneWithoutOverlay);
                // Switched on after the read, so the frame without the lines is taken first from
                // the same resting camera.
                GetDebugSwitch(TDebugSwitch::InfoCrane).SetInt(1);
                Next();
            }
            break;
        }
        case StepOverlayOn:
            // The switch needs a few drawn frames to show: set at frame 500, it is read from frame
            // 503 on.
            if (frame >= stepFrame + CraneOverlaySettleFrames)
            {
                Read(run->craneWithOverlay);
                Press(SDL_SCANCODE_ESCAPE);
            }
            break;
        case StepMenu:
            if (!KeyUp() && MainMenuReady(menu) && !menu->IsGameUIShowing())
                Next();
            break;
        case StepMenuSettled:
            if (frame >= stepFrame + CraneOverlaySettleFrames)
            {
                run->menuShownAtLastRead = !menu->IsGameUIShowing();
                Read(run->menuAfter);
                GetDebugSwitch(TDebugSwitch::InfoCrane).SetInt(0);
                Close();
            }
            break;
        default:
            break;
        }
    }

    float armWas[3] = {};
};

TCraneOverlayScript s_CraneOverlayScript;

} // namespace

const TCraneOverlayRun& RunCraneOverlay()
{
    static TCraneOverlayRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level6.data"});
        InsertStartUpLines(folder.Path(), OpenAllLevelsLines);
        s_CraneOverlayScript.run = &run;
        run.result = s_CraneOverlayScript.Run(folder.Path(), &run.lastStep).result;
        s_CraneOverlayScript.run = nullptr;
        // Switched off here as well, because a run that ends before its last step would leave the
        // lines on for whatever runs next in this process.
        GetDebugSwitch(TDebugSwitch::InfoCrane).SetInt(0);
        return true;
    }();
    (void)ran;
    return run;
}
