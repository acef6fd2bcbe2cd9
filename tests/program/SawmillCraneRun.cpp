#include "SawmillCraneRun.h"

#include "FixedStepClock.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/TSkeleton.h"
#include "engine/system/TNode.h"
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
constexpr float SawmillCraneStep = 0.05f;
// The level played, and tutorial 4's code, whose plank starts it.
const char* const SawmillCraneLevelFile = "/levels/level10.level";
constexpr int SawmillCraneCode = 24;
// Frames after the plank's click by which the level has been asked for.
constexpr int SawmillCraneClickFrames = 100;
// The logs the script lets out of the sawmill, and the frames they get to
// drop onto the ground.
constexpr int SawmillCraneLogs = 3;
constexpr int SawmillCraneDropFrames = 40;
// How closely the crane is brought over a place: the slewing angle
// (degrees) and the arm's reach (m).
constexpr float SawmillCraneSlewTolerance = 2.5f;
constexpr float SawmillCraneReachTolerance = 0.2f;
// Frames the script waits after a key for the crane to come to rest.
constexpr int SawmillCraneRestFrames = 6;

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
        StepSlewToBed,
        StepReachBed,
    };

    TSawmillCraneScript() : TProgramRunScript("SawmillCrane: ", SawmillCraneStepFrames)
    {
        UseFixedStep(SawmillCraneStep);
        UseWindowSize(640, 400);
    }

    TSawmillCraneRun* run = nullptr;

private:
    // One axis of the crane brought to its target by its two keys, as a
    // player does it: the key towards the target held until the target is
    // reached, then let go; once the crane rests, again the other way if
    // it coasted past. error is target minus value; more raises the value.
    // True once the crane rests within the tolerance.
    bool Servo(float error, float tolerance, SDL_Scancode less, SDL_Scancode more, bool still)
    {
        if (servoKey != SDL_SCANCODE_UNKNOWN)
        {
            const float left = servoKey == more ? error : -error;
            if (left <= 0.5f * tolerance)
            {
                Hold(servoKey, false);
                servoKey = SDL_SCANCODE_UNKNOWN;
                servoReleased = frame;
            }
            return false;
        }
        if (!still || frame < servoReleased + SawmillCraneRestFrames)
            return false;
        if (std::fabs(error) <= tolerance)
            return true;
        servoKey = error > 0.0f ? more : less;
        Hold(servoKey, true);
        return false;
    }

    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"LevelTutorial4Title", 3, SawmillCraneCode, [](TGameLogicManager&) {
                                    return g_CraneManager && g_CraneManager->GetCraneCount() == 2;
                                }};
        // A plank's click the window let pass unanswered is clicked again.
        if (step == StepLevel && frame > stepFrame + SawmillCraneClickFrames &&
            logic->gameState.levelCode != SawmillCraneCode)
            GoTo(StepNewGame);
        if (StartLevel(menu, logic, entry))
            return;
        TCrane* crane = g_CraneManager ? g_CraneManager->GetCrane(0) : nullptr;
        TTruckAutopilot& truck = *logic->GetTruck();
        if (!crane || !truck.pTrailerBody)
        {
            Close();
            return;
        }
        const TCraneControls& controls = crane->Controls;
        const TNode& root = *crane->pCraneSkeleton->pNode;
        const TNode& tip = *crane->pArmBody->pNode;
        const TNode& trailer = *truck.pTrailerBody->pNode;
        const TVector column = SawmillCraneAt(root);
        const TVector arm = SawmillCraneAt(tip);
        const TTrunk* trunk = logIndex >= 0 ? logic->GetTrunk(logIndex) : nullptr;
        const TNode* log = trunk && trunk->pBody ? trunk->pBody->pNode : nullptr;
        const TVector logAt = log ? SawmillCraneAt(*log) : TVector();
        const bool slewStill = controls.rotationspeed == 0.0f;
        const bool reachStill = controls.extensionspeed == 0.0f;
        const auto slew = [&](const TVector& target) {
            const float error = SawmillCraneWrap(SawmillCraneBearing(target.x - column.x, target.z - column.z) -
                                                     SawmillCraneBearing(arm.x - column.x, arm.z - column.z),
                                                 360.0f);
            return Servo(error, SawmillCraneSlewTolerance, SDL_SCANCODE_D, SDL_SCANCODE_A, slewStill);
        };
        const auto reach = [&](const TVector& target) {
            const float error = SawmillCraneFlat(target, column) - SawmillCraneFlat(arm, column);
            return Servo(error, SawmillCraneReachTolerance, SDL_SCANCODE_W, SDL_SCANCODE_S, reachStill);
        };
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                FixedStepClock::Start();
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
            bedMiddle = BedMiddle(trailer);
            run->bedReach = SawmillCraneFlat(bedMiddle, column);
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
                run->missOverLog = SawmillCraneFlat(arm, logAt);
                Next();
            }
            break;
        case StepSlewToBed:
            if (slew(bedMiddle))
                Next();
            break;
        case StepReachBed:
            if (reach(bedMiddle))
            {
                run->missOverBed = SawmillCraneFlat(arm, bedMiddle);
                run->tractorUp = truck.pBody->pNode->worldMatrix.m[5];
                run->trailerUp = trailer.worldMatrix.m[5];
                Close();
            }
            break;
        default:
            break;
        }
    }

    // The trailer's bed: its first shape, a box on the trailer's frame.
    static NxBoxShapeDesc* Bed()
    {
        TDynamicsBody* body = g_GameLogicManager->GetTruck()->pTrailerBody;
        return static_cast<NxBoxShapeDesc*>(body->GetGeometry(0)->GetShapeDesc(0));
    }
    TVector BedMiddle(const TNode& trailer)
    {
        const NxBoxShapeDesc* bed = Bed();
        run->bedHalfWidth = bed->dimensions.x;
        run->bedHalfLength = bed->dimensions.z;
        const float* m = trailer.worldMatrix.m;
        const NxVec3 t = bed->localPose.t;
        return TVector(m[12] + m[0] * t.x + m[4] * t.y + m[8] * t.z, m[13] + m[1] * t.x + m[5] * t.y + m[9] * t.z,
                       m[14] + m[2] * t.x + m[6] * t.y + m[10] * t.z, 1.0f);
    }

    int logIndex = -1;
    TVector bedMiddle;
    SDL_Scancode servoKey = SDL_SCANCODE_UNKNOWN;
    int servoReleased = 0;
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
