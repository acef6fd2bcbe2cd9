#include "SawmillCraneRun.h"

#include "FixedStepClock.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "ageia/TNxDynamicsJoint.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TTruckAutopilot.h"
#include "game/logic/TTrunk.h"

#include "platform/physx/NxShapeDesc.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Frames a step may wait before the script gives up and closes the window.
constexpr int SawmillCraneStepFrames = 1200;
// Every frame lasts this long for the game once the level runs.
constexpr float SawmillCraneStep = 0.1f;
// The level played, and tutorial 4's code, whose plank starts it.
const char* const SawmillCraneLevelFile = "/levels/level10.level";
constexpr int SawmillCraneCode = 24;
// Frames after the plank's click by which the level has been asked for.
constexpr int SawmillCraneClickFrames = 100;
// The logs the script lets out of the sawmill, and the frames they get to
// drop onto the ground.
constexpr int SawmillCraneLogs = 3;
constexpr int SawmillCraneDropFrames = 20;
// How closely the crane is brought over a place: the slewing angle
// (degrees) and the arm's reach (m).
constexpr float SawmillCraneSlewTolerance = 2.5f;
constexpr float SawmillCraneReachTolerance = 0.2f;
// How fast the crane's slewing and boom slow down once their
// keys are let go (their speeds' units a second).
constexpr float SawmillCraneSlewDeceleration = 4.0f;
constexpr float SawmillCraneReachDeceleration = 2.0f;
// How near the grapple's underside comes to the log's top before F is let
// go: the rope's drive, lagging behind the hoist, carries it the rest of the
// way.
constexpr float SawmillCraneContact = 0.05f;
// Frames the script waits after a key for the crane to come to rest, and
// for the forks to close.
constexpr int SawmillCraneRestFrames = 3;
constexpr int SawmillCraneCloseFrames = 10;
// How closely the log is turned along the trailer before it is lowered
// (degrees), and how fast the grapple's turn slows once its key is let go.
constexpr float SawmillCraneTurnTolerance = 5.0f;
constexpr float SawmillCraneTurnDeceleration = 4.0f;
// The log is let down onto the bed without pressing on it (the rope's
// drive lags behind the hoist, and a log pressed into the bed tilts the
// light trailer): F held until the log's underside comes this near the
// bed (m), then tapped while it hangs more than the gap over it.
constexpr float SawmillCraneLayAbove = 0.35f;
constexpr float SawmillCraneLayGap = 0.12f;
// Where on the bed the log goes: a little ahead of the middle, its back end
// clear of the truck crane's grapple, which hangs behind the bed at rest
// (m, towards the tractor).
constexpr float SawmillCraneLayForward = 0.25f;
// Frames the opened forks get to let the log go, and the log gets to settle
// on the bed once the grapple has risen.
constexpr int SawmillCraneOpenFrames = 10;
constexpr int SawmillCraneSettleFrames = 10;
// The window: the run looks at the game's state, not at its pictures.
constexpr int SawmillCraneWindow[2] = {320, 200};

float SawmillCraneDegrees(float radians)
{
    return radians * 180.0f / 3.14159265f;
}

TVector SawmillCraneAt(const TNode& node)
{
    return TVector(node.worldMatrix.m[12], node.worldMatrix.m[13], node.worldMatrix.m[14], 1.0f);
}

// The compass bearing (degrees) of a horizontal direction, and the
// horizontal distance between two points.
float SawmillCraneBearing(float x, float z)
{
    return SawmillCraneDegrees(std::atan2(x, z));
}

float SawmillCraneFlat(const TVector& a, const TVector& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// An angle difference brought into -period/2..period/2.
float SawmillCraneWrap(float degrees, float period)
{
    float d = std::fmod(degrees, period);
    if (d > 0.5f * period)
        d -= period;
    if (d < -0.5f * period)
        d += period;
    return d;
}

class TSawmillCraneScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepLogsDrop,
        StepTakeCrane,
        StepSlewToLog,
        StepReachLog,
        StepLowerOnLog,
        StepCloseForks,
        StepRaiseLog,
        StepSlewToBed,
        StepReachBed,
        StepTurnAlongBed,
        StepLowerOnBed,
        StepOpenForks,
        StepRaiseEmpty,
        StepSettle,
    };

    TSawmillCraneScript() : TProgramRunScript("SawmillCrane: ", SawmillCraneStepFrames)
    {
        UseFixedStep(SawmillCraneStep);
        UseWindowSize(SawmillCraneWindow[0], SawmillCraneWindow[1]);
    }

    TSawmillCraneRun* run = nullptr;

private:
    // One axis of the crane brought to its target by its two keys, as a
    // player does it: the key towards the target held until the crane,
    // coasting at its deceleration from the speed it has, would stop at
    // the target, then let go; once the crane rests, again the other way
    // if it still missed. error is target minus value; more raises the
    // value. True once the crane rests within the tolerance.
    bool Servo(float error, float tolerance, SDL_Scancode less, SDL_Scancode more, float speed, float deceleration)
    {
        // The error's rate, from the last pass of the same servo.
        const float rate = servoFrame == frame - 1 && servoStep == step ? (error - servoError) / SawmillCraneStep : 0.0f;
        servoError = error;
        servoFrame = frame;
        servoStep = step;
        if (servoKey != SDL_SCANCODE_UNKNOWN)
        {
            const float left = servoKey == more ? error : -error;
            const float coast = 0.5f * std::fabs(rate) * std::fabs(speed) / deceleration;
            if (left <= coast + 0.25f * tolerance)
            {
                Hold(servoKey, false);
                servoKey = SDL_SCANCODE_UNKNOWN;
                servoReleased = frame;
            }
            return false;
        }
        if (speed != 0.0f || frame < servoReleased + SawmillCraneRestFrames)
            return false;
        if (std::fabs(error) <= tolerance)
            return true;
        servoKey = error > 0.0f ? more : less;
        Hold(servoKey, true);
        return false;
    }

    // The hoist key held from the step's first pass until done says so;
    // then let go, and true once the grapple has had a few frames to come
    // to rest.
    bool Hoist(SDL_Scancode key, bool done)
    {
        if (hoistStep != step)
        {
            hoistStep = step;
            hoisting = false;
            hoistReleased = -1;
        }
        if (!hoisting && hoistReleased < 0)
        {
            Hold(key, true);
            hoisting = true;
        }
        if (hoisting && done)
        {
            Hold(key, false);
            hoisting = false;
            hoistReleased = frame;
        }
        return !hoisting && frame >= hoistReleased + SawmillCraneRestFrames;
    }

    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"LevelTutorial4Title", 3, SawmillCraneCode, [](TGameLogicManager&) {
                                    return g_CraneManager && g_CraneManager->GetCraneCount() == 2;
                                }};
        // A plank's click the window let pass unanswered is clicked again;
        // an answered one has the fader up, fading in over its time.
        if (step == StepLevel && frame > stepFrame + SawmillCraneClickFrames &&
            logic->gameState.levelCode != SawmillCraneCode && !menu->pendingAction &&
            !(menu->pFader && (menu->pFader->IsVisible() || menu->pFader->IsFading())))
            GoTo(StepNewGame);
        // The fixed step from the first pass on: frames of the machine's own
        // length while the level loads and settles would leave the crane, the
        // truck and the logs where that machine's frames put them.
        if (!FixedStepClock::IsRunning())
            FixedStepClock::Start();
        if (StartLevel(menu, logic, entry))
            return;
        TCrane* crane = g_CraneManager ? g_CraneManager->GetCrane(0) : nullptr;
        TCrane* truckCrane = g_CraneManager ? g_CraneManager->GetCrane(1) : nullptr;
        TTruckAutopilot& truck = *logic->GetTruck();
        if (!crane || !truckCrane || !truck.pTrailerBody)
        {
            Close();
            return;
        }
        const TCraneControls& controls = crane->Controls;
        const TNode& root = *crane->pCraneSkeleton->pNode;
        const TNode& tip = *crane->pArmBody->pNode;
        const TNode& grapple = *Grapple(*crane).pNode;
        const TNode& trailer = *truck.pTrailerBody->pNode;
        const TVector column = SawmillCraneAt(root);
        const TVector arm = SawmillCraneAt(tip);
        const TVector grappleAt = SawmillCraneAt(grapple);
        const TTrunk* trunk = logIndex >= 0 ? logic->GetTrunk(logIndex) : nullptr;
        const TNode* log = trunk && trunk->pBody ? trunk->pBody->pNode : nullptr;
        const TVector logAt = log ? SawmillCraneAt(*log) : TVector();
        const auto slew = [&](const TVector& target) {
            const float error = SawmillCraneWrap(SawmillCraneBearing(target.x - column.x, target.z - column.z) -
                                                     SawmillCraneBearing(arm.x - column.x, arm.z - column.z),
                                                 360.0f);
            return Servo(error, SawmillCraneSlewTolerance, SDL_SCANCODE_D, SDL_SCANCODE_A,
                         controls.rotationspeed, SawmillCraneSlewDeceleration);
        };
        const auto reach = [&](const TVector& target) {
            // The grapple, which the player sees over the log.
            const float error = SawmillCraneFlat(target, column) - SawmillCraneFlat(grappleAt, column);
            return Servo(error, SawmillCraneReachTolerance, SDL_SCANCODE_W, SDL_SCANCODE_S,
                         controls.extensionspeed, SawmillCraneReachDeceleration);
        };
        // The log's half thickness and the grapple's half height, as their
        // bodies' boxes have them.
        const float logHalf = trunk && trunk->pBody ? HalfSize(*trunk->pBody).y : 0.0f;
        const float grappleHalf = HalfSize(Grapple(*crane)).y;
        // The log and its long axis (its x) in the trailer's frame.
        const TVector logOnTrailer = trailer.worldMatrix.InverseTransformPoint(logAt);
        const auto logEnd = [&](float side) {
            const float half = side * HalfSize(*trunk->pBody).x;
            const TVector end(log->worldMatrix.m[0] * half + logAt.x, log->worldMatrix.m[1] * half + logAt.y,
                              log->worldMatrix.m[2] * half + logAt.z, 1.0f);
            return trailer.worldMatrix.InverseTransformPoint(end);
        };
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                for (int i = 0; i < logic->GetTrunkCount() && i < SawmillCraneLogs; ++i)
                {
                    logic->GetTrunk(i)->Spawn();
                    logic->GetTrunk(i)->Release();
                }
                Next();
            }
            break;
        case StepLogsDrop:
            if (frame < stepFrame + SawmillCraneDropFrames)
                break;
            // The nearest log to the crane's column.
            for (int i = 0; i < logic->GetTrunkCount() && i < SawmillCraneLogs; ++i)
            {
                const TTrunk& candidate = *logic->GetTrunk(i);
                if (!candidate.pBody || !candidate.pBody->pNode)
                    continue;
                const float distance = SawmillCraneFlat(SawmillCraneAt(*candidate.pBody->pNode), column);
                if (run->logIndex < 0 || distance < run->logReach)
                {
                    run->logIndex = i;
                    run->logReach = distance;
                }
            }
            logIndex = run->logIndex;
            run->bedReach = SawmillCraneFlat(BedMiddle(trailer), column);
            if (logIndex >= 0)
                Press(SDL_SCANCODE_4);
            break;
        case StepTakeCrane:
            if (KeyUp())
                break;
            if (logic->GetActiveMachine() == TGameLogicManager::MachineSawmillCrane)
            {
                run->activeMachine = logic->GetActiveMachine();
                run->activeCrane = g_CraneManager->GetActiveCraneIndex();
                Next();
            }
            break;
        case StepSlewToLog:
            if (log && slew(logAt))
                Next();
            break;
        case StepReachLog:
            if (log && reach(logAt))
            {
                run->missOverLog = SawmillCraneFlat(grappleAt, logAt);
                Next();
            }
            break;
        case StepLowerOnLog:
            // F lowers the open grapple until its underside meets the log's
            // top; the rope's drive then presses it on.
            if (log && Hoist(SDL_SCANCODE_F, grappleAt.y - grappleHalf <= logAt.y + logHalf + SawmillCraneContact))
            {
                Press(SDL_SCANCODE_E);
                closedFrame = frame;
            }
            break;
        case StepCloseForks:
            if (KeyUp())
                break;
            if (log && frame >= closedFrame + SawmillCraneCloseFrames)
            {
                logBefore = logAt.y;
                grappleBefore = grappleAt.y;
                Next();
            }
            break;
        case StepRaiseLog:
            // R raises the grapple to the hoist's top.
            if (log && Hoist(SDL_SCANCODE_R, controls.springval <= TCrane::HoistLow))
            {
                run->logRise = logAt.y - logBefore;
                run->grappleRise = grappleAt.y - grappleBefore;
                run->tipOverGrapple = arm.y - grappleAt.y;
                Next();
            }
            break;
        case StepSlewToBed:
            // The bed where the parked truck stands now.
            if (slew(BedSpot(trailer)))
            {
                if (log)
                {
                    run->heldOffCentre = SawmillCraneFlat(logAt, grappleAt);
                    run->heldDrop = grappleAt.y - logAt.y;
                    run->heldTilt = std::fabs(log->worldMatrix.m[1]) * 2.0f * HalfSize(*trunk->pBody).x;
                }
                const TVector hanging =
                    trailer.worldMatrix.InverseTransformPoint(SawmillCraneAt(*Grapple(*truckCrane).pNode));
                run->truckGrappleAlong = hanging.z;
                run->truckGrappleHeight = hanging.y;
                Next();
            }
            break;
        case StepReachBed:
            // W and S bring the held log over the bed: the boom moves with
            // the log in the forks.
            if (log && reach(BedSpot(trailer)))
            {
                run->reachedOffCentre = SawmillCraneFlat(logAt, grappleAt);
                run->reachedDrop = grappleAt.y - logAt.y;
                run->grappleOffTip = SawmillCraneFlat(grappleAt, arm);
                run->boomAtBed = controls.extension;
                Next();
            }
            break;
        case StepTurnAlongBed:
        {
            // Comma and Period turn the grapple until the log lies along
            // the trailer (a log is the same either way round).
            if (!log)
                break;
            const TVector along(trailer.worldMatrix.m[8], 0.0f, trailer.worldMatrix.m[10], 0.0f);
            const float error = SawmillCraneWrap(SawmillCraneBearing(along.x, along.z) -
                                                     SawmillCraneBearing(log->worldMatrix.m[0], log->worldMatrix.m[2]),
                                                 180.0f);
            if (Servo(error, SawmillCraneTurnTolerance, SDL_SCANCODE_PERIOD, SDL_SCANCODE_COMMA, controls.forkspeed,
                      SawmillCraneTurnDeceleration))
            {
                run->turnLeft = error;
                Next();
            }
            break;
        }
        case StepLowerOnBed:
        {
            // F lets the log down until it hangs just over the bed, as a
            // player eases it down; then E opens the forks.
            const float gap = logOnTrailer.y - logHalf - BedTop();
            if (!log || !Hoist(SDL_SCANCODE_F, gap <= SawmillCraneLayAbove))
                break;
            if (tapping)
            {
                Hold(SDL_SCANCODE_F, false);
                tapping = false;
                tapReleased = frame;
            }
            else if (frame < tapReleased + SawmillCraneRestFrames)
                break;
            else if (gap > SawmillCraneLayGap)
            {
                Hold(SDL_SCANCODE_F, true);
                tapping = true;
            }
            else
            {
                run->layGap = gap;
                Press(SDL_SCANCODE_E);
                closedFrame = frame;
            }
            break;
        }
        case StepOpenForks:
            if (KeyUp())
                break;
            if (log && frame >= closedFrame + SawmillCraneOpenFrames)
            {
                logOpened = logOnTrailer;
                Next();
            }
            break;
        case StepRaiseEmpty:
            // R raises the empty grapple to the hoist's top again.
            if (Hoist(SDL_SCANCODE_R, controls.springval <= TCrane::HoistLow))
            {
                run->emptyGrappleOverLog = grappleAt.y - logAt.y;
                Next();
            }
            break;
        case StepSettle:
            if (frame < stepFrame + SawmillCraneSettleFrames)
                break;
            if (log)
            {
                run->laidAt[0] = logOnTrailer.x;
                run->laidAt[1] = logOnTrailer.y - BedTop();
                run->laidAt[2] = logOnTrailer.z;
                for (int i = 0; i < 2; ++i)
                {
                    const TVector end = logEnd(i == 0 ? -1.0f : 1.0f);
                    run->laidEnds[i][0] = end.x;
                    run->laidEnds[i][1] = end.z;
                }
                run->movedAfterRelease = std::hypot(std::hypot(logOnTrailer.x - logOpened.x, logOnTrailer.y - logOpened.y),
                                                    logOnTrailer.z - logOpened.z);
            }
            run->tractorUp = truck.pBody->pNode->worldMatrix.m[5];
            run->trailerUp = trailer.worldMatrix.m[5];
            Close();
            break;
        default:
            break;
        }
    }

    // A crane's grapple: its rope's second body.
    static TDynamicsBody& Grapple(TCrane& crane)
    {
        return *static_cast<TNxDynamicsJoint*>(crane.pRopeJoint)->GetBodyB();
    }
    // A body's first box's half sizes.
    static NxVec3 HalfSize(TDynamicsBody& body)
    {
        return static_cast<NxBoxShapeDesc*>(body.GetGeometry(0)->GetShapeDesc(0))->dimensions;
    }
    // The trailer's bed: its first shape, a box on the trailer's frame.
    static NxBoxShapeDesc* Bed()
    {
        TDynamicsBody* body = g_GameLogicManager->GetTruck()->pTrailerBody;
        return static_cast<NxBoxShapeDesc*>(body->GetGeometry(0)->GetShapeDesc(0));
    }
    // The bed's top, in the trailer's frame.
    static float BedTop()
    {
        const NxBoxShapeDesc* bed = Bed();
        return bed->localPose.t.y + bed->dimensions.y;
    }
    // Where the log is laid: on the bed's middle line, a little ahead.
    TVector BedSpot(const TNode& trailer)
    {
        const NxVec3 t = Bed()->localPose.t;
        return trailer.worldMatrix.TransformPoint(TVector(t.x, t.y, t.z - SawmillCraneLayForward, 1.0f));
    }
    TVector BedMiddle(const TNode& trailer)
    {
        const NxBoxShapeDesc* bed = Bed();
        run->bedHalfWidth = bed->dimensions.x;
        run->bedHalfLength = bed->dimensions.z;
        const NxVec3 t = bed->localPose.t;
        return trailer.worldMatrix.TransformPoint(TVector(t.x, t.y, t.z, 1.0f));
    }

    int logIndex = -1;
    SDL_Scancode servoKey = SDL_SCANCODE_UNKNOWN;
    int servoReleased = 0;
    float servoError = 0.0f;
    int servoFrame = -1;
    int servoStep = -1;
    int hoistStep = -1;
    bool hoisting = false;
    int hoistReleased = -1;
    int closedFrame = 0;
    float logBefore = 0.0f;
    float grappleBefore = 0.0f;
    TVector logOpened;
    bool tapping = false;
    int tapReleased = 0;
};

TSawmillCraneScript s_SawmillCraneScript;

} // namespace

const TSawmillCraneRun& RunSawmillCrane()
{
    static TSawmillCraneRun run;
    static const bool ran = [] {
        std::stringstream shipped;
        shipped << std::ifstream(std::string(QUELLARY_CONTENT_ROOT) + SawmillCraneLevelFile).rdbuf();
        std::string source = shipped.str();
        const std::string code = "level code=10 ";
        const size_t at = source.find(code);
        if (at == std::string::npos)
        {
            run.buildErrors = "no '" + code + "' in the shipped level";
            return false;
        }
        source.replace(at, code.size(), "level code=" + std::to_string(SawmillCraneCode) + " ");
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path());
        run.buildErrors = BuildProgramLevel(folder.Path(), "level_tutorial4", source);
        if (!run.buildErrors.empty())
            return false;
        s_SawmillCraneScript.run = &run;
        const ShippedStartUp::TResult result = s_SawmillCraneScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_SawmillCraneScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
