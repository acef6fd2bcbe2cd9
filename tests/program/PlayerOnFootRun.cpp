#include "PlayerOnFootRun.h"

#include "FixedStepClock.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIManager.h"
#include "game/logic/TGameLogicManager.h"

namespace {

// Frames a step may wait before the script gives up and closes the window;
// the level's load takes the most.
constexpr int OnFootStepFrames = 1000;
// Once the clock runs fixed: the saw's 15 seconds, the fall's 20 at most.
constexpr int OnFootPlayFrames = 150;
constexpr int OnFootKeyFrames = 3;
constexpr int OnFootLevelCode = 21;
// Each frame moves the game's clock on by this much.
constexpr float OnFootStep = 0.2f;

// The test's level: the cutter at yaw 0 (its driver's first axis the
// world's x) and the tree 3 metres ahead of the place 2.5 metres to the
// driver's side, where "0" puts the player (at 22.11, -28.79 on this
// ground), who looks along +z.
const char* const OnFootLevel = "# The player on foot's level.\n"
                                "level code=21 type=0 logs=0 trees=1 chips=0 machine=0\n"
                                "include \"site.inc\"\n"
                                "cutter position=20,0,-30 yaw=0\n"
                                "tree name=\"Tree_OnFoot\" position=22.11,0,-25.79\n";

class TPlayerOnFootScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepStepOut,
        StepSaw,
        StepFall,
        StepLie,
    };

    TPlayerOnFootScript() : TProgramRunScript("PlayerOnFoot: ", OnFootStepFrames, OnFootKeyFrames)
    {
        UseFixedStep(OnFootStep);
        UseWindowSize(640, 400);
    }

    TPlayerOnFootRun* run = nullptr;

private:
    bool OutOfTime() const override
    {
        return frame > stepFrame + (FixedStepClock::IsRunning() ? OnFootPlayFrames : OnFootStepFrames);
    }

    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"Level21TutorialTitle", 0, OnFootLevelCode,
                                [](TGameLogicManager& game) { return game.GetCutter()->IsInitialized(); }};
        if (StartLevel(menu, logic, entry))
            return;
        TFPPlayer* player = logic->GetLocalPlayer();
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                run->startMachine = logic->GetActiveMachine();
                // From here on every frame is a fixed step long.
                FixedStepClock::Start();
                Press(SDL_SCANCODE_0);
            }
            break;
        case StepStepOut:
            if (KeyUp())
                break;
            // The target search has measured the tree once he walks.
            if (player && logic->GetActiveMachine() == TGameLogicManager::MachinePlayer &&
                player->closest.distance < 100.0f && frame > stepFrame + 5)
            {
                run->machineOnFoot = logic->GetActiveMachine();
                run->inPosition = player->IsInPosition();
                run->treeDistance = player->closest.distance;
                run->treeAngle = player->alignmentangle;
                run->bodyUp = player->pBody && player->pBody->pNode ? player->pBody->pNode->worldMatrix.m[5] : 0.0f;
                Press(SDL_SCANCODE_E);
            }
            break;
        case StepSaw:
            if (KeyUp())
                break;
            run->sawStarted = run->sawStarted || (player && player->IsSawing());
            if (logic->GetActiveMachine() == TGameLogicManager::ViewPlayerOrbit)
            {
                const TTree* tree = logic->GetTree(0);
                const TNode* pivot = logic->FindOrbitCameraNode(TName(TFPPlayer::OrbitCameraName));
                if (tree && tree->pProp && pivot)
                {
                    run->viewFromAbove = true;
                    run->viewHeight = pivot->worldMatrix.m[13] - tree->pProp->GetPlacement().m[13];
                }
                Next();
            }
            break;
        case StepFall:
            if (player && player->waitforswitch)
            {
                run->treeLying = logic->GetTree(0) && logic->GetTree(0)->dead;
                landedAt = g_Timer->GetTime();
                Next();
            }
            break;
        case StepLie:
            if (logic->GetActiveMachine() == TGameLogicManager::MachinePlayer && player && player->active)
            {
                run->walkingAgain = true;
                run->secondsToWalk = static_cast<float>(g_Timer->GetTime() - landedAt);
                Close();
            }
            break;
        default:
            break;
        }
    }

    double landedAt = 0.0;
};

TPlayerOnFootScript s_PlayerOnFootScript;

} // namespace

const TPlayerOnFootRun& RunPlayerOnFoot()
{
    static TPlayerOnFootRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path());
        run.levelBuilt = BuildProgramLevel(folder.Path(), "level_tutorial1", OnFootLevel).empty();
        if (!run.levelBuilt)
            return false;
        s_PlayerOnFootScript.run = &run;
        const ShippedStartUp::TResult result = s_PlayerOnFootScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_PlayerOnFootScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
