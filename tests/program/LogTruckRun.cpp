/*
 * Plays tutorial 4 in two separate runs and records what the machines did. RunLogTruck builds its
 * own small level, puts four logs on the trailer and drives the truck until the level is finished;
 * RunTutorialFour takes the shipped level and tries the lifter's arm, grab and handbrake and the
 * change of machines. Both scripts advance through their steps in Play, where a key pressed in one
 * step is waited for at the head of the next. They share the helpers and constants here, but have
 * their own record and folder.
 */
#include "LogTruckRun.h"

#include "FixedStepClock.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TLifter.h"
#include "game/logic/TTruckAutopilot.h"
#include "game/logic/TTrunk.h"
#include "qgame/vehicles/TVehicle.h"

#include <algorithm>

namespace {

// Frames a step may wait before the script gives up and closes the window;
// the level's load takes the most.
constexpr int LogTruckStepFrames = 1000;
// Every frame lasts this long for the game once the level runs.
constexpr float LogTruckStep = 0.1f;
// The code both scripts look for when they start the level. LogTruckLevel's text carries the same
// number, so the two have to be changed together.
constexpr int LogTruckCode = 24;
// The logs the trailer carries to the delivery point, the level's target.
constexpr int LogTruckLogs = 4;
// Frames F and R are held.
constexpr int LogTruckLiftFrames = 10;

// The test's level: tutorial 4's lifter, which the level starts in, and
// the truck beside the sawmill's row of logs facing +z, its delivery point
// 30 ahead of it.
const char* const LogTruckLevel =
    "# The log truck's delivery.\n"
    "level code=24 type=0 logs=4 trees=0 chips=0 machine=3\n"
    "include \"site.inc\"\n"
    "lifter position=0,0,76 yaw=0\n"
    "truck position=10,0,67.3 yaw=180 path1=\"10,0,67.3 10,0,70\" path2=\"10,0,70 10,0,97.3\"\n";

// The trailer's bed: the logs lie along it side by side, this far apart
// and this high over its frame.
constexpr float LogSpacing = 0.5f;
constexpr float LogHeight = 0.9f;

// Elements 12 to 14 are the matrix's last row, the node's position in the world.
TVector NodeAt(const TNode& node)
{
    return TVector(node.worldMatrix.m[12], node.worldMatrix.m[13], node.worldMatrix.m[14], 1.0f);
}

// The trunk's body laid along the trailer, the k-th from its left.
void LayOnTrailer(TTrunk& trunk, const TNode& trailer, int k, int count)
{
    const TMatrix& frame = trailer.worldMatrix;
    // Centres the row on the trailer: with four logs the offsets are -0.75, -0.25, 0.25 and 0.75.
    const float across = LogSpacing * (static_cast<float>(k) - 0.5f * static_cast<float>(count - 1));
    TMatrix laid(1.0f);
    // A log lies along its x: the trailer's length.
    laid.SetRow(0, TVector(frame.m[8], frame.m[9], frame.m[10], 0.0f));
    laid.SetRow(1, TVector(frame.m[4], frame.m[5], frame.m[6], 0.0f));
    // The trailer's z axis crossed with its y axis gives minus x, so the sign is needed: with plus
    // x the matrix would mirror the log instead of turning it.
    laid.SetRow(2, TVector(-frame.m[0], -frame.m[1], -frame.m[2], 0.0f));
    // Both offsets go along the trailer's own axes, so the logs lie on the bed even when the
    // trailer stands on a slope.
    laid.SetRow(3, TVector(frame.m[12] + frame.m[0] * across + frame.m[4] * LogHeight,
                           frame.m[13] + frame.m[1] * across + frame.m[5] * LogHeight,
                           frame.m[14] + frame.m[2] * across + frame.m[6] * LogHeight, 1.0f));
    trunk.pBody->pNode->SetWorldTransform(laid, TName());
    // Moving the node leaves the body's speed to be dealt with: without these two calls a log that
    // was falling or rolling could carry that motion onto the bed.
    trunk.pBody->SetLinearVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
    trunk.pBody->SetAngularVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
}

// A machine without a vehicle counts as not latched, so the scripts do not press B for it.
bool LogTruckLatched(TGameLogicManager& logic, int machine)
{
    const TVehicle* vehicle = logic.GetMachineVehicle(machine);
    return vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched);
}

class TLogTruckScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepLoad,
        StepTakeTruck,
        StepRelease,
        StepDrive,
    };

    TLogTruckScript() : TProgramRunScript("LogTruck: ", LogTruckStepFrames)
    {
        UseFixedStep(LogTruckStep);
        UseWindowSize(640, 400);
    }

    TLogTruckRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        // The level counts as ready once the truck is initialized, because the code after
        // StartLevel dereferences the truck straight away.
        const TLevelEntry entry{"LevelTutorial4Title", 3, LogTruckCode,
                                [](TGameLogicManager& game) { return game.GetTruck()->IsInitialized(); }};
        if (StartLevel(menu, logic, entry))
            return;
        TTruckAutopilot& truck = *logic->GetTruck();
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                // The fixed clock starts here and not during the load, so from now on frames can
                // be turned into seconds by multiplying with LogTruckStep.
                FixedStepClock::Start();
                run->levelRunning = true;
                run->onDeliveryPath = truck.activecurve == truck.curve2;
                run->manualControl = truck.pVehicle ? truck.pVehicle->manualControl : -1;
                run->arrowShownBefore = truck.pArrow && truck.pArrow->IsEnabled();
                // Taken before W is first held; the distance at the end is measured from this
                // point.
                start = NodeAt(*truck.pBody->pNode);
                // Bounded by LogTruckLogs as well as the level's own count, since laid has just
                // that many places.
                for (int i = 0; i < logic->GetTrunkCount() && i < LogTruckLogs; ++i)
                {
                    logic->GetTrunk(i)->Spawn();
                    logic->GetTrunk(i)->Release();
                }
                Next();
            }
            break;
        case StepLoad:
            // Each log once its prop holds its body.
            for (int i = 0; i < logic->GetTrunkCount() && i < LogTruckLogs; ++i)
            {
                TTrunk& trunk = *logic->GetTrunk(i);
                // The bodies may turn up in different frames. The laid flag puts each log down
                // once; without it the early ones would be set back on the bed every frame while
                // the others are awaited.
                if (!laid[i] && trunk.pBody && trunk.pBody->pNode)
                {
                    LayOnTrailer(trunk, *truck.pTrailerBody->pNode, i, LogTruckLogs);
                    laid[i] = true;
                    ++run->logsLaid;
                }
            }
            // With fewer than four trunks in the level this is not reached, and the step runs into
            // its limit. Key 7 asks for the truck, which the next step waits to see active.
            if (run->logsLaid == LogTruckLogs)
                Press(SDL_SCANCODE_7);
            break;
        case StepTakeTruck:
            if (KeyUp())
                break;
            // The truck waits parked: B lets its handbrake go.
            if (logic->GetActiveMachine() == TGameLogicManager::MachineTruck)
            {
                run->truckMachine = logic->GetActiveMachine();
                // Both branches lead to StepRelease. With the handbrake already off no key is
                // pressed, and that step has nothing to wait for but its own check.
                if (LogTruckLatched(*logic, TGameLogicManager::MachineTruck))
                {
                    run->waitedLatched = true;
                    Press(SDL_SCANCODE_B);
                }
                else
                    Next();
            }
            break;
        case StepRelease:
            if (KeyUp())
                break;
            // W goes down once the handbrake is off and stays down through StepDrive.
            if (!LogTruckLatched(*logic, TGameLogicManager::MachineTruck))
            {
                Hold(SDL_SCANCODE_W, true);
                Next();
            }
            break;
        case StepDrive:
            // Each frame is a fixed step long.
            run->secondsDriven = static_cast<float>(frame - stepFrame) * LogTruckStep;
            // The largest speed seen is kept, as the truck may have slowed down by the time the
            // level finishes.
            if (truck.pVehicle)
                run->topSpeed = std::max(run->topSpeed, truck.pVehicle->drivingParam.speed);
            run->arrowShownWhileDriving =
                run->arrowShownWhileDriving || (truck.pArrow && truck.pArrow->IsEnabled());
            // A finished level is the one way out of this step; otherwise it ends at the limit of
            // 1000 frames, 100 seconds of game. The results are read in the same frame, before the
            // window closes.
            if (logic->parameters.state == TLevelState::Finished)
            {
                Hold(SDL_SCANCODE_W, false);
                run->levelStateAtEnd = logic->parameters.state;
                run->logCount = logic->parameters.logcount;
                // In a straight line, not along the path: a truck going from z 67.3 to 97.3 in
                // LogTruckLevel gives 30.
                run->distanceFromStart = TVector::Distance(NodeAt(*truck.pBody->pNode), start);
                Close();
            }
            break;
        default:
            break;
        }
    }

    TVector start;
    bool laid[LogTruckLogs] = {};
};

class TTutorialFourScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepLower,
        StepRaise,
        StepGrab,
        StepRelease,
        StepToTruck,
        StepBackToLifter,
    };

    TTutorialFourScript() : TProgramRunScript("TutorialFour: ", LogTruckStepFrames)
    {
        UseFixedStep(LogTruckStep);
        UseWindowSize(640, 400);
    }

    TTutorialFourRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"LevelTutorial4Title", 3, LogTruckCode,
                                [](TGameLogicManager& game) { return game.GetLifter()->IsInitialized(); }};
        if (StartLevel(menu, logic, entry))
            return;
        // Read-only here: what this script does to the machines goes through keys.
        const TLifter& lifter = *logic->GetLifter();
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                FixedStepClock::Start();
                run->levelRunning = true;
                run->activeMachine = logic->GetActiveMachine();
                run->logCount = logic->GetTrunkCount();
                for (int i = 0; i < logic->GetTrunkCount(); ++i)
                {
                    const TTrunk& trunk = *logic->GetTrunk(i);
                    const bool shown = trunk.pProp && trunk.pProp->pNode && trunk.pProp->pNode->IsEnabled();
                    // Adds 1 for a log that is active, awake and shown, otherwise 0. The step is
                    // left in this same frame, so no log is counted twice.
                    run->logsInPlay += trunk.active == 1 && trunk.sleeping == 0 && shown;
                }
                Hold(SDL_SCANCODE_F, true);
                Next();
            }
            break;
        case StepLower:
            // F has been down for ten frames, one second of game. It is let go and the rotation
            // read before R goes down, so the two opposite keys do not overlap and the reading
            // belongs to the lowering alone.
            if (frame >= stepFrame + LogTruckLiftFrames)
            {
                Hold(SDL_SCANCODE_F, false);
                run->rotationAfterLower = lifter.rotation;
                Hold(SDL_SCANCODE_R, true);
                Next();
            }
            break;
        case StepRaise:
            if (frame >= stepFrame + LogTruckLiftFrames)
            {
                Hold(SDL_SCANCODE_R, false);
                run->rotationAfterRaise = lifter.rotation;
                Press(SDL_SCANCODE_E);
            }
            break;
        case StepGrab:
            if (KeyUp())
                break;
            // A grab that does not close is given a little over a second. Its state is then
            // recorded as it is, so the test sees an open grab and not a run that got stuck.
            if (lifter.gear.close == 1 || frame > stepFrame + LogTruckLiftFrames)
            {
                run->grabClosed = lifter.gear.close;
                // The lifter waits parked: B lets its handbrake go.
                if (LogTruckLatched(*logic, TGameLogicManager::MachineLifter))
                    Press(SDL_SCANCODE_B);
                else
                    Next();
            }
            break;
        case StepRelease:
            if (KeyUp())
                break;
            if (!LogTruckLatched(*logic, TGameLogicManager::MachineLifter))
            {
                run->lifterReleased = true;
                Press(SDL_SCANCODE_7);
            }
            break;
        case StepToTruck:
            if (KeyUp())
                break;
            // Key 5 asks for the lifter again, but not before the truck has been seen active;
            // otherwise the switch there would go unproved.
            if (logic->GetActiveMachine() == TGameLogicManager::MachineTruck)
                Press(SDL_SCANCODE_5);
            break;
        case StepBackToLifter:
            if (KeyUp())
                break;
            // More than five frames must pass, so the handbrake and the truck are not read in the
            // very frame of the switch.
            if (logic->GetActiveMachine() == TGameLogicManager::MachineLifter && frame > stepFrame + 5)
            {
                run->machineAfterSwitches = logic->GetActiveMachine();
                run->latchedAfterSwitches = LogTruckLatched(*logic, TGameLogicManager::MachineLifter);
                if (const TVehicle* truck = logic->GetMachineVehicle(TGameLogicManager::MachineTruck))
                {
                    const TNode& chassis = *truck->pBody->pNode;
                    // Measured from the start position the vehicle keeps itself: this script does
                    // not drive the truck, so the distance shows whether it slid or rolled away.
                    run->truckMoved = TVector::Distance(NodeAt(chassis), truck->startBodyPosition.GetRow(3));
                    // The height part of the chassis's up axis: 1 when the truck stands level, 0
                    // on its side, -1 on its roof.
                    run->truckUp = chassis.worldMatrix.m[5];
                }
                Close();
            }
            break;
        default:
            break;
        }
    }
};

TLogTruckScript s_LogTruckScript;
TTutorialFourScript s_TutorialFourScript;

} // namespace

const TLogTruckRun& RunLogTruck()
{
    static TLogTruckRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path());
        // Build errors stop the run before the program starts and stay in the record for the test.
        // The static counts as initialized even when the lambda returns false, so a failed build
        // is not tried again.
        run.buildErrors = BuildProgramLevel(folder.Path(), "level_tutorial4", LogTruckLevel);
        if (!run.buildErrors.empty())
            return false;
        s_LogTruckScript.run = &run;
        const ShippedStartUp::TResult result = s_LogTruckScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_LogTruckScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}

const TTutorialFourRun& RunTutorialFour()
{
    static TTutorialFourRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        // A folder of its own, so the level that RunLogTruck builds under the same name cannot be
        // picked up here.
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial4.data"});
        s_TutorialFourScript.run = &run;
        const ShippedStartUp::TResult result = s_TutorialFourScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_TutorialFourScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
