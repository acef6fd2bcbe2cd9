#include "TutorialThreeRun.h"

#include "FixedStepClock.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/TNode.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TPuller.h"
#include "game/logic/TTree.h"
#include "game/logic/TTrunk.h"
#include "qgame/vehicles/TVehicle.h"

#include <cmath>
#include <limits>

namespace {

// Every frame lasts this long for the game, whatever it took.
constexpr float TutorialThreeStep = 0.1f;
// Frames a step may wait for what it waits on before the script gives up
// and closes the window; the reverse waits for the level's end.
constexpr int TutorialThreeStepFrames = 600;
constexpr int TutorialThreeCode = 23;

float TutorialThreeDistance(const TNode* a, const TNode* b)
{
    const float x = a->worldMatrix.m[12] - b->worldMatrix.m[12];
    const float y = a->worldMatrix.m[13] - b->worldMatrix.m[13];
    const float z = a->worldMatrix.m[14] - b->worldMatrix.m[14];
    return std::sqrt(x * x + y * y + z * z);
}

// The level's lying tree, while it lies in the level.
TTree* TutorialThreeLyingTree(TGameLogicManager& logic)
{
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        TTree* tree = logic.GetTree(i);
        TNode* body = tree->dead && tree->pImposterBody ? tree->pImposterBody->pNode : nullptr;
        if (body && body->IsEnabled() && tree->pTreeEndLocator1 && tree->pTreeEndLocator2)
            return tree;
    }
    return nullptr;
}

// How far the lying tree's nearer end is from the sawmill's entrance; the
// largest float without the tree or the entrance.
float TutorialThreeTreeReach(TGameLogicManager& logic)
{
    TTree* tree = TutorialThreeLyingTree(logic);
    if (!tree || !logic.pSawmillEntrance)
        return std::numeric_limits<float>::max();
    return std::min(TutorialThreeDistance(tree->pTreeEndLocator1, logic.pSawmillEntrance),
                    TutorialThreeDistance(tree->pTreeEndLocator2, logic.pSawmillEntrance));
}

float TutorialThreeTractorReach(TGameLogicManager& logic)
{
    const TVehicle* tractor = logic.GetMachineVehicle(TGameLogicManager::MachinePuller);
    if (!tractor || !tractor->pBody || !tractor->pBody->pNode || !logic.pSawmillEntrance)
        return std::numeric_limits<float>::max();
    return TutorialThreeDistance(tractor->pBody->pNode, logic.pSawmillEntrance);
}

// Logs the sawmill has let into the level.
int TutorialThreeLogsOut(TGameLogicManager& logic)
{
    int out = 0;
    for (int i = 0; i < logic.GetTrunkCount(); ++i)
        out += logic.GetTrunk(i)->sleeping ? 0 : 1;
    return out;
}

class TTutorialThreeScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepJaws,
        StepLock,
        StepHandbrake,
        StepReverse,
    };

    TTutorialThreeScript() : TProgramRunScript("TutorialThree: ", TutorialThreeStepFrames)
    {
        UseFixedStep(TutorialThreeStep);
        UseWindowSize(640, 400);
    }

    TTutorialThreeRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        if (!FixedStepClock::IsRunning())
            FixedStepClock::Start();
        const TLevelEntry entry{"LevelTutorial3Title", 0, TutorialThreeCode,
                                [](TGameLogicManager& game) { return game.GetPuller()->IsInitialized(); }};
        if (StartLevel(menu, logic, entry))
        {
            run->levelCode = step > StepLevel ? logic->GetLevel() : run->levelCode;
            return;
        }
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                run->activeMachine = logic->GetActiveMachine();
                Press(SDL_SCANCODE_E);
            }
            break;
        case StepJaws:
            if (KeyUp())
                break;
            if (logic->GetPuller()->close == 1)
            {
                run->jawsClosed = true;
                Press(SDL_SCANCODE_K);
            }
            break;
        case StepLock:
        {
            if (KeyUp())
                break;
            const TPuller& puller = *logic->GetPuller();
            if (puller.jointlocked == 1 && puller.pLockJointNode && puller.pLockJointNode->IsEnabled())
            {
                run->locked = true;
                logsOutBefore = TutorialThreeLogsOut(*logic);
                const TVehicle* tractor = logic->GetMachineVehicle(TGameLogicManager::MachinePuller);
                if (tractor && (tractor->attribute & TVehicle::HandbrakeLatched))
                    Press(SDL_SCANCODE_B);
                else
                    Next();
            }
            break;
        }
        case StepHandbrake:
            if (KeyUp())
                break;
            if (const TVehicle* tractor = logic->GetMachineVehicle(TGameLogicManager::MachinePuller);
                tractor && !(tractor->attribute & TVehicle::HandbrakeLatched))
            {
                treeReachBefore = TutorialThreeTreeReach(*logic);
                tractorReachBefore = TutorialThreeTractorReach(*logic);
                Hold(SDL_SCANCODE_S, true);
                Next();
            }
            break;
        case StepReverse:
            if (logic->GetPuller()->jointlocked != 1)
                run->lockHeld = false;
            // The tree goes from the level as it is delivered: its last
            // place before is where it was dragged to.
            if (TutorialThreeLyingTree(*logic))
            {
                run->treeMoved = treeReachBefore - TutorialThreeTreeReach(*logic);
                run->tractorMoved = tractorReachBefore - TutorialThreeTractorReach(*logic);
            }
            if (logic->parameters.state == 5)
            {
                Hold(SDL_SCANCODE_S, false);
                run->levelStateAtEnd = logic->parameters.state;
                run->treeCount = logic->parameters.treecount;
                run->logsFromDelivery = logic->parameters.logstack + TutorialThreeLogsOut(*logic) - logsOutBefore;
                Close();
            }
            break;
        default:
            break;
        }
    }

    int logsOutBefore = 0;
    float treeReachBefore = 0.0f;
    float tractorReachBefore = 0.0f;
};

TTutorialThreeScript s_TutorialThreeScript;

} // namespace

const TTutorialThreeRun& RunTutorialThree()
{
    static TTutorialThreeRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial3.data"});
        s_TutorialThreeScript.run = &run;
        const ShippedStartUp::TResult result = s_TutorialThreeScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_TutorialThreeScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
