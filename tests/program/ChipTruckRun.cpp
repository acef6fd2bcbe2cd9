#include "ChipTruckRun.h"

#include "FixedStepClock.h"
#include "FramePixels.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "directx/render/device/DxState.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/TChipTruck.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TTrunk.h"
#include "platform/d3d9/D3D9Control.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Frames a step may wait before the script gives up and closes the window;
// the level's load and the factory's sequence take the most.
constexpr int ChipTruckStepFrames = 1000;
// Every frame lasts this long for the game once the level runs.
constexpr float ChipTruckStep = 0.05f;
constexpr int ChipTruckCode = 24;
constexpr int32_t ChipTruckFill = 96;

// The test's level on level ground: the truck's trailer (5.4 metres behind
// the tractor) stands under the chip machine at the origin, heading -z,
// the factory's shed 20 metres on.
const char* const ChipTruckLevel =
    "# The chip truck's load.\n"
    "level code=24 type=0 logs=0 trees=0 chips=1 machine=8\n"
    "terrain size=256 cells=16 height=0\n"
    "sun direction=-0.4,-1,0.6\n"
    "sawmill position=-20,0,20 yaw=180\n"
    "logs count=2\n"
    "chiptruck position=0,0,-5.4 yaw=0\n"
    "factory position=0,0,-20 machine=0,0,0\n";

// Frames after a particle effect stopped, by when every particle it threw
// has died: the chips live at most 0.55 seconds, the sawdust 2, the
// exhaust 2.2.
constexpr int ChipsGoneFrames = 15;
constexpr int DustGoneFrames = 45;


bool ChipTruckLatched(TGameLogicManager& logic)
{
    const TVehicle* vehicle = logic.GetMachineVehicle(TGameLogicManager::MachineChipTruck);
    return vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched);
}

class TChipTruckScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepTakeTruck,
        StepFeed,
        StepChipsFalling,
        StepChip,
        StepRelease,
        StepGo,
        StepDrive,
        StepDust,
        StepEmpty,
    };

    TChipTruckScript() : TProgramRunScript("ChipTruck: ", ChipTruckStepFrames)
    {
        UseFixedStep(ChipTruckStep);
        UseWindowSize(640, 400);
    }

    TChipTruckRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"LevelTutorial4Title", 3, ChipTruckCode,
                                [](TGameLogicManager& game) { return game.GetChipTruck()->IsInitialized(); }};
        if (StartLevel(menu, logic, entry))
            return;
        TChipTruck& truck = *logic->GetChipTruck();
        switch (step)
        {
        case StepRunning:
            // The level starts in another machine: "8" takes the truck.
            if (LevelRunning(menu, logic))
            {
                FixedStepClock::Start();
                run->levelRunning = true;
                Press(SDL_SCANCODE_8);
            }
            break;
        case StepTakeTruck:
            if (KeyUp())
                break;
            run->truckMachine = logic->GetActiveMachine();
            truck.fill = ChipTruckFill;
            logic->GetTrunk(0)->Spawn();
            logic->GetTrunk(0)->Release();
            Next();
            break;
        case StepFeed:
        {
            // The log at the feed place once its prop holds its body, which
            // it takes at once.
            TTrunk& log = *logic->GetTrunk(0);
            if (!log.pBody && log.pProp)
                log.pProp->Activate(2);
            if (log.pBody && log.pBody->pNode && truck.pChipMachineTrunkLocator)
            {
                log.pBody->pNode->SetWorldTransform(truck.pChipMachineTrunkLocator->worldMatrix, TName());
                log.pBody->SetLinearVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
                Next();
            }
            break;
        }
        case StepChipsFalling:
            // The truck's camera's frame with the chips falling from the
            // machine, and the same frame once they have stopped: the chips
            // are what differs. The truck's exhausts are stopped for both,
            // the machine's timer held, so that the pile stands still, and
            // its bodies, so that it does not rock on its springs.
            if (!truck.machinework)
                break;
            truck.machinetimer = 0.5f;
            HoldStill(truck, true);
            if (Looked(truck.pChipMachineEffect, truck, ChipsGoneFrames, run->chips))
            {
                HoldStill(truck, false);
                Next();
            }
            break;
        case StepChip:
            run->logTaken = run->logTaken || logic->GetTrunk(0)->active == 0;
            if (truck.fill >= TChipTruck::FullLoad && truck.MachineState == TChipTruck::cmsIdle)
            {
                run->fillWhenFull = truck.fill;
                run->contentWhenFull = truck.machinecontent;
                Next();
            }
            break;
        case StepRelease:
            // The truck waits parked: B lets its handbrake go.
            if (ChipTruckLatched(*logic))
                Press(SDL_SCANCODE_B);
            else
                Next();
            break;
        case StepGo:
            if (KeyUp())
                break;
            Hold(SDL_SCANCODE_W, true);
            Next();
            break;
        case StepDrive:
            if (truck.FactoryState != TChipTruck::fsIdle)
            {
                Hold(SDL_SCANCODE_W, false);
                Next();
            }
            break;
        case StepDust:
            // Likewise the factory's camera's frame with the sawdust over
            // the emptying container, its timer held.
            NoteFactory(*logic, truck);
            if (truck.FactoryState != TChipTruck::fsEmptying)
                break;
            truck.openwaittimer = 2.0f;
            if (Looked(truck.pChipFactorySmoke, truck, DustGoneFrames, run->dust))
                Next();
            break;
        case StepEmpty:
            NoteFactory(*logic, truck);
            if (logic->parameters.state == TLevelState::Finished)
            {
                run->levelStateAtEnd = logic->parameters.state;
                run->chipCount = logic->parameters.chipcount;
                Close();
            }
            break;
        default:
            break;
        }
    }

    void NoteFactory(TGameLogicManager& logic, const TChipTruck& truck)
    {
        if (truck.FactoryState >= TChipTruck::fsEnter && truck.FactoryState <= TChipTruck::fsDoorClosing)
        {
            run->machineInFactory = logic.GetActiveMachine();
            run->bodiesKinematic = truck.pBody && truck.pTrailerBody && !truck.pBody->GetDynamic() &&
                                   !truck.pTrailerBody->GetDynamic();
        }
        run->lowestFill = std::min(run->lowestFill, static_cast<int>(truck.fill));
    }

    static void HoldStill(TChipTruck& truck, bool still)
    {
        for (TDynamicsBody* body : {truck.pBody, truck.pTrailerBody})
            if (body && (body->GetDynamic() != 0) == still)
                body->SetDynamic(still ? 0 : 1);
    }

    // One pass of a look at an effect: the exhausts stopped and every
    // particle they threw gone, the frame read; the effect stopped and its
    // particles gone, the frame read again, and once more as long after
    // that; then both run again. True once done, with the pixels the effect
    // changed and those that changed between the two frames without it.
    bool Looked(TNode* effect, const TChipTruck& truck, int gone, TEffectLook& look)
    {
        if (lookFrame < 0)
        {
            FigureNodes::RunExhaust(truck.pExhaustParticle1, false);
            FigureNodes::RunExhaust(truck.pExhaustParticle2, false);
            lookFrame = frame;
            frames.clear();
            return false;
        }
        if (frame < lookFrame + (frames.empty() ? DustGoneFrames : gone))
            return false;
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!D3D9Control::ReadWindow(g_Dx.device, pixels, width, height))
            return false;
        frames.push_back(std::move(pixels));
        lookFrame = frame;
        if (frames.size() == 1)
            FigureNodes::RunExhaust(effect, false);
        if (frames.size() < 3)
            return false;
        look.changed = FramePixels::Changed(frames[0], frames[1]);
        look.still = FramePixels::Changed(frames[1], frames[2]);
        FigureNodes::RunExhaust(effect, true);
        FigureNodes::RunExhaust(truck.pExhaustParticle1, true);
        FigureNodes::RunExhaust(truck.pExhaustParticle2, true);
        lookFrame = -1;
        return true;
    }

    int lookFrame = -1;
    std::vector<std::vector<uint32_t>> frames;
};

TChipTruckScript s_ChipTruckScript;

} // namespace

const TChipTruckRun& RunChipTruck()
{
    static TChipTruckRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path());
        run.buildErrors = BuildProgramLevel(folder.Path(), "level_tutorial4", ChipTruckLevel);
        if (!run.buildErrors.empty())
            return false;
        s_ChipTruckScript.run = &run;
        const ShippedStartUp::TResult result = s_ChipTruckScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_ChipTruckScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
